// The sign-in card and the workspace in the real window: registration and the
// default universe, the host's error texts, language and theme across a
// restart, the new-universe dialog, Ctrl+K, import and export.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { startStandin } from '../web/standin/server.mjs';
import { launchApp, launchForTest, makeProfile, startDisplay, waitFor } from './lib/app.mjs';
import {
  alertsShown,
  chooseFileFor,
  clickAt,
  clickText,
  closeMessageBoxes,
  mainWindow,
  messageBoxes,
  pageText,
  KEY,
  pressKeys,
  recordAlerts,
  saveWithSuggestedName,
  setField,
  waitForText,
} from './lib/ui.mjs';
import { STANDIN_PORT, dbQuery, panelShows, statusLine, submitCard, universeTitle } from './lib/workspace.mjs';

let screen;
before(async () => {
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
});

const withApp = (t) => launchForTest(t, screen.display);

const activeElement = (session) =>
  session.execute('const e = document.activeElement; return e ? (e.getAttribute("placeholder") || e.tagName) : null');

test('registering shows the workspace with "Benim Evrenim"; a second account in English gets "My Universe"', async (t) => {
  const app = await withApp(t);
  const { session } = app;
  await waitForText(session, 'Giriş Yap');
  assert.equal(await session.execute('return document.querySelector("input[name=password]").type'), 'password');

  await submitCard(session, { email: 'ilk@quorvane.test', password: 'gizli şifre', register: true });
  await waitFor(async () => (await universeTitle(session)) === 'Benim Evrenim', { what: 'the default universe' });
  assert.equal(await statusLine(session), 'Senkronize edildi ✓');
  assert.deepEqual(
    dbQuery(app.profile.database, 'SELECT universes.name FROM universes JOIN users ON users.id = universes.user_id WHERE users.email = \'ilk@quorvane.test\''),
    [{ name: 'Benim Evrenim' }],
  );

  await clickText(session, 'Çıkış Yap');
  await waitForText(session, 'Giriş Yap');
  await clickText(session, 'EN');
  await waitForText(session, 'Log In');
  // Upper-cased captions follow the language of the application's own element.
  assert.equal(await session.execute('return document.getElementById("root").firstElementChild.lang'), 'en');
  assert.equal(await session.execute('return document.documentElement.lang'), 'tr');
  const card = await pageText(session);
  assert.match(card, /\bEMAIL\b/);
  assert.doesNotMatch(card, /İ/);

  await submitCard(session, { email: 'ikinci@quorvane.test', password: 'pw', register: true });
  await waitFor(async () => (await universeTitle(session)) === 'My Universe', { what: 'the English default universe' });
  assert.equal(await statusLine(session), 'Synced ✓');
});

test("a taken e-mail and a wrong password show the host's Turkish texts, also in English", async (t) => {
  const { session } = await withApp(t);
  await submitCard(session, { email: 'var@quorvane.test', password: 'doğru', register: true });
  await waitFor(() => universeTitle(session), { what: 'the workspace' });
  await clickText(session, 'Çıkış Yap');
  await waitForText(session, 'Giriş Yap');
  await clickText(session, 'TR');
  await waitForText(session, 'Log In');

  const cardError = () => session.execute('return document.querySelector("[role=alert]")?.textContent ?? null');
  await submitCard(session, { email: 'var@quorvane.test', password: 'başka', register: true });
  await waitFor(async () => (await cardError()) === 'Bu e-posta adresi zaten kayıtlı', { what: 'the e-mail-taken text' });
  await submitCard(session, { email: 'var@quorvane.test', password: 'yanlış', register: false });
  await waitFor(async () => (await cardError()) === 'E-posta veya şifre hatalı', { what: 'the wrong-credentials text' });
  assert.equal(await session.execute('return document.querySelector("input[type=email]").value'), 'var@quorvane.test');
  assert.ok((await pageText(session)).includes('Log In'));
});

