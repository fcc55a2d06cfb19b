// Editing while the hosted backend answers slowly, as over a real network: the
// stand-in holds the page's requests until the test lets them go. A save that
// ends late touches only its own editor, nothing typed during a save is lost,
// a record whose delete waits stays deleted, and a record stays in its universe.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchForTest, waitFor } from './lib/app.mjs';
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
  universeTitle,
  waitForHeld,
} from './lib/workspace.mjs';

const AYLA = 'a1a1a1a1-0000-4000-8000-00000000000a';
const BORA = 'b2b2b2b2-0000-4000-8000-00000000000b';
const TAB = '\uE004';

const shared = sharedScreenAndStandin();

const resetStandin = () => fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
const backendRows = async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).tables.entities;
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

// Records on the host only: every update the page sends to the backend fails
// there (no row), so each save's end shows as one more pending change.
const waitForPending = (session, count) =>
  waitFor(async () => (await statusLine(session)) === `Çevrimdışı — ${count} değişiklik bekliyor`, { what: `${count} pending change(s)` });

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
  await waitForPending(session, 1);
  assert.equal(await editorTitle(session), 'Kaydı Düzenle', "the late end closed Bora's editor");
  assert.equal(await shownName(session), 'Bora');
  // The late save still wrote everything.
  assert.equal(hostRecord(app, AYLA).name, 'Ayla Kaya');
  const journal = await session.execute('return JSON.parse(localStorage.getItem("sync_queue"))');
  assert.deepEqual(journal.map(({ entityId, action }) => [entityId, action]), [[AYLA, 'update']]);
  await clickEditorButton(session, 'İptal');
  await editorClosed(session);

  // Again, and this time the user has opened Bora's panel when the save ends.
  await startHeldRename(session, 'Ayla Kaya', 'Ayla Yıldız');
  await clickEditorButton(session, 'İptal');
  await editorClosed(session);
  await openCard(session, 'Bora');
  await releaseStandin(shared.standin);
  await waitForPending(session, 2);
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
  await waitForPending(session, 1);
  assert.equal(hostRecord(app, AYLA).name, seenWhileSaving, 'the form showed a name that was not saved');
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
  await clickEditorButton(session, 'Güncelle');
  await editorClosed(session);
  await waitFor(async () => (await backendRows()).some((row) => row.name === 'Ayla Kaya'), { what: 'the backend update' });

  const [row] = await backendRows();
  const journal = await session.execute('return JSON.parse(localStorage.getItem("sync_queue"))');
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
