// Editing while the hosted backend answers slowly, out of order or not at all,
// as over a real network: the stand-in holds or fails the page's requests until
// the test lets them go. A save that ends late touches only its own editor,
// nothing typed during a save is lost, a record whose delete waits stays
// deleted, a record stays in its universe, each record's writes reach the
// backend in the order they were made, and a change made while the backend is
// away reaches it once it is back, with the status line telling the truth.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchApp, launchForTest, makeProfile, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { clickAt, clickText, elementWithText, KEY, pressKeys, revealAndClick } from './lib/ui.mjs';
import {
  dbQuery,
  entity,
  holdStandin,
  openCard,
  panelShows,
  put,
  putAndReload,
  register,
  releaseStandin,
  sharedScreenAndStandin,
  statusLine,
  submitCard,
  universeTitle,
  waitForHeld,
} from './lib/workspace.mjs';

const AYLA = 'a1a1a1a1-0000-4000-8000-00000000000a';
const BORA = 'b2b2b2b2-0000-4000-8000-00000000000b';
const TAB = '\uE004';

const shared = sharedScreenAndStandin();

const resetStandin = () => fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
const backendRows = async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).tables.entities;
const backendName = async (id) => (await backendRows()).find((row) => row.id === id)?.name ?? null;
const waitForBackendName = (id, name) => waitFor(async () => (await backendName(id)) === name, { what: `${name} on the backend` });
// Failure rules of the stand-in; an empty list lifts them.
async function failStandin(rules) {
  const answer = await fetch(`${shared.standin.url}/__fail`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(rules) });
  assert.equal(answer.status, 204);
}
const journalOf = (session) => session.execute('return JSON.parse(localStorage.getItem("sync_queue") ?? "[]")');
const entityRequests = async (method) =>
  (await (await fetch(`${shared.standin.url}/__log`)).json()).filter((entry) => entry.method === method && entry.path === '/rest/v1/entities');
// A row the backend already holds, put there the way the page's client does.
async function seedBackend(row) {
  const answer = await fetch(`${shared.standin.url}/rest/v1/entities`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(row) });
  assert.equal(answer.status, 201);
}

const editorTitle = (session) => session.execute('return document.querySelector("[role=dialog] h3")?.textContent ?? null');
const nameField = (session) => session.findCss('[role=dialog] input[type=text]');
const shownName = (session) => session.execute('return document.querySelector("[role=dialog] input[type=text]")?.value ?? null');

// Typed keys reach whatever has the focus, as a user's typing does.
async function typeKeys(session, text) {
  const actions = [...text].flatMap((value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ]);
  await session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await session.command('DELETE', '/actions');
}

// "✎" in the panel, then the editor on that record.
async function editShown(session, name) {
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await waitFor(async () => (await editorTitle(session)) === 'Kaydı Düzenle' && (await shownName(session)) === name, { what: `the editor on ${name}` });
}

async function rename(session, name) {
  const field = await nameField(session);
  await session.clear(field);
  await session.sendKeys(field, name);
}

const clickEditorButton = async (session, caption) => revealAndClick(session, await elementWithText(session, caption, '[role=dialog] button'));
const editorClosed = (session) => waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
const hostRecord = (app, id) => dbQuery(app.profile.database, `SELECT name, universe_id FROM entities WHERE id = '${id}'`)[0] ?? null;

// A fresh backend and program, signed in, with the records on the host.
async function signedInWith(t, email, names) {
  await resetStandin();
  const app = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(app.session, email);
  await putAndReload(app.session, Object.entries(names).map(([id, name]) => entity(universeId, id, name)), []);
  return app;
}

// Renames a record in its editor and saves; the backend holds the update.
async function startHeldRename(session, from, to) {
  await holdStandin(shared.standin, { method: 'PATCH', path: '/rest/v1/entities' });
  await openCard(session, from);
  await editShown(session, from);
  await rename(session, to);
  await clickEditorButton(session, 'Güncelle');
  await waitForHeld(shared.standin);
}