test('language and theme survive a restart', async (t) => {
  const profile = makeProfile();
  let second;
  t.after(async () => {
    try {
      await second?.close();
    } finally {
      await profile.remove();
    }
  });
  const first = await launchApp(screen.display, profile);
  try {
    await submitCard(first.session, { email: 'tema@quorvane.test', password: 'pw', register: true });
    await waitFor(() => universeTitle(first.session), { what: 'the workspace' });
    await clickText(first.session, 'Karanlık Tema');
    assert.equal(await first.session.execute('return document.documentElement.classList.contains("dark")'), true);
    await clickText(first.session, 'Çıkış Yap');
    await waitForText(first.session, 'Giriş Yap');
    await clickText(first.session, 'EN');
    await waitForText(first.session, 'Log In');
  } finally {
    await first.close();
  }

  second = await launchApp(screen.display, profile);
  await waitForText(second.session, 'Log In');
  assert.equal(await second.session.execute('return document.documentElement.classList.contains("dark")'), true);
  assert.deepEqual(
    await second.session.execute('return [localStorage.getItem("quorvane-theme"), localStorage.getItem("quorvane-lang")]'),
    ['dark', 'en'],
  );
  await submitCard(second.session, { email: 'tema@quorvane.test', password: 'pw', register: false });
  await waitForText(second.session, 'Light Theme');
});

test('the new-universe dialog refuses blank names, ignores Escape and the backdrop, and creates a trimmed one', async (t) => {
  const app = await withApp(t);
  const { session } = app;
  await submitCard(session, { email: 'evren@quorvane.test', password: 'pw', register: true });
  await waitFor(async () => (await universeTitle(session)) === 'Benim Evrenim', { what: 'the workspace' });

  await clickText(session, '＋ Yeni Evren');
  const dialogOpen = () => session.execute('return document.querySelector("[role=dialog]") !== null');
  await waitFor(async () => (await activeElement(session)) === 'Evren adı...', { what: "the dialog's field focused" });
  await setField(session, '[role=dialog] input', '   ');
  await clickText(session, 'Oluştur');
  await pressKeys(session, KEY.escape);
  await clickAt(session, 1190, 10);
  await sleep(300);
  assert.equal(await dialogOpen(), true);
  assert.equal(await session.execute('return document.querySelector("[role=dialog] input").value'), '   ');

  await setField(session, '[role=dialog] input', '  Kuzey Diyarı ');
  await session.execute('document.querySelector("[role=dialog] input").focus()');
  await pressKeys(session, KEY.enter);
  await waitFor(async () => (await universeTitle(session)) === 'Kuzey Diyarı', { what: 'the new universe' });
  // The dialog closes once the backend has answered too.
  await waitFor(async () => !(await dialogOpen()), { what: 'the dialog closed' });
  assert.equal(dbQuery(app.profile.database, "SELECT COUNT(*) AS n FROM universes WHERE name = 'Kuzey Diyarı'")[0].n, 1);

  await clickText(session, 'Kuzey Diyarı');
  const menu = await session.execute('return [...document.querySelectorAll("[role=menuitem]")].map((item) => item.textContent)');
  assert.deepEqual(menu, ['Benim Evrenim', 'Kuzey Diyarı', '＋ Yeni Evren']);
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');
  await waitFor(async () => (await universeTitle(session)) === 'Benim Evrenim', { what: 'the first universe again' });
});

test('Ctrl+K focuses the search, but not while a dialog is open; Ctrl+Shift+K does not', async (t) => {
  const { session } = await withApp(t);
  await submitCard(session, { email: 'ara@quorvane.test', password: 'pw', register: true });
  await waitFor(() => universeTitle(session), { what: 'the workspace' });

  await clickText(session, '＋ Yeni Evren');
  await waitFor(async () => (await activeElement(session)) === 'Evren adı...', { what: "the dialog's field focused" });
  await pressKeys(session, KEY.control, KEY.shift, 'K');
  await pressKeys(session, KEY.control, 'k');
  await sleep(200);
  assert.equal(await activeElement(session), 'Evren adı...');

  // Closed, the dialog gives the focus back to its entry; from there the shortcut works.
  await clickText(session, 'İptal');
  await waitFor(async () => (await activeElement(session)) === 'BUTTON', { what: 'the focus back on the entry' });
  await pressKeys(session, KEY.control, KEY.shift, 'K');
  await sleep(200);
  assert.equal(await activeElement(session), 'BUTTON');
  await pressKeys(session, KEY.control, 'k');
  await waitFor(async () => (await activeElement(session)) === 'Kayıt ara... (⌘K)', { what: 'the search field focused' });
});

