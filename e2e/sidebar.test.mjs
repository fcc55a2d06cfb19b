// The sidebar in the real window, one program for all checks: an import shows
// only what the host keeps, connections are deleted with real clicks wherever
// their list is scrolled, the connection rows' columns line up, and every
// entry stays reachable in the smallest window with a long universe name.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { startStandin } from '../web/standin/server.mjs';
import { launchApp, makeProfile, startDisplay, waitFor } from './lib/app.mjs';
import {
  alertsShown,
  chooseFileFor,
  clickText,
  closeMessageBoxes,
  mainWindow,
  recordAlerts,
  waitForText,
  wheelOver,
} from './lib/ui.mjs';
import { STANDIN_PORT, dbQuery, signUp, submitCard, universeTitle } from './lib/workspace.mjs';

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const RELATION_TYPES = ['parent', 'child', 'sibling', 'spouse', 'ally', 'enemy', 'mentor', 'rival', 'member', 'leader', 'custom'];
const LABELS = {
  tr: ['Ebeveyn', 'Çocuk', 'Kardeş', 'Eş', 'Müttefik', 'Düşman', 'Mentor', 'Rakip', 'Üye', 'Lider', 'Özel'],
  en: ['Parent', 'Child', 'Sibling', 'Spouse', 'Ally', 'Enemy', 'Mentor', 'Rival', 'Member', 'Leader', 'Custom'],
};
// The host reads a command's arguments up to 128 levels deep; a record's data sits two levels down.
const HOST_DATA_DEPTH = 126;