const SYNCED = 'Senkronize edildi ✓';
const waitForStatus = (session, text) => waitFor(async () => (await statusLine(session)) === text, { what: JSON.stringify(text) });
const waitForPending = (session, count) => waitForStatus(session, `Çevrimdışı — ${count} değişiklik bekliyor`);

test('a save that ends after its editor was closed leaves the editor and the panel the user opened since', async (t) => {
  const app = await signedInWith(t, 'gec@quorvane.test', { [AYLA]: 'Ayla', [BORA]: 'Bora' });
  const { session } = app;

  // Ayla's save waits for the backend; the user closes its editor and opens Bora's.
  await startHeldRename(session, 'Ayla', 'Ayla Kaya');
  await session.click(await session.findCss('[role=dialog] header button'));
  await editorClosed(session);
  await openCard(session, 'Bora');
  await editShown(session, 'Bora');
  await releaseStandin(shared.standin);
  // The record is on the host only: the update finds no row and creates it.
  await waitForBackendName(AYLA, 'Ayla Kaya');
  await waitForStatus(session, SYNCED);
  assert.equal(await editorTitle(session), 'Kaydı Düzenle', "the late end closed Bora's editor");
  assert.equal(await shownName(session), 'Bora');
  // The late save still wrote everything, and the backend took the change.
  assert.equal(hostRecord(app, AYLA).name, 'Ayla Kaya');
  assert.deepEqual(await session.execute('return JSON.parse(localStorage.getItem("sync_queue"))'), []);
  await clickEditorButton(session, 'İptal');
  await editorClosed(session);

  // Again, and this time the user has opened Bora's panel when the save ends.
  await startHeldRename(session, 'Ayla Kaya', 'Ayla Yıldız');
  await clickEditorButton(session, 'İptal');
  await editorClosed(session);
  await openCard(session, 'Bora');
  await releaseStandin(shared.standin);
  await waitForBackendName(AYLA, 'Ayla Yıldız');
  await panelShows(session, 'Bora');
  assert.equal(await session.execute('return document.querySelector(".detail-panel.open h2")?.textContent ?? null'), 'Bora');
  assert.equal(hostRecord(app, AYLA).name, 'Ayla Yıldız');
});

test('while a save runs the form takes no typing, so what it shows is what was saved', async (t) => {
  const app = await signedInWith(t, 'yazim@quorvane.test', { [AYLA]: 'Ayla' });
  const { session } = app;
  await startHeldRename(session, 'Ayla', 'Ayla Kaya');

  // The user clicks into the name and types on while the save waits: at once,
  // and again once the form shows that it is busy.
  const typeIntoName = async (text) => {
    const box = await session.execute('return document.querySelector("[role=dialog] input[type=text]").getBoundingClientRect().toJSON()');
    await clickAt(session, Math.round(box.x + box.width - 20), Math.round(box.y + box.height / 2));
    await typeKeys(session, text);
  };
  const busyState = () =>
    session.execute(
      `const form = document.querySelector('[role=dialog] form');
       return { busy: form.getAttribute('aria-busy'), name: form.querySelector('input[type=text]').matches(':disabled'), submit: form.querySelector('button[type=submit]').matches(':disabled') };`,
    );
  await typeIntoName(' Yıldız');
  await waitFor(async () => (await busyState()).name, { what: 'the name switched off' });
  const busy = await busyState();
  await typeIntoName(' Işık');
  const seenWhileSaving = await shownName(session);

  await releaseStandin(shared.standin);
  await editorClosed(session);
  await waitFor(async () => (await backendName(AYLA)) !== null, { what: 'the row on the backend' });
  assert.equal(hostRecord(app, AYLA).name, seenWhileSaving, 'the form showed a name that was not saved');
  assert.equal(await backendName(AYLA), seenWhileSaving);
  assert.equal(seenWhileSaving, 'Ayla Kaya');
  assert.deepEqual(busy, { busy: 'true', name: true, submit: true });
});