test('import shows a valid file and refuses a malformed one; export writes the exact text through the save dialog', async (t) => {
  const standin = await startStandin({ port: STANDIN_PORT });
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-files-'));
  t.after(async () => {
    await standin.close();
    rmSync(folder, { recursive: true, force: true });
  });
  const app = await withApp(t);
  const { session } = app;
  const mainId = await mainWindow(app);
  await submitCard(session, { email: 'dosya@quorvane.test', password: 'pw', register: true });
  await waitFor(async () => (await universeTitle(session)) === 'Benim Evrenim', { what: 'the workspace' });
  await recordAlerts(session);

  const entities = [
    {
      id: '0f6c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f',
      universeId: 'elsewhere',
      type: 'character',
      name: 'Çağan "Kor" Işık',
      data: { status: 'alive', aliases: ['Kor'] },
      body: 'Kuzeyde doğdu 🔥 ve [[9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d|Gölge Kule]] ile bağlı.\nİkinci satır\\',
      tags: ['kuzey', 'sürgün'],
      imagePaths: [],
      createdAt: '2024-03-01T10:00:00.000Z',
      updatedAt: '2024-03-02T10:00:00.000Z',
    },
    {
      id: '9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d',
      universeId: 'elsewhere',
      type: 'location',
      name: 'Gölge Kule',
      data: {},
      body: '',
      tags: [],
      imagePaths: [],
      createdAt: '2024-03-01T11:00:00.000Z',
      updatedAt: '2024-03-01T11:00:00.000Z',
    },
  ];
  const links = [{ sourceId: entities[0].id, targetId: entities[1].id, relationshipType: 'ally', relationshipLabel: 'eski dost' }];
  const goodFile = path.join(folder, 'good.json');
  writeFileSync(goodFile, JSON.stringify({ entities, links, exportedAt: '2024-01-01T00:00:00.000Z' }));
  const badFile = path.join(folder, 'bad.json');
  writeFileSync(badFile, JSON.stringify({ entities: [{ id: 'x', type: 'character' }], links: [] }));

  const earlierFile = path.join(folder, 'earlier.json');
  writeFileSync(earlierFile, JSON.stringify({ entities: [{ id: 'earlier-1', type: 'character', name: 'Eski Kayıt' }], links: [] }));
  await chooseFileFor(session, 'input[type=file]', earlierFile);
  await waitForText(session, 'Eski Kayıt');

  // A second import replaces what is shown; it is not merged with it.
  await chooseFileFor(session, 'input[type=file]', goodFile);
  await waitForText(session, 'Çağan "Kor" Işık');
  assert.ok(!(await pageText(session)).includes('Eski Kayıt'), 'the earlier import is no longer shown');
  assert.match(await pageText(session), /Bağlantılar \(1\)/);
  const current = dbQuery(app.profile.database, "SELECT id FROM universes WHERE name = 'Benim Evrenim'")[0].id;
  await waitFor(
    () => dbQuery(app.profile.database, `SELECT COUNT(*) AS n FROM entities WHERE universe_id = '${current}'`)[0].n === 3 &&
      dbQuery(app.profile.database, 'SELECT COUNT(*) AS n FROM links')[0].n === 1,
    { what: 'the host writes of the import' },
  );
  await waitFor(async () => {
    const state = await (await fetch(`${standin.url}/__state`)).json();
    return state.tables?.links?.length === 1 && state.tables.entities.length === 3;
  }, { what: 'the backend writes of the import' });

  await chooseFileFor(session, 'input[type=file]', badFile);
  await waitFor(async () => (await alertsShown(session)).length === 1, { what: 'the refusal' });
  assert.deepEqual(await alertsShown(session), ['Geçersiz dosya formatı.']);
  assert.ok((await pageText(session)).includes('Çağan "Kor" Işık'), 'the view is unchanged');
  await waitFor(async () => (await messageBoxes(screen.display, mainId)).length === 1, { what: 'the native message box' });
  await closeMessageBoxes(screen.display, mainId);

  await clickText(session, 'Dışa Aktar');
  await saveWithSuggestedName(screen.display, folder);
  await waitFor(async () => (await alertsShown(session)).length === 2, { what: 'the export alert' });
  assert.equal((await alertsShown(session))[1], 'Dışa aktarıldı.');
  await waitFor(async () => (await messageBoxes(screen.display, mainId)).length === 1, { what: 'the native message box' });
  const written = readFileSync(path.join(folder, 'Benim Evrenim-export.json'), 'utf8');
  const exportedAt = JSON.parse(written).exportedAt;
  assert.match(exportedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.equal(written, JSON.stringify({ entities, links, exportedAt }, null, 2));
  await closeMessageBoxes(screen.display, mainId);
});

test('a long grid draws only the cards near the view; scrolled to its end, its last card takes a click', async (t) => {
  const standin = await startStandin({ port: STANDIN_PORT });
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-files-'));
  t.after(async () => {
    await standin.close();
    rmSync(folder, { recursive: true, force: true });
  });
  const { session } = await withApp(t);
  await submitCard(session, { email: 'uzun@quorvane.test', password: 'pw', register: true });
  await waitFor(() => universeTitle(session), { what: 'the workspace' });

  const names = Array.from({ length: 2000 }, (_, i) => `Kayıt ${String(i).padStart(4, '0')}`);
  const entities = names.map((name, i) => ({ id: `long-${i}`, type: 'character', name, tags: i % 3 ? [] : ['uzun', 'etiket'] }));
  const file = path.join(folder, 'long.json');
  writeFileSync(file, JSON.stringify({ entities, links: [] }));
  await chooseFileFor(session, 'input[type=file]', file);
  await waitForText(session, 'Kayıt 0000');

  const cardNames = () => session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent)');
  const drawnAtFirst = await cardNames();
  assert.ok(drawnAtFirst.length < 100, `only the cards near the view are drawn (${drawnAtFirst.length})`);
  assert.deepEqual(drawnAtFirst, names.slice(0, drawnAtFirst.length));

  // The scroll bar dragged to its end; the grid stays at its end while the rows there are measured.
  await session.execute('const main = document.querySelector("main"); main.scrollTop = main.scrollHeight;');
  const lastInView = () =>
    session.execute(`
      const main = document.querySelector('main');
      const last = [...main.querySelectorAll('article')].at(-1);
      if (!last || last.querySelector('h3').textContent !== arguments[0]) return false;
      const box = last.getBoundingClientRect(), view = main.getBoundingClientRect();
      return box.top >= view.top && box.bottom <= view.bottom && main.scrollTop + main.clientHeight >= main.scrollHeight - 1;`, names.at(-1));
  await waitFor(lastInView, { what: 'the last card in view at the end' });
  const drawnAtEnd = await cardNames();
  assert.ok(drawnAtEnd.length < 100, `only the cards near the end are drawn (${drawnAtEnd.length})`);
  assert.deepEqual(drawnAtEnd, names.slice(names.length - drawnAtEnd.length));

  // A real pointer click on the last card (it fails when anything covers it) opens it in the detail panel.
  const last = await session.execute("return [...document.querySelectorAll('main article')].at(-1)");
  await session.click(Object.values(last)[0]);
  await panelShows(session, names.at(-1));
});
