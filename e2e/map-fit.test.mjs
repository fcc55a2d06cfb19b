// The relation map in the real window, with real clicks: it follows a change
// of universe (link mode ends, the context menu closes, nothing links across
// universes or to a record deleted meanwhile), nodes with long names keep
// clear of each other, and the context menu of a record with 60 links stays
// in the window, its last "kopar" reached with the wheel and clicked, at
// 1200×800 and at 960×600. Each test runs its own program; records are put in
// place through the page's command channel.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { NODE_OF, move, nodeCentre, nodeElement, openMenuOn, pointer, releaseRightOverCanvas } from './lib/mapView.mjs';
import { invokeInPage } from './lib/page.mjs';
import { clickText, waitForText, wheelOver } from './lib/ui.mjs';
import { entity, openTypeGrid, putAndReload, register, sharedScreenAndStandin, universeTitle } from './lib/workspace.mjs';

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const FIRST = 'Benim Evrenim';
const SECOND = 'Kuzey Diyarı';

const shared = sharedScreenAndStandin();
// The program of the test that runs; each test starts its own.
let session;
async function start(t, email) {
  ({ session } = await launchForTest(t, shared.screen.display));
  return register(session, email);
}

async function call(command, args) {
  const outcome = await invokeInPage(session, command, args);
  assert.ok(outcome.fulfilled, `${command}: ${JSON.stringify(outcome.reason)}`);
  return outcome.value;
}

const targetsOf = (...ids) => ids.map((id) => ({ targetId: id, relationshipType: null, relationshipLabel: null }));
const nodeIds = () => session.execute('return [...document.querySelectorAll("[data-id]")].map((node) => node.dataset.id)');
const menuOpen = () => session.execute('return document.querySelector("main [role=menu]") !== null');

// The map shows exactly these records.
const mapShows = (ids) =>
  waitFor(async () => JSON.stringify(await nodeIds()) === JSON.stringify(ids), { what: `the nodes ${ids.join(', ')}` });

// Through the sidebar's universe menu, with real clicks.
async function switchUniverse(name) {
  await session.click(await session.findCss('aside button.font-fraunces'));
  await waitFor(() => session.execute('return document.querySelector("aside [role=menu]") !== null'), { what: 'the universe menu' });
  await clickText(session, name, 'aside [role=menuitem]');
  await waitFor(async () => (await universeTitle(session)) === name, { what: `the universe ${name}` });
}

async function openMap() {
  await clickText(session, '🕸İlişki Haritası');
  await waitFor(() => session.execute('return document.querySelector("[data-testid=map-canvas]") !== null'), { what: 'the map' });
}

const linkCount = () => session.execute('return [...document.querySelectorAll("aside button")].map((b) => b.textContent).find((t) => t.startsWith("🔗")) ?? null');

test('a change of universe ends link mode and closes the context menu; Connect refuses a record deleted meanwhile', async (t) => {
  const { universeId: first } = await start(t, 'evrenler@quorvane.test');
  const second = (await call('create_universe', { name: SECOND })).id;
  const [A, B, X, Y] = [
    entity(first, 'a-aren', 'Aren'),
    entity(first, 'b-bastion', 'Bastion'),
    entity(second, 'x-xan', 'Xan'),
    entity(second, 'y-yara', 'Yara'),
  ];
  await putAndReload(session, [A, B, X, Y], []);
  await switchUniverse(FIRST);
  await openMap();
  await mapShows([A.id, B.id]);
  await waitFor(async () => (await linkCount()) === '🔗Bağlantılar (0)', { what: 'no links' });

  // A source chosen in one universe is not carried into the next.
  await clickText(session, '🧶 Bağlantı Ekle');
  await session.click(await nodeElement(session, A.id));
  await waitForText(session, "Bağlamak için bir node'a tıklayın");
  await switchUniverse(SECOND);
  await mapShows([X.id, Y.id]);
  assert.deepEqual(
    await session.execute('return [...document.querySelectorAll("main button")].map((b) => b.textContent).filter((t) => t.includes("Bağlantı"))'),
    ['🧶 Bağlantı Ekle'],
    'link mode is off',
  );
  await session.click(await nodeElement(session, X.id));
  assert.equal(await session.execute('return document.querySelector("[role=dialog]")'), null, 'no picker opens');
  assert.equal(await session.execute('return document.body.innerText.includes(arguments[0])', "Bağlamak için bir node'a tıklayın"), false);

  // A menu opened in one universe does not stay over the next one.
  await switchUniverse(FIRST);
  await mapShows([A.id, B.id]);
  await openMenuOn(session, A.id);
  await switchUniverse(SECOND);
  await mapShows([X.id, Y.id]);
  assert.equal(await menuOpen(), false, 'the menu of a record of the other universe is closed');
  await releaseRightOverCanvas(session);

  // The picker waits for X → Y while Y is deleted from its menu; Connect then links nothing.
  await clickText(session, '🧶 Bağlantı Ekle');
  await session.click(await nodeElement(session, X.id));
  await session.click(await nodeElement(session, Y.id));
  await waitForText(session, 'İlişki Türünü Seçin');
  await openMenuOn(session, Y.id);
  await clickText(session, 'Sil', 'main [role=menu] button');
  await releaseRightOverCanvas(session);
  await mapShows([X.id]);
  await clickText(session, 'Bağla');
  await waitForText(session, '🧶 Bağlantı Ekle');
  assert.equal(await session.execute('return document.querySelector("[role=dialog]")'), null, 'the picker closed');
  // Give a wrongly sent link time to arrive before looking.
  await sleep(500);
  assert.equal(await linkCount(), '🔗Bağlantılar (0)');
  assert.deepEqual(await call('get_links'), []);
  assert.deepEqual((await call('get_entities', { universeId: first })).map((row) => row.id).sort(), [A.id, B.id]);
});