let screen;
let standin;
let folder;
let profile;
let app;
let session;
before(async () => {
  screen = await startDisplay();
  standin = await startStandin({ port: STANDIN_PORT });
  folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-files-'));
  profile = makeProfile();
  app = await launchApp(screen.display, profile);
  session = app.session;
  await signUp(session, 'kenar@quorvane.test');
});
after(async () => {
  try {
    await app?.close();
  } finally {
    await profile?.remove();
    await standin?.close();
    await screen?.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});

function nested(levels) {
  let value = 'bottom';
  for (let level = 0; level < levels; level += 1) value = level % 2 ? [value] : { deeper: value };
  return value;
}

async function importFile(name, content) {
  const file = path.join(folder, name);
  writeFileSync(file, JSON.stringify(content));
  await chooseFileFor(session, 'input[type=file]', file);
}

const connectionsEntry = async () => {
  const found = await session.execute('return [...document.querySelectorAll("aside button")].find((b) => b.textContent.includes("🔗")) ?? null');
  return found[W3C_ELEMENT];
};
const list = () => session.findCss('[data-testid=connections-list]');

async function openConnections() {
  if (await session.execute('return document.querySelector("[data-testid=connections-list]") === null')) {
    await session.click(await connectionsEntry());
  }
  await waitFor(() => session.execute('return document.querySelector("[data-testid=connections-list]") !== null'), { what: 'the list' });
}

// What the workspace shows of records and links: card names, and per drawn
// connection row its text and its badge's background.
const shown = () =>
  session.execute(`
    const cards = [...document.querySelectorAll('main article h3')].map((h) => h.textContent).sort();
    const rows = [...document.querySelectorAll('[data-testid=connections-list] .absolute')].map((row) => {
      const badge = row.querySelector('[data-testid=relation-badge]');
      return [row.textContent, badge ? getComputedStyle(badge).backgroundColor : null];
    });
    return { count: document.querySelector('aside').innerText.match(/\\((\\d+)\\)/)[1], cards, rows };`);

// Every badge drawn now: its text and its tooltip.
const badges = () =>
  session.execute(`return [...document.querySelectorAll('[data-testid=relation-badge]')]
    .map((badge) => [badge.textContent, badge.title])`);

// Where the columns of the drawn rows lie: the distinct left edges of the
// sources, arrows, targets and badges, the right edges of the delete
// buttons, and the targets' widths (rows without a badge have none).
const columns = () =>
  session.execute(`
    const rows = [...document.querySelectorAll('[data-testid=connections-list] .absolute > div')];
    const edges = (pick, side) => [...new Set(rows.map(pick).filter(Boolean).map((element) => Math.round(element.getBoundingClientRect()[side])))];
    return {
      sources: edges((row) => row.querySelector('[data-testid=connection-source]'), 'left'),
      arrows: edges((row) => row.children[1], 'left'),
      targets: edges((row) => row.querySelector('[data-testid=connection-target]'), 'left'),
      targetWidths: edges((row) => row.querySelector('[data-testid=connection-target]'), 'width'),
      badges: edges((row) => row.querySelector('[data-testid=relation-badge]'), 'left'),
      deletes: edges((row) => row.querySelector('button'), 'right'),
    };`);

async function scrollListTo(fraction) {
  const box = await list();
  const position = () => session.execute('return [arguments[0].scrollTop, arguments[0].scrollHeight - arguments[0].clientHeight]', { [W3C_ELEMENT]: box });
  // The web view may smooth or round a wheel step, so turn the wheel again, as a
  // user would, until the list is there; the ends are reached by overshooting.
  await waitFor(
    async () => {
      const [top, max] = await position();
      const target = max * fraction;
      if (Math.abs(top - target) <= 2) return true;
      const overshoot = fraction === 0 ? -max : fraction === 1 ? max : 0;
      await wheelOver(session, box, Math.round(target - top + overshoot));
      await sleep(150);
      return false;
    },
    { what: `the list scrolled to ${fraction}` },
  );
}

// Clicks "sil" of the row at the vertical middle of the list as it is scrolled
// now, with a WebDriver element click; answers that row's text.
async function deleteRowInView() {
  const row = await session.execute(`
    const box = document.querySelector('[data-testid=connections-list]').getBoundingClientRect();
    const rows = [...document.querySelectorAll('[data-testid=connections-list] .absolute')];
    const middle = box.top + box.height / 2;
    const row = rows.find((r) => { const b = r.getBoundingClientRect(); return b.top <= middle && b.bottom > middle; });
    return [row.textContent, row.querySelector('button')];`);
  await session.click(row[1][W3C_ELEMENT]);
  return row[0];
}

// A record with `count` links to as many others, typed with the eleven types in turn.
function linkedRecords(prefix, count) {
  const entities = Array.from({ length: count + 1 }, (_, i) => ({ id: `${prefix}-${i}`, type: 'character', name: `N${i}` }));
  const links = entities.slice(1).map((record, i) => ({ sourceId: entities[0].id, targetId: record.id, relationshipType: RELATION_TYPES[i % 11] }));
  return { entities, links };
}

// The first eleven rows, drawn at the top of the list, carry every known
// type: each badge holds its whole label (cut with an ellipsis where the row
// lacks room, the whole label then its tooltip), and every column lines up.
async function assertRowsLineUp(lang) {
  const drawn = (await badges()).slice(0, 11);
  assert.deepEqual(drawn, LABELS[lang].map((label) => [label, label]));
  const found = await columns();
  for (const [column, edges] of Object.entries(found)) assert.equal(edges.length, 1, `one ${column} edge: ${JSON.stringify(found)}`);
  assert.deepEqual(found.targetWidths, [60]);
}

const linksOnHost = () => dbQuery(profile.database, 'SELECT COUNT(*) AS n FROM links')[0].n;
// Counts on the host once its writes have settled.
const waitForHostLinks = (count) => waitFor(() => linksOnHost() === count, { what: `${count} links on the host` });

test('an import shows what a reload shows: a file the host would not keep whole is refused, empty types and labels are no badge', async () => {
  const mainId = await mainWindow(app);
  await recordAlerts(session);
  const records = ['Ak', 'Bey', 'Cem'].map((name, i) => ({ id: `keep-${i}`, type: 'character', name }));
  records[0].data = nested(HOST_DATA_DEPTH);
  const [a, b, c] = records.map((record) => record.id);
  await importFile('kept.json', {
    entities: records,
    links: [
      { sourceId: a, targetId: b, relationshipType: '', relationshipLabel: '' },
      { sourceId: a, targetId: c, relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: b, targetId: c, relationshipType: 'wizardry' },
      { sourceId: c, targetId: a, relationshipLabel: 'only a label' },
    ],
  });
  await waitForText(session, 'Cem');
  await openConnections();
  const afterImport = await shown();
  assert.deepEqual(afterImport.cards, ['Ak', 'Bey', 'Cem']);
  assert.deepEqual(afterImport.rows.map(([text]) => text), ['Ak→Beysil', 'Ak→CemMüttefiksil', 'Bey→Cemrel.wizardrysil', 'Cem→Aksil']);
  const unknownBadge = afterImport.rows[2][1];
  assert.ok(unknownBadge !== 'rgba(0, 0, 0, 0)' && unknownBadge !== 'transparent', `an unknown type's badge has a colour (${unknownBadge})`);

  // Four records, of which the host would keep two: one is nested too deep, one id comes twice.
  await importFile('mixed.json', {
    entities: [
      { id: 'mixed-1', type: 'character', name: 'Dal' },
      { id: 'mixed-2', type: 'lore', name: 'Ece' },
      { id: 'mixed-3', type: 'character', name: 'Fer', data: nested(HOST_DATA_DEPTH + 1) },
      { id: 'mixed-1', type: 'character', name: 'Dal again' },
    ],
    links: [],
  });
  await waitFor(async () => (await alertsShown(session)).length === 1, { what: 'the refusal' });
  assert.deepEqual(await alertsShown(session), ['Geçersiz dosya formatı.']);
  await closeMessageBoxes(screen.display, mainId);
  assert.deepEqual(await shown(), afterImport);
  assert.equal(dbQuery(profile.database, "SELECT COUNT(*) AS n FROM entities WHERE id LIKE 'mixed-%'")[0].n, 0);

  // Reloaded as the browser's own reload does; the driver answers once the
  // new page has loaded, so what follows reads the new page, not the old one.
  await session.execute('window.__oldPage = true');
  await session.command('POST', '/refresh', {});
  assert.equal(await session.execute('return window.__oldPage ?? false'), false, 'the page was reloaded');
  await waitFor(() => session.execute('return document.querySelectorAll("main article h3").length === 3'), { what: 'the reloaded records' });
  await openConnections();
  assert.deepEqual(await shown(), afterImport);
});

test('in a scrolled list of 20 connections, "sil" deletes with a real click at the middle, the top and the end; the rows\' columns line up', async () => {
  await importFile('twenty.json', linkedRecords('row', 20));
  await waitForText(session, 'Bağlantılar (20)');
  await openConnections();
  await waitForHostLinks(24);
  assert.equal(await session.execute('return arguments[0].getBoundingClientRect().height', { [W3C_ELEMENT]: await list() }), 200);
  await assertRowsLineUp('tr');

  const deleted = [];
  for (const [fraction, count] of [[0.5, 19], [0, 18], [1, 17]]) {
    await scrollListTo(fraction);
    deleted.push(await deleteRowInView());
    await waitForText(session, `Bağlantılar (${count})`);
    await waitForHostLinks(count + 4);
  }
  assert.equal(new Set(deleted).size, 3);
  const left = (await shown()).rows.map(([text]) => text);
  for (const row of deleted) assert.ok(!left.includes(row), `${row} is gone`);
});

test('at 960×600 with the list open and a universe name of several lines, every sidebar entry can be clicked; English rows line up', async () => {
  const longName = 'Kuzeyin Unutulmuş Krallıkları ve Güneyin Yedi Kayıp Şehri Arasındaki Uzun Savaş';
  await clickText(session, '＋ Yeni Evren');
  await session.sendKeys(await session.findCss('[role=dialog] input'), longName);
  await clickText(session, 'Oluştur');
  await waitFor(async () => (await universeTitle(session)) === longName, { what: 'the new universe' });
  await session.setWindowRect({ width: 960, height: 600 });
  await waitFor(() => session.execute('return innerHeight === 600'), { what: 'the small window' });
  await openConnections();
  const before = Number((await shown()).count);
  await waitFor(async () => (await shown()).rows.length > 0, { what: 'the links of every universe' });
  assert.ok(before > 10, `the list scrolls (${before} links)`);
  assert.ok(await session.execute('return document.querySelector("aside button.font-fraunces").getBoundingClientRect().height > 90'), 'the name takes several lines');
  assert.equal(await session.execute('return arguments[0].getBoundingClientRect().height', { [W3C_ELEMENT]: await list() }), 200);

  // Opened with the column scrolled to its top, the list comes into view whole.
  await session.click(await connectionsEntry());
  await waitFor(() => session.execute('return document.querySelector("[data-testid=connections-list]") === null'), { what: 'the list closed' });
  await session.execute('for (const box of document.querySelectorAll("aside *")) box.scrollTop = 0;');
  await session.click(await connectionsEntry());
  const inView = () =>
    session.execute(`
      const list = document.querySelector('[data-testid=connections-list]');
      if (!list) return false;
      const box = list.getBoundingClientRect();
      let area = list.parentElement;
      while (area.scrollHeight <= area.clientHeight) area = area.parentElement;
      const room = area.getBoundingClientRect();
      return box.top >= room.top && box.bottom <= room.bottom && box.bottom <= innerHeight;`);
  await waitFor(inView, { what: 'the opened list in view' });

  // The foot is in the window as it stands; an entry above it is brought into
  // view by scrolling the boxes of the sidebar that hold it (the list, then the
  // column's upper part), never the page.
  const unreachable = await session.execute(`
    const aside = document.querySelector('aside');
    const hitAtCentre = (element) => {
      const box = element.getBoundingClientRect();
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      return x >= 0 && y >= 0 && x < innerWidth && y < innerHeight && element.contains(document.elementFromPoint(x, y));
    };
    const missed = [];
    for (const entry of aside.querySelectorAll('button')) {
      for (let box = entry.parentElement; box !== aside; box = box.parentElement) {
        if (box.scrollHeight <= box.clientHeight) continue;
        const target = entry.getBoundingClientRect(), area = box.getBoundingClientRect();
        box.scrollTop += target.top - area.top - (area.height - target.height) / 2;
      }
      if (!hitAtCentre(entry)) missed.push(entry.textContent);
    }
    if (document.scrollingElement.scrollTop !== 0 || aside.getBoundingClientRect().top !== 0) missed.push('the page scrolled');
    return missed;`);
  assert.deepEqual(unreachable, []);

  // Real clicks on entries at both ends of the column.
  await clickText(session, 'Karanlık Tema');
  await clickText(session, 'Aydınlık Tema');
  await scrollListTo(0.5);
  await deleteRowInView();
  await waitForText(session, `Bağlantılar (${before - 1})`);

  await clickText(session, 'Çıkış Yap');
  await waitForText(session, 'Giriş Yap');
  await clickText(session, 'EN');
  await submitCard(session, { email: 'kenar@quorvane.test', password: 'pw', register: false });
  await waitFor(async () => (await universeTitle(session)) === longName, { what: 'the workspace in English' });
  await importFile('eleven.json', linkedRecords('en', 11));
  await waitForText(session, 'Connections (11)');
  await openConnections();
  await assertRowsLineUp('en');
});