test('a record whose delete waits for the backend can be neither edited nor given images, and stays deleted', async (t) => {
  const app = await signedInWith(t, 'silinen@quorvane.test', { [AYLA]: 'Ayla', [BORA]: 'Bora' });
  const { session } = app;

  await holdStandin(shared.standin, { method: 'DELETE', path: '/rest/v1/entities' });
  await openCard(session, 'Ayla');
  await session.click(await elementWithText(session, '✕', '.detail-panel button'));
  await session.click(await elementWithText(session, 'Sil', '.detail-panel button'));
  await waitForHeld(shared.standin);
  // The panel goes on showing the record until the backend answers.
  await panelShows(session, 'Ayla');

  await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
  await sleep(500);
  const chooserOpened = await session.execute('return document.querySelector(".detail-panel input[type=file]") !== null');
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await sleep(500);
  const editorOpened = (await editorTitle(session)) !== null;
  if (editorOpened) {
    // What a user does with an editor that opened: save a change.
    await rename(session, 'Ayla Kaya');
    await clickEditorButton(session, 'Güncelle');
    await editorClosed(session);
  }

  await releaseStandin(shared.standin);
  await waitFor(() => session.execute('return document.querySelector(".detail-panel") === null'), { what: 'the panel closed' });
  await waitFor(async () => (await statusLine(session)) !== null, { what: 'the status line' });
  // The next load shows what the host holds.
  await session.command('POST', '/refresh', {});
  await waitFor(() => session.execute('return document.querySelectorAll("main article").length > 0'), { what: 'the cards' });
  assert.deepEqual(await session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent)'), ['Bora']);
  assert.equal(hostRecord(app, AYLA), null, 'the deleted record is back on the host');
  assert.deepEqual((await backendRows()).map((row) => row.id), []);
  assert.equal(editorOpened, false, '"✎" opened the editor on a record being deleted');
  assert.equal(chooserOpened, false, 'the add tile opened the file chooser for a record being deleted');
});

// Moves the keyboard focus backwards, as Shift+Tab does, until it is on the
// sidebar's universe title; answers false when it never gets there.
async function focusUniverseSwitcher(session) {
  for (let presses = 0; presses < 80; presses += 1) {
    if (await session.execute('return document.activeElement === document.querySelector("aside button.font-fraunces")')) return true;
    await pressKeys(session, KEY.shift, TAB);
  }
  return false;
}

// Opens the universe menu from the keyboard and chooses a universe by name.
async function switchUniverseByKeyboard(session, name) {
  await pressKeys(session, KEY.enter);
  await waitFor(() => session.execute('return document.querySelector("[role=menu]") !== null'), { what: 'the universe menu' });
  const onItem = () =>
    session.execute('return document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent === arguments[0]', name);
  for (let presses = 0; presses < 6 && !(await onItem()); presses += 1) await pressKeys(session, TAB);
  assert.ok(await onItem(), `Tab reaches the menu's entry ${name}`);
  await pressKeys(session, KEY.enter);
  await waitFor(async () => (await universeTitle(session)) === name, { what: `the universe ${name}` });
}

test('an edited record is written to its own universe, whatever universe is shown when it is saved', async (t) => {
  await resetStandin();
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  const { user, universeId: home } = await register(session, 'evren@quorvane.test');
  await invokeInPage(session, 'create_universe', { name: 'Öteki' });
  await put(session, entity(home, AYLA, 'Ayla'));
  await seedBackend({ id: AYLA, universe_id: home, user_id: user.id, type: 'character', name: 'Ayla', data: {}, body: '', tags: [] });
  await session.command('POST', '/refresh', {});
  // The newest universe opens after the reload; go back to the first one.
  await waitFor(async () => (await universeTitle(session)) === 'Öteki', { what: 'the newest universe' });
  await clickText(session, 'Öteki', 'aside button');
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');

  // With Ayla's panel open the user switches universe from the keyboard; the
  // panel keeps the record, and "✎" opens its editor while "Öteki" is shown.
  await openCard(session, 'Ayla');
  if (!(await focusUniverseSwitcher(session))) {
    t.skip('the keyboard cannot reach the universe title while a panel is open');
    return;
  }
  await switchUniverseByKeyboard(session, 'Öteki');
  await panelShows(session, 'Ayla');
  await editShown(session, 'Ayla');
  await rename(session, 'Ayla Kaya');
  // The journal is read while the backend holds the update: once taken, the change leaves it.
  await holdStandin(shared.standin, { method: 'PATCH', path: '/rest/v1/entities' });
  await clickEditorButton(session, 'Güncelle');
  await waitForHeld(shared.standin);
  const journal = await journalOf(session);
  await releaseStandin(shared.standin);
  await editorClosed(session);
  await waitFor(async () => (await backendRows()).some((row) => row.name === 'Ayla Kaya'), { what: 'the backend update' });

  const [row] = await backendRows();
  assert.deepEqual(await journalOf(session), []);
  assert.deepEqual(
    { host: hostRecord(app, AYLA), backend: row.universe_id, journal: journal.map((entry) => entry.payload.universeId) },
    { host: { name: 'Ayla Kaya', universe_id: home }, backend: home, journal: [home] },
  );
  // "Öteki" shows none of it; "Benim Evrenim" shows the new name.
  assert.deepEqual(await session.execute('return document.querySelectorAll("main article").length'), 0);
  await clickText(session, 'Öteki', 'aside button');
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');
  await openCard(session, 'Ayla Kaya');
});