test('neighbours with long names keep clear of each other, and edges end at their boxes', async (t) => {
  await start(t, 'adlar@quorvane.test');
  const universe = (await call('create_universe', { name: 'Uzun Adlar' })).id;
  const names = [
    'Kuzeyin Unutulmuş Krallıklarının Son Bekçisi ve Güneyin Yedi Kayıp Şehrinin Haritacısı',
    'Sınırdaki_Tuz_Madenlerinin_Sahibi_Olan_Eski_Ticaret_Loncası_Başkanı_Yaşlı_Vezir',
    'Kısa',
    'Doğu Denizindeki Adaların Arasında Kaybolan Fırtına Gemisinin Kaptanı',
  ];
  const records = names.map((name, i) => entity(universe, `uzun-${i}`, name));
  // The newest universe is the one shown after the reload.
  await putAndReload(session, records, [[records[0].id, targetsOf(records[1].id, records[3].id)]]);
  await openMap();
  await mapShows(records.map((record) => record.id));
  await waitFor(() => session.execute('return document.querySelectorAll("[data-testid=edge-layer] path[data-source]").length === 2'), { what: 'the edges' });

  const boxes = await session.execute(`
    return [...document.querySelectorAll('[data-id]')].map((node) => {
      const box = node.getBoundingClientRect();
      return { id: node.dataset.id, left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width };
    });`);
  for (const box of boxes) assert.ok(box.width >= 120 && box.width <= 200, `${box.id} is ${box.width} wide`);
  // Two columns: 0 and 1 side by side, 2 and 3 below them.
  for (const [left, right] of [[0, 1], [2, 3]]) {
    assert.ok(boxes[left].right + 20 <= boxes[right].left, `a gap between ${left} and ${right}: ${boxes[left].right} / ${boxes[right].left}`);
  }
  for (const [upper, lower] of [[0, 2], [1, 3]]) {
    assert.ok(boxes[upper].bottom < boxes[lower].top, `${upper} above ${lower}: ${boxes[upper].bottom} / ${boxes[lower].top}`);
  }
  // Each edge runs between the centres of the boxes as drawn (view at 100%, no pan).
  const ends = await session.execute(`${NODE_OF}
    return [...document.querySelectorAll('[data-testid=edge-layer] path[data-source]')].map((path) => {
      const d = path.getAttribute('d').split(' ');
      const centre = (id) => { const b = nodeOf(id).getBoundingClientRect(); return [b.left + b.width / 2 - canvas.left, b.top + b.height / 2 - canvas.top]; };
      return [[Number(d[1]), Number(d[2])], centre(path.getAttribute('data-source')), [Number(d[6]), Number(d[7])], centre(path.getAttribute('data-target'))];
    });`);
  for (const [from, source, to, target] of ends) {
    for (const [a, b] of [[from, source], [to, target]]) assert.ok(Math.hypot(a[0] - b[0], a[1] - b[1]) < 1, `edge end ${a} at centre ${b}`);
  }
});

// A record with 60 links: 30 to other records and 30 from them, names long enough to be cut.
const HUB = 'hub-merkez';
async function putHub() {
  const universe = (await call('create_universe', { name: 'Kalabalık' })).id;
  const others = Array.from({ length: 60 }, (_, i) =>
    entity(universe, `komsu-${String(i).padStart(2, '0')}`, `Komşu ${i + 1} — Kuzey Sınırındaki Unutulmuş Kalenin Bekçisi`),
  );
  await putAndReload(session, [entity(universe, HUB, 'Merkez'), ...others], [
    [HUB, targetsOf(...others.slice(0, 30).map((record) => record.id))],
    ...others.slice(30).map((record) => [record.id, targetsOf(HUB)]),
  ]);
}

const hubLinks = async () => (await call('get_links')).filter((link) => link.sourceId === HUB || link.targetId === HUB).length;

