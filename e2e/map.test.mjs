// The relation map in the real window: the grid and the type filter, wheel and
// button zoom, pan, link mode through the picker, sever and delete from the
// context menu, a dragged node across a rename and a delete, and a label with
// markup shown as text. One program run; records are put in place through the
// page's command channel and a reload, or through the import.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startStandin } from '../web/standin/server.mjs';
import { launchApp, makeProfile, startDisplay, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor, clickText, waitForText } from './lib/ui.mjs';
import * as mapView from './lib/mapView.mjs';
import { NODE_OF, move } from './lib/mapView.mjs';
import { STANDIN_PORT, entity, putAndReload, register } from './lib/workspace.mjs';

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

let screen;
let standin;
let profile;
let app;
let session;
let folder;

before(async () => {
  screen = await startDisplay();
  standin = await startStandin({ port: STANDIN_PORT });
  profile = makeProfile();
  folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-map-'));
  app = await launchApp(screen.display, profile);
  session = app.session;
});

after(async () => {
  try {
    await app?.close();
  } finally {
    await standin?.close();
    await profile?.remove();
    rmSync(folder, { recursive: true, force: true });
    await screen?.stop();
  }
});

// Store order; one id holds a quote and a bracket, as an imported one may.
const A = { id: 'a-aren', name: 'Aren' };
const L = { id: 'l-liman', name: 'Liman', type: 'location', tags: ['liman'] };
const B = { id: 'b-bastion', name: 'Bastion' };
const C = { id: 'c"]-cyr', name: 'Cyr' };
const D = { id: 'd-dara', name: 'Dara' };
const E = { id: 'e-eren', name: 'Eren' };
const RECORDS = [A, L, B, C, D, E];
const LABEL = '<b>kan</b> & "dava"';

let universeId;
const record = (r) => entity(universeId, r.id, r.name, { type: r.type ?? 'character', tags: r.tags ?? [] });

async function call(command, args) {
  const outcome = await invokeInPage(session, command, args);
  assert.ok(outcome.fulfilled, `${command}: ${JSON.stringify(outcome.reason)}`);
  return outcome.value;
}

// The host's outgoing links of each source, as [target, type, label].
async function hostLinks() {
  const bySource = {};
  for (const link of await call('get_links')) {
    (bySource[link.sourceId] ??= []).push([link.targetId, link.relationshipType ?? null, link.relationshipLabel ?? null]);
  }
  return bySource;
}

const pointer = (actions) => mapView.pointer(session, actions);
const nodeCentre = (id) => mapView.nodeCentre(session, id);
const nodeElement = (id) => mapView.nodeElement(session, id);
const openMenuOn = (id) => mapView.openMenuOn(session, id);
const releaseRightOverCanvas = () => mapView.releaseRightOverCanvas(session);

// A node's place: its style (drawing-layer units) and its box on screen relative to the canvas.
const places = () =>
  session.execute(`${NODE_OF}
    return [...document.querySelectorAll('[data-id]')].map((node) => {
      const box = node.getBoundingClientRect();
      return [node.dataset.id, node.style.left, node.style.top, Math.round(box.left - canvas.left), Math.round(box.top - canvas.top)];
    });`);
// The drawing layer's transform as [panX, panY, zoom].
const layerView = () =>
  session.execute(`const m = new DOMMatrix(getComputedStyle(document.querySelector('[data-testid=map-layer]')).transform);
    return [m.e, m.f, m.a];`);
const zoomText = () => session.execute('return document.querySelector("button[title=\'Yakınlaştırmayı sıfırla\']").textContent');
const edgesOf = (id) =>
  session.execute(
    `return [...document.querySelectorAll('[data-testid=edge-layer] path[data-source]')]
       .filter((p) => p.getAttribute('data-source') === arguments[0] || p.getAttribute('data-target') === arguments[0])
       .map((p) => [p.getAttribute('data-source'), p.getAttribute('data-target'), p.getAttribute('d')]);`,
    id,
  );