const CEM = 'c3c3c3c3-0000-4000-8000-00000000000c';
const editorTitleIs = (session, title) =>
  waitFor(async () => (await editorTitle(session)) === title, { what: `the editor "${title}"` });

// "Yeni Öge", a name, "Oluştur"; answers once the save has been submitted.
async function createInEditor(session, name) {
  await clickText(session, 'Yeni Öge');
  await editorTitleIs(session, 'Yeni Öge');
  await session.sendKeys(await nameField(session), name);
  await clickEditorButton(session, 'Oluştur');
}

async function renameShown(session, from, to) {
  await openCard(session, from);
  await editShown(session, from);
  await rename(session, to);
  await clickEditorButton(session, 'Güncelle');
  await editorClosed(session);
}

// A slow network for the next request that matches: it is answered this long after it arrived.
const SLOW_MS = 5_000;

test('a record deleted while its create waits for the backend leaves no row there', async (t) => {
  const { session } = await signedInWith(t, 'sira@quorvane.test', { [BORA]: 'Bora' });
  await holdStandin(shared.standin, { method: 'POST', path: '/rest/v1/entities', delayMs: SLOW_MS, times: 1 });
  await createInEditor(session, 'Deniz');
  await waitFor(async () => (await entityRequests('POST')).length === 1, { what: 'the create sent' });
  // The user closes the editor while its save waits, opens the new record and deletes it.
  await session.click(await session.findCss('[role=dialog] header button'));
  await editorClosed(session);
  await openCard(session, 'Deniz');
  await session.click(await elementWithText(session, '✕', '.detail-panel button'));
  await session.click(await elementWithText(session, 'Sil', '.detail-panel button'));
  // The panel goes on showing the record until the backend has answered its delete.
  await waitFor(() => session.execute('return document.querySelector(".detail-panel") === null'), { timeoutMs: 30_000, what: 'the panel closed' });
  const answered = async (method) => (await entityRequests(method)).some((entry) => entry.status !== undefined);
  await waitFor(async () => (await answered('POST')) && (await answered('DELETE')), { timeoutMs: 30_000, what: 'the create and the delete answered' });
  const [create] = await entityRequests('POST');
  const deleteOf = (await entityRequests('DELETE'))[0];
  assert.deepEqual(
    { rows: await backendRows(), order: [create.body.name, deleteOf.query.id], status: await statusLine(session), journal: await journalOf(session) },
    { rows: [], order: ['Deniz', `eq.${create.body.id}`], status: SYNCED, journal: [] },
  );
});