// Pans the map until the hub's node (the first cell, every other one lies to
// its right or below it) is near the bottom right corner of the canvas, opens
// its menu there, scrolls the link rows to their end with the wheel and
// severs the last.
async function severLastFromTheCorner(expectedLinks) {
  await openMap();
  await waitFor(async () => (await nodeIds()).length === 61, { what: 'the 61 nodes' });
  const from = await nodeCentre(session, HUB);
  const { corner, press } = await session.execute(`${NODE_OF}
    return { corner: { x: canvas.right - 70, y: canvas.bottom - 110 }, press: { x: canvas.left + 30, y: canvas.top + 30 } };`);
  await pointer(session, [
    move(press.x, press.y),
    { type: 'pointerDown', button: 0 },
    move(press.x + (corner.x - from.x) / 2, press.y + (corner.y - from.y) / 2),
    move(press.x + corner.x - from.x, press.y + corner.y - from.y),
    { type: 'pointerUp', button: 0 },
  ]);
  await session.command('DELETE', '/actions');
  const centre = await nodeCentre(session, HUB);
  assert.ok(Math.abs(centre.x - corner.x) < 2 && Math.abs(centre.y - corner.y) < 2, `the hub lies in the corner: ${JSON.stringify([centre, corner])}`);
  assert.equal(await session.execute(`${NODE_OF} return document.elementFromPoint(arguments[0], arguments[1]).closest('[data-id]') === nodeOf(arguments[2]);`, centre.x, centre.y, HUB), true);

  await openMenuOn(session, HUB);
  const menu = await session.execute(`
    const menu = document.querySelector('main [role=menu]').getBoundingClientRect();
    const rows = document.querySelector('[data-testid=menu-links]');
    return {
      left: menu.left, top: menu.top, right: menu.right, bottom: menu.bottom, width: menu.width,
      rows: rows.querySelectorAll('[data-testid=menu-link]').length,
      scrolls: rows.scrollHeight > rows.clientHeight,
      window: [innerWidth, innerHeight],
    };`);
  const [width, height] = menu.window;
  assert.equal(menu.rows, expectedLinks);
  assert.ok(menu.left >= 8 && menu.top >= 8 && menu.right <= width - 8 && menu.bottom <= height - 8, `the menu ${JSON.stringify(menu)} lies in the window`);
  assert.ok(menu.width <= 320, `names are cut: ${menu.width} wide`);
  assert.ok(menu.scrolls, 'the rows scroll');

  const rowsBox = (await session.execute('return document.querySelector("[data-testid=menu-links]")'))[W3C_ELEMENT];
  const position = () => session.execute('const r = arguments[0]; return [r.scrollTop, r.scrollHeight - r.clientHeight];', { [W3C_ELEMENT]: rowsBox });
  const zoom = () => session.execute('return document.querySelector("button[title=\'Yakınlaştırmayı sıfırla\']").textContent');
  // The wheel scrolls the rows, as often as it takes to reach their end, and zooms nothing.
  await waitFor(
    async () => {
      const [top, max] = await position();
      if (max - top <= 1) return true;
      await wheelOver(session, rowsBox, Math.round(max - top + 200));
      await sleep(150);
      return false;
    },
    { what: 'the rows scrolled to their end' },
  );
  assert.equal(await zoom(), '100%');
  assert.equal(await menuOpen(), true);

  const last = await session.execute(`
    const rows = [...document.querySelectorAll('[data-testid=menu-link]')];
    const row = rows[rows.length - 1];
    const button = row.querySelector('button');
    const box = button.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return { button, name: row.querySelector('bdi').textContent, text: button.textContent, hit: hit === button };`);
  assert.equal(last.text, 'kopar');
  assert.ok(last.hit, 'the last "kopar" is the topmost thing at its centre');
  await session.click(last.button[W3C_ELEMENT]);
  await releaseRightOverCanvas(session);
  assert.equal(await menuOpen(), false);
  await waitFor(async () => (await hubLinks()) === expectedLinks - 1, { what: 'the severed link gone from the host' });
  await openMenuOn(session, HUB);
  const names = await session.execute('return [...document.querySelectorAll("[data-testid=menu-link] bdi")].map((name) => name.textContent)');
  assert.equal(names.length, expectedLinks - 1);
  assert.ok(!names.includes(last.name), `${last.name} is no longer listed`);
  await releaseRightOverCanvas(session);
}

test('the context menu of a record with 60 links fits the window; its last "kopar" is reached with the wheel and clicked, at 1200×800 and 960×600', async (t) => {
  await start(t, 'kalabalik@quorvane.test');
  await putHub();
  assert.deepEqual(await session.execute('return [innerWidth, innerHeight]'), [1200, 800]);
  await severLastFromTheCorner(60);

  await session.setWindowRect({ width: 960, height: 600 });
  await waitFor(() => session.execute('return innerWidth === 960 && innerHeight === 600'), { what: 'the small window' });
  // Leaving the view and opening it again puts the hub back in its cell.
  await openTypeGrid(session, 'Karakter');
  await severLastFromTheCorner(59);
});