test('the map lays out and filters the records, zooms without scrolling the page, and pans', async () => {
  ({ universeId } = await register(session, 'harita@quorvane.test'));
  const target = (to, type = null, label = null) => ({ targetId: to.id, relationshipType: type, relationshipLabel: label });
  await putAndReload(session, RECORDS.map(record), [
    [A.id, [target(B, 'ally')]],
    [B.id, [target(C, 'custom')]],
    [D.id, [target(B, 'rival')]],
    [E.id, [target(A)]],
    [L.id, [target(E, 'member')]],
  ]);
  await clickText(session, '🕸İlişki Haritası');
  await waitFor(async () => (await places()).length === 6, { what: 'six nodes' });

  assert.deepEqual(
    (await places()).map(([id, left, top]) => [id, left, top]),
    [
      [A.id, '80px', '60px'],
      [L.id, '300px', '60px'],
      [B.id, '520px', '60px'],
      [C.id, '80px', '220px'],
      [D.id, '300px', '220px'],
      [E.id, '520px', '220px'],
    ],
  );
  // The tag chooser lists its options when a click opens it; a second click closes it.
  const tagChooser = await session.findCss('[role=combobox]');
  await session.click(tagChooser);
  assert.deepEqual(await session.execute('return [...document.querySelectorAll("[role=listbox] [role=option]")].map((o) => o.textContent)'), ['Tüm etiketler', 'liman']);
  await session.click(tagChooser);
  await waitForText(session, '5 bağlantı');

  await clickText(session, 'Karakter');
  await waitFor(async () => (await places()).length === 5, { what: 'the characters only' });
  // Drawn where the grid puts them, on screen as in style.
  assert.deepEqual(await places(), [
    [A.id, '80px', '60px', 80, 60],
    [B.id, '300px', '60px', 300, 60],
    [C.id, '520px', '60px', 520, 60],
    [D.id, '80px', '220px', 80, 220],
    [E.id, '300px', '220px', 300, 220],
  ]);
  // The node whose id holds a quote is found, and its edges are drawn.
  await waitFor(async () => (await edgesOf(C.id)).length === 1, { what: 'the edge into the node with the odd id' });
  await waitForText(session, '4 bağlantı');

  // The left button pans on empty canvas; the transform follows the pointer's travel.
  const spot = await session.execute(`${NODE_OF} return { x: Math.round(canvas.left + 700), y: Math.round(canvas.top + 400) };`);
  await pointer([move(spot.x, spot.y), { type: 'pointerDown', button: 0 }, move(spot.x + 20, spot.y + 10), move(spot.x + 40, spot.y + 30), { type: 'pointerUp', button: 0 }]);
  assert.deepEqual(await layerView(), [40, 30, 1]);
  await pointer([{ type: 'pointerDown', button: 0 }, move(spot.x, spot.y), { type: 'pointerUp', button: 0 }]);
  assert.deepEqual(await layerView(), [0, 0, 1]);
});

