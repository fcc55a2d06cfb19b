// What a menu acts on is what the user sees: the relation map's context menu
// left open across an import or across the editor's opening deletes nothing,
// nothing behind a modal takes a press, the image viewer keeps the keyboard,
// and the "@" list opened near the editor's bottom edge is scrolled into view.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor, clickText, elementWithText, KEY, pressKeys, wheelOver } from './lib/ui.mjs';
import * as mapView from './lib/mapView.mjs';
import { entity, openCard, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();
const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// A last in store order: once an import drops it, the others keep their cells
// and the place where its menu stood is empty canvas.
const B = { id: 'b-bastion', name: 'Bastion' };
const C = { id: 'c-cyr', name: 'Cyr' };
const A = { id: 'a-aren', name: 'Aren' };

async function onTheMap(t, email) {
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  const { universeId } = await register(session, email);
  const record = (r) => entity(universeId, r.id, r.name);
  await putAndReload(session, [B, C, A].map(record), [[B.id, [{ targetId: C.id, relationshipType: 'ally', relationshipLabel: null }]]]);
  await clickText(session, '🕸İlişki Haritası');
  await waitFor(() => session.execute('return document.querySelectorAll("[data-id]").length === 3'), { what: 'three nodes' });
  return { session, universeId, record };
}

const hostIds = async (session, universeId) => (await invokeInPage(session, 'get_entities', { universeId })).value.map((row) => row.id).sort();
const drawnIds = (session) => session.execute('return [...document.querySelectorAll("[data-id]")].map((node) => node.dataset.id).sort()');

// Opens A's menu (the right button stays down, see mapView) and answers the
// middle of its "Sil" in the window.
async function menuOnA(session) {
  await mapView.openMenuOn(session, A.id);
  return session.execute(`
    const item = [...document.querySelectorAll('[role=menu] button')].find((button) => button.textContent === 'Sil');
    const box = item.getBoundingClientRect();
    const spot = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    return document.elementFromPoint(spot.x, spot.y) === item ? spot : null;`);
}

// A left press and release where "Sil" was, with the right button still down.
const pressAt = (session, spot) =>
  mapView.pointer(session, [mapView.move(spot.x, spot.y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);

test('a menu left open across an import deletes nothing: it closed with the records it was opened for', async (t) => {
  const { session, universeId, record } = await onTheMap(t, 'menu-aktarim@quorvane.test');
  const sil = await menuOnA(session);
  assert.ok(sil, 'the menu of A with its delete item under the pointer');

  // A file that does not hold A: the view shows B and C only.
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-popups-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const file = path.join(folder, 'without-a.json');
  writeFileSync(file, JSON.stringify({ entities: [B, C].map(record), links: [], exportedAt: '2024-01-01T00:00:00.000Z' }));
  await chooseFileFor(session, 'input[type=file]', file);
  await waitFor(async () => (await drawnIds(session)).length === 2, { what: 'the imported records only' });
  assert.deepEqual(await drawnIds(session), [B.id, C.id].sort());

  await pressAt(session, sil);
  await mapView.releaseRightOverCanvas(session);
  assert.equal(await session.execute('return document.querySelector("[role=menu]")'), null);
  // A press that reached a delete has sent it to the host before this question.
  assert.deepEqual(await hostIds(session, universeId), [A.id, B.id, C.id].sort());
  assert.deepEqual(await drawnIds(session), [B.id, C.id].sort());
});

test('a menu left open across "Yeni Öge" deletes nothing: the editor covers it and it closed', async (t) => {
  const { session, universeId } = await onTheMap(t, 'menu-editor@quorvane.test');
  const sil = await menuOnA(session);
  assert.ok(sil, 'the menu of A with its delete item under the pointer');

  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Yeni Öge"'), { what: 'the editor' });
  // What lies at the spot of "Sil" belongs to the editor's layer (its backdrop or its form), not to the menu.
  const atSpot = await session.execute(
    `const found = document.elementFromPoint(arguments[0], arguments[1]);
     return [found.closest('[role=menu]') !== null, document.querySelector('[role=dialog]').parentElement.contains(found)];`,
    sil.x,
    sil.y,
  );

  await pressAt(session, sil);
  await mapView.releaseRightOverCanvas(session);
  assert.deepEqual(await hostIds(session, universeId), [A.id, B.id, C.id].sort());
  assert.deepEqual(atSpot, [false, true]);
  assert.equal(await session.execute('return document.querySelector("[role=dialog] h3")?.textContent'), 'Yeni Öge', 'the press left the editor open');
  await clickText(session, 'İptal', '[role=dialog] button');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
  assert.equal(await session.execute('return document.querySelector("[role=menu]")'), null);
  assert.deepEqual(await hostIds(session, universeId), [A.id, B.id, C.id].sort());
  assert.deepEqual(await drawnIds(session), [A.id, B.id, C.id].sort());
});

const TAB = '\uE004';
const svg = (fill) =>
  `data:image/svg+xml;base64,${Buffer.from(`<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><rect width="300" height="200" fill="${fill}"/></svg>`).toString('base64')}`;

test('the image viewer keeps the keyboard: Tab goes round its buttons, Ctrl+K does nothing', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'goruntuleyici@quorvane.test');
  await putAndReload(session, [entity(universeId, 'g-galeri', 'Galeri', { imagePaths: [svg('#b8653f'), svg('#4a7c7c')] })], []);
  await openCard(session, 'Galeri');
  const [thumbnail] = await session.execute('return [...document.querySelectorAll(".detail-panel .grid img")]');
  await session.click(thumbnail[W3C_ELEMENT]);
  await waitFor(() => session.execute('return document.querySelector("[data-testid=image-viewer] img") !== null'), { what: 'the viewer' });

  const focusInViewer = () =>
    session.execute(`
      const focused = document.activeElement;
      const viewer = document.querySelector('[data-testid=image-viewer]');
      return viewer !== null && viewer.contains(focused) ? focused.textContent : null;`);
  const seen = [];
  for (let step = 0; step < 4; step += 1) {
    await pressKeys(session, TAB);
    seen.push(await focusInViewer());
  }
  await pressKeys(session, KEY.shift, TAB);
  seen.push(await focusInViewer());
  assert.deepEqual(seen, ['‹', '›', '✕', '‹', '✕']);

  await pressKeys(session, KEY.control, 'k');
  assert.equal(await focusInViewer(), '✕');
  assert.equal(await session.execute('return document.activeElement === document.querySelector("header input")'), false);
  await clickText(session, '✕', '[data-testid=image-viewer] button');
  await waitFor(() => session.execute('return document.querySelector("[data-testid=image-viewer]") === null'), { what: 'the viewer closed' });
});

test('at 960×600 the "@" list opened near the editor\'s bottom edge is scrolled into view, just below the body', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'anma-listesi@quorvane.test');
  const names = ['Ada', 'Bala', 'Cara', 'Dana', 'Eda', 'Fara', 'Gala', 'Hana'];
  await putAndReload(session, names.map((name, index) => entity(universeId, `k-${index}`, name)), []);
  await session.setWindowRect({ width: 960, height: 600 });
  await waitFor(async () => (await session.execute('return innerHeight')) === 600, { what: 'the small window' });
  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Yeni Öge"'), { what: 'the editor' });

  // Down to the end of the form with the wheel, as a user would: the body lies near the bottom edge.
  const dialog = await session.findCss('[role=dialog]');
  await wheelOver(session, dialog, 2000);
  await waitFor(
    () => session.execute('const box = document.querySelector("[role=dialog]"); return box.scrollTop + box.clientHeight >= box.scrollHeight - 1'),
    { what: 'the editor scrolled to its end' },
  );
  const body = await session.findCss('[role=dialog] textarea');
  await session.click(body);
  await session.sendKeys(body, '@a');
  await waitFor(() => session.execute('return document.querySelectorAll("[data-testid=mention-matches] button").length === 8'), { what: 'the list' });

  const place = () =>
    session.execute(`
      const box = document.querySelector('[role=dialog]');
      const view = box.getBoundingClientRect();
      const list = box.querySelector('[data-testid=mention-matches]').getBoundingClientRect();
      return {
        headerBottom: box.querySelector('header').getBoundingClientRect().bottom,
        viewBottom: Math.min(view.top + box.clientTop + box.clientHeight, innerHeight),
        listTop: list.top, listBottom: list.bottom,
        bodyBottom: box.querySelector('textarea').getBoundingClientRect().bottom,
      };`);
  const shown = await waitFor(async () => {
    const now = await place();
    return now.listBottom <= now.viewBottom && now.listTop >= now.headerBottom ? now : false;
  }, { what: 'the whole list in view' });
  assert.ok(shown.listTop - shown.bodyBottom >= 0 && shown.listTop - shown.bodyBottom <= 16, `just below the body: ${JSON.stringify(shown)}`);
  assert.ok(shown.listBottom - shown.listTop >= 150, `a list of eight: ${JSON.stringify(shown)}`);

  await session.click(await elementWithText(session, 'HanaKarakter', '[data-testid=mention-matches] button'));
  await waitFor(async () => (await session.execute('return document.querySelector("[role=dialog] textarea").value')) === '[[k-7|Hana]]', {
    what: 'the token',
  });
});