test('of two saves of a record whose first is answered late, the backend ends with the second', async (t) => {
  const app = await signedInWith(t, 'iki@quorvane.test', { [AYLA]: 'Ayla' });
  const { session } = app;
  const { id: userId } = (await invokeInPage(session, 'get_session')).value;
  await seedBackend({ id: AYLA, universe_id: hostRecord(app, AYLA).universe_id, user_id: userId, type: 'character', name: 'Ayla', data: {}, body: '', tags: [] });
  await holdStandin(shared.standin, { method: 'PATCH', path: '/rest/v1/entities', delayMs: SLOW_MS, times: 1 });
  await openCard(session, 'Ayla');
  await editShown(session, 'Ayla');
  await rename(session, 'Ayla 1');
  await clickEditorButton(session, 'Güncelle');
  await waitFor(async () => (await entityRequests('PATCH')).length === 1, { what: 'the first update sent' });
  await session.click(await session.findCss('[role=dialog] header button'));
  await editorClosed(session);
  // The second save of the record goes while the first still waits.
  await openCard(session, 'Ayla 1');
  await editShown(session, 'Ayla 1');
  await rename(session, 'Ayla 2');
  await clickEditorButton(session, 'Güncelle');
  const answered = async () => (await entityRequests('PATCH')).filter((entry) => entry.status !== undefined);
  await waitFor(async () => (await answered()).length === 2, { timeoutMs: 30_000, what: 'both updates answered' });
  await editorClosed(session);
  assert.deepEqual((await entityRequests('PATCH')).map((entry) => entry.body.name), ['Ayla 1', 'Ayla 2']);
  assert.equal(await backendName(AYLA), 'Ayla 2');
  await waitForStatus(session, SYNCED);
});

test('a record created while the backend is away and edited once it is back ends on the backend', async (t) => {
  const { session } = await signedInWith(t, 'cevrim@quorvane.test', { [BORA]: 'Bora' });
  await failStandin({ path: '/rest/v1/entities' });
  await createInEditor(session, 'Cem');
  await editorClosed(session);
  await waitForPending(session, 1);
  await failStandin([]);
  await renameShown(session, 'Cem', 'Cem Kaya');
  await waitForStatus(session, SYNCED);
  assert.deepEqual((await backendRows()).map((row) => row.name), ['Cem Kaya']);
  assert.deepEqual(await journalOf(session), []);
});

test('a rename saved while every backend write fails reaches the backend after the next successful write and after a restart, the line offline until then', { timeout: 180_000 }, async (t) => {
  await resetStandin();
  const profile = makeProfile();
  let app;
  t.after(async () => {
    try {
      await app?.close();
    } finally {
      await profile.remove();
    }
  });
  const email = 'yeniden@quorvane.test';
  app = await launchApp(shared.screen.display, profile);
  const { universeId } = await register(app.session, email);
  await putAndReload(app.session, [entity(universeId, AYLA, 'Ayla'), entity(universeId, BORA, 'Bora')], []);
  const restart = async () => {
    await app.close();
    app = undefined;
    app = await launchApp(shared.screen.display, profile);
    await submitCard(app.session, { email, password: 'pw', register: false });
    await waitFor(async () => (await universeTitle(app.session)) !== null, { what: 'the workspace' });
  };

  // Every backend write fails: the rename waits, and still does after a restart.
  await failStandin({ path: '/rest/v1/entities' });
  await renameShown(app.session, 'Ayla', 'Ayla Kaya');
  await waitForPending(app.session, 1);
  await restart();
  await waitForPending(app.session, 1);
  assert.deepEqual(await backendRows(), []);

  // The backend is back: the next successful write brings the rename with it.
  await failStandin([]);
  await createInEditor(app.session, 'Cem');
  await editorClosed(app.session);
  await waitForBackendName(AYLA, 'Ayla Kaya');
  await waitForStatus(app.session, SYNCED);

  // Away again for a rename; back before the restart, which sends it.
  await failStandin({ path: '/rest/v1/entities' });
  await renameShown(app.session, 'Bora', 'Bora Kaya');
  await waitForPending(app.session, 1);
  await failStandin([]);
  await restart();
  await waitForBackendName(BORA, 'Bora Kaya');
  await waitForStatus(app.session, SYNCED);
  assert.deepEqual(await journalOf(app.session), []);
  assert.deepEqual((await backendRows()).map((row) => row.name).sort(), ['Ayla Kaya', 'Bora Kaya', 'Cem']);
});