test('link mode links D to E through the picker; the label shows as text; sever rewrites only the other list', async () => {
  await clickText(session, '🧶 Bağlantı Ekle');
  await session.click(await nodeElement(D.id));
  await waitForText(session, "Bağlamak için bir node'a tıklayın");
  await waitFor(
    () => session.execute('return document.querySelectorAll("[data-testid=edge-layer] path[stroke-dasharray]").length === 4'),
    { what: 'a preview path to each candidate' },
  );
  await session.click(await nodeElement(E.id));
  await waitForText(session, 'İlişki Türünü Seçin');
  await clickText(session, 'Düşman');
  await session.sendKeys(await session.findCss('[role=dialog] input'), LABEL);
  await clickText(session, 'Bağla');
  await waitForText(session, '🧶 Bağlantı Ekle');

  await waitFor(async () => (await hostLinks())[D.id]?.length === 2, { what: 'the host list of D' });
  const links = await hostLinks();
  assert.deepEqual(links[D.id].sort(), [[B.id, 'rival', null], [E.id, 'enemy', LABEL]]);

  await waitFor(() => session.execute('return [...document.querySelectorAll("[data-testid=caption-layer] text")].some((t) => t.textContent.includes("kan"))'), {
    what: 'the caption of the new edge',
  });
  const caption = await session.execute(
    `return [...document.querySelectorAll('[data-testid=caption-layer] text')].filter((t) => t.textContent.includes('kan')).map((t) => [t.textContent, t.childElementCount]);`,
  );
  assert.deepEqual(caption, [[`Düşman: ${LABEL}`, 0]]);

  // Hover the new edge where it is the topmost thing under the pointer.
  const onEdge = await session.execute(
    `const path = [...document.querySelectorAll('[data-testid=edge-layer] path[data-source]')]
       .find((p) => p.getAttribute('data-source') === arguments[0] && p.getAttribute('data-target') === arguments[1]);
     const point = path.getPointAtLength(path.getTotalLength() / 2).matrixTransform(path.getScreenCTM());
     for (let dy = -3; dy <= 3; dy += 1) for (let dx = -3; dx <= 3; dx += 1) {
       const x = Math.round(point.x) + dx, y = Math.round(point.y) + dy;
       if (document.elementFromPoint(x, y) === path) return { x, y };
     }
     return null;`,
    D.id,
    E.id,
  );
  assert.ok(onEdge, 'a point on the edge');
  await pointer([move(onEdge.x, onEdge.y)]);
  await waitFor(() => session.execute('return document.querySelector("[data-testid=edge-tooltip]")?.textContent ?? null'), { what: 'the tooltip' });
  assert.equal(await session.execute('return document.querySelector("[data-testid=edge-tooltip]").textContent'), `Dara → Eren(Düşman: ${LABEL})`);
  assert.equal(await session.execute('return document.querySelector("[data-testid=edge-tooltip] b b, [data-testid=edge-tooltip] span b")'), null);

  await openMenuOn(B.id);
  const rows = await session.execute('return [...document.querySelectorAll("[data-testid=menu-link]")].map((row) => row.textContent)');
  assert.deepEqual(rows, ['Müttefik Arenkopar', 'Özel Cyrkopar', 'Rakip Darakopar']);
  const sever = await session.execute('return document.querySelectorAll("[data-testid=menu-link] button")[2]');
  await session.click(sever[W3C_ELEMENT]);
  await releaseRightOverCanvas();
  assert.equal(await session.execute('return document.querySelector("[role=menu]")'), null);
  await waitFor(async () => (await hostLinks())[D.id]?.length === 1, { what: 'the host list of D after the sever' });
  const severed = await hostLinks();
  assert.deepEqual(severed[D.id], [[E.id, 'enemy', LABEL]]);
  assert.deepEqual(severed[B.id], [[C.id, 'custom', null]]);
  assert.deepEqual(severed[A.id], [[B.id, 'ally', null]]);
});

test('a dragged node keeps its place across a rename and jumps back when an earlier node is deleted', async () => {
  const start = await nodeCentre(C.id);
  await pointer([
    move(start.x, start.y),
    { type: 'pointerDown', button: 0 },
    move(start.x + 50, start.y + 40),
    move(start.x + 150, start.y + 100),
    { type: 'pointerUp', button: 0 },
  ]);
  const dropped = ['670px', '160px'];
  const placeOfC = async () => (await places()).find(([id]) => id === C.id).slice(1, 3);
  assert.deepEqual(await placeOfC(), dropped);
  // The edge into C follows it to its new centre.
  await waitFor(async () => {
    const [[, , d]] = await edgesOf(C.id);
    const end = d.split(' ').slice(-2).map(Number);
    const centre = await nodeCentre(C.id);
    const canvas = await session.execute(`${NODE_OF} return [canvas.left, canvas.top];`);
    return Math.abs(end[0] - (centre.x - canvas[0])) < 1 && Math.abs(end[1] - (centre.y - canvas[1])) < 1;
  }, { what: 'the edge following the dragged node' });

  // A rename of B through the import: every record and link as the host holds them.
  const links = Object.entries(await hostLinks()).flatMap(([sourceId, targets]) =>
    targets.map(([targetId, type, label]) => ({ sourceId, targetId, ...(type && { relationshipType: type }), ...(label && { relationshipLabel: label }) })),
  );
  const renamed = RECORDS.map((r) => record(r === B ? { ...r, name: 'Bastion Kalesi' } : r));
  const file = path.join(folder, 'renamed.json');
  writeFileSync(file, JSON.stringify({ entities: renamed, links, exportedAt: '2024-01-01T00:00:00.000Z' }));
  await chooseFileFor(session, 'input[type=file]', file);
  await waitForText(session, 'Bastion Kalesi');
  assert.deepEqual(await placeOfC(), dropped);

  await openMenuOn(A.id);
  await clickText(session, 'Sil', '[role=menu] button');
  await releaseRightOverCanvas();
  await waitFor(async () => (await places()).length === 4, { what: 'the node gone' });
  // Four characters lie in two columns: C's cell is now the second.
  assert.deepEqual((await places()).map(([id, left, top]) => [id, left, top]), [
    [B.id, '80px', '60px'],
    [C.id, '300px', '60px'],
    [D.id, '80px', '220px'],
    [E.id, '300px', '220px'],
  ]);
  await waitFor(async () => (await edgesOf(A.id)).length === 0, { what: 'the edges of the deleted node gone' });
  await waitForText(session, '2 bağlantı');
  await waitFor(async () => (await call('get_entities', { universeId })).every((row) => row.id !== A.id), { what: 'the host row deleted' });
  const remaining = await call('get_links');
  assert.ok(remaining.every((link) => link.sourceId !== A.id && link.targetId !== A.id), 'no host link of the deleted record');
  await waitForText(session, 'Senkronize edildi ✓');
  const state = await (await fetch(`${standin.url}/__state`)).json();
  assert.ok(state.tables.entities.every((row) => row.id !== A.id), 'the backend row deleted');
});

test('one wheel step zooms to 115% without scrolling the page; 20 stop at 300%; 20 presses of "−" at 25%', async () => {
  await session.execute(`
    window.__wheels = [];
    window.addEventListener('wheel', (event) => window.__wheels.push(event.defaultPrevented));`);
  const spot = await session.execute(`${NODE_OF}
    const x = Math.round(canvas.left + 700), y = Math.round(canvas.top + 400);
    return { x, y, px: x - canvas.left, py: y - canvas.top };`);
  // This web view's driver takes a wheel action's delta as the wheel's new
  // position: it sends the difference from the last one, and the way back when
  // the actions are released. So step k asks for -100 k, which brings one event
  // of -100 (a driver that sends deltas as given brings -100 k: one step all
  // the same), and these checks come last, after every other release.
  let turned = 0;
  const wheelUp = async () => {
    turned -= 100;
    const events = -turned / 100;
    await session.command('POST', '/actions', {
      actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x: spot.x, y: spot.y, deltaX: 0, deltaY: turned, origin: 'viewport' }] }],
    });
    await waitFor(() => session.execute('return window.__wheels.length === arguments[0]', events), { what: `wheel event ${events}` });
    return zoomText();
  };
  assert.equal(await wheelUp(), '115%');
  // The layer point under the pointer stayed there.
  const [panX, panY, zoom] = await layerView();
  assert.ok(Math.abs(zoom - 1.15) < 1e-6, `zoom ${zoom}`);
  assert.ok(Math.abs((spot.px - panX) / zoom - spot.px) < 1e-3 && Math.abs((spot.py - panY) / zoom - spot.py) < 1e-3, `${panX} ${panY}`);
  const shown = [];
  for (let i = 1; i < 20; i += 1) shown.push(await wheelUp());
  assert.deepEqual(shown, ['132%', '152%', '175%', '201%', '231%', '266%', ...Array(13).fill('300%')]);
  const wheels = await session.execute('return window.__wheels');
  assert.equal(wheels.length, 20);
  assert.ok(wheels.every(Boolean), 'every wheel event was consumed');
  assert.deepEqual(
    await session.execute('return [window.scrollY, document.scrollingElement.scrollTop, document.querySelector("main").scrollTop]'),
    [0, 0, 0],
  );

  const zoomOut = await session.execute('return document.querySelector("[data-testid=map-canvas] button[title=\'Uzaklaş\']")');
  for (let i = 0; i < 20; i += 1) await session.click(zoomOut[W3C_ELEMENT]);
  assert.equal(await zoomText(), '25%');
  await clickText(session, '25%');
  assert.equal(await zoomText(), '100%');

  // The middle button pans too. (Last: after a press of another button than
  // the left one, the driver's typing loses Shift.)
  await pointer([move(spot.x, spot.y), { type: 'pointerDown', button: 1 }, move(spot.x - 30, spot.y + 20), { type: 'pointerUp', button: 1 }]);
  assert.deepEqual(await layerView(), [-30, 20, 1]);
});
