// Writes the host refuses, with its database held locked by another process
// past the host's busy time: nothing is shown as done. The editor stays open
// with its error and saves once the lock is gone; an import stores nothing; a
// delete and an added image are taken back with a notice.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { launchForTest, testFolder, waitFor } from './lib/app.mjs';
import { holdDatabaseLocked } from './lib/database.mjs';
import { alertsShown, chooseFileFor, closeMessageBoxes, elementWithText, mainWindow, recordAlerts, revealAndClick } from './lib/ui.mjs';
import { ONE_PIXEL_PNG, dbQuery, entity, openCard, panelShows, putAndReload, register, sharedScreenAndStandin, statusLine } from './lib/workspace.mjs';

const AYLA = 'a1a1a1a1-0000-4000-8000-0000000000d1';
const BORA = 'b2b2b2b2-0000-4000-8000-0000000000d2';
const YENI = 'c3c3c3c3-0000-4000-8000-0000000000d3';

const shared = sharedScreenAndStandin();


// The lock is released when the test ends, whatever happened.
async function lockDatabase(t, app) {
  const lock = await holdDatabaseLocked(app.profile.database);
  t.after(() => lock.release());
  return lock;
}

const cards = (session) => session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent).sort()');
const hostState = (app) => ({
  entities: dbQuery(app.profile.database, 'SELECT id, name, body, image_paths, updated_at FROM entities ORDER BY id'),
  links: dbQuery(app.profile.database, 'SELECT source_id, target_id, relationship_type FROM links ORDER BY rowid'),
});
const journal = (session) => session.execute('return JSON.parse(localStorage.getItem("sync_queue") ?? "[]")');
const backendRows = async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).tables.entities;
const backendLog = async () => (await (await fetch(`${shared.standin.url}/__log`)).json()).filter((entry) => entry.path.startsWith('/rest/v1/'));
const refusalInForm = (session) => session.execute('return document.querySelector("[role=dialog] [data-testid=save-refusal]")?.textContent ?? null');
const notice = (session) => session.execute('return document.querySelector("[data-testid=refusal-notice]")?.textContent ?? null');

async function signedInWith(t, email) {
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const app = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(app.session, email);
  await putAndReload(
    app.session,
    [entity(universeId, AYLA, 'Ayla', { body: 'ilk' }), entity(universeId, BORA, 'Bora')],
    [[AYLA, [{ targetId: BORA, relationshipType: 'ally', relationshipLabel: null }]]],
  );
  return { app, universeId };
}

test('a save the host refuses leaves the editor open with its error, the store and the host unchanged; once the lock is gone "Güncelle" saves', { timeout: 120_000 }, async (t) => {
  const { app } = await signedInWith(t, 'kilit-editor@quorvane.test');
  const { session } = app;
  await openCard(session, 'Ayla');
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] input[type=text]")?.value === "Ayla"'), { what: 'the editor on Ayla' });
  const name = await session.findCss('[role=dialog] input[type=text]');
  await session.clear(name);
  await session.sendKeys(name, 'Ayla Kaya');

  const hostBefore = hostState(app);
  const backendBefore = (await backendLog()).length;
  const lock = await lockDatabase(t, app);
  await revealAndClick(session, await elementWithText(session, 'Güncelle', '[role=dialog] button'));
  await waitFor(async () => (await refusalInForm(session)) !== null, { timeoutMs: 30_000, what: 'the refusal in the form' });
  assert.equal(await refusalInForm(session), 'Kaydedilemedi: database is locked');
  // The editor is open with the input as typed; the view, the journal, the backend and the host are as they were.
  assert.equal(await session.execute('return document.querySelector("[role=dialog] input[type=text]").value'), 'Ayla Kaya');
  assert.deepEqual(await cards(session), ['Ayla', 'Bora']);
  assert.deepEqual(await journal(session), []);
  assert.equal((await backendLog()).length, backendBefore);
  assert.equal(await statusLine(session), 'Senkronize edildi ✓');
  assert.deepEqual(hostState(app), hostBefore);

  await lock.release();
  await revealAndClick(session, await elementWithText(session, 'Güncelle', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
  assert.deepEqual(await cards(session), ['Ayla Kaya', 'Bora']);
  assert.equal(dbQuery(app.profile.database, `SELECT name FROM entities WHERE id = '${AYLA}'`)[0].name, 'Ayla Kaya');
  await waitFor(async () => (await backendRows()).some((row) => row.id === AYLA && row.name === 'Ayla Kaya'), { what: 'the save on the backend' });
});

test('an import the host refuses stores nothing and says why; the view shows what the host holds', { timeout: 120_000 }, async (t) => {
  const folder = testFolder(t, 'quorvane-refused-');
  const { app, universeId } = await signedInWith(t, 'kilit-import@quorvane.test');
  const { session } = app;
  await recordAlerts(session);
  const file = path.join(folder, 'dosya.json');
  writeFileSync(
    file,
    JSON.stringify({
      entities: [entity(universeId, YENI, 'Yeni'), entity(universeId, AYLA, 'Ayla (dosyadan)', { body: 'dosya' })],
      links: [{ sourceId: YENI, targetId: AYLA, relationshipType: 'rival' }],
    }),
  );
  const hostBefore = hostState(app);
  await lockDatabase(t, app);
  await chooseFileFor(session, 'aside input[type=file]', file);
  await waitFor(async () => (await alertsShown(session)).length === 1, { timeoutMs: 30_000, what: 'the refusal' });
  assert.deepEqual(await alertsShown(session), ['İçe aktarma kaydedilemedi: database is locked']);
  await closeMessageBoxes(app.display, await mainWindow(app));
  assert.deepEqual(await cards(session), ['Ayla', 'Bora']);
  assert.deepEqual(hostState(app), hostBefore);
  assert.deepEqual((await backendLog()).filter((entry) => entry.method !== 'OPTIONS'), []);
});

test('a delete and an added image that the host refuses are taken back, with a notice', { timeout: 120_000 }, async (t) => {
  const folder = testFolder(t, 'quorvane-refused-');
  const { app } = await signedInWith(t, 'kilit-panel@quorvane.test');
  const { session } = app;
  await openCard(session, 'Ayla');
  const hostBefore = hostState(app);
  await lockDatabase(t, app);

  await session.click(await elementWithText(session, '✕', '.detail-panel button'));
  await session.click(await elementWithText(session, 'Sil', '.detail-panel button'));
  await waitFor(async () => (await notice(session)) !== null, { timeoutMs: 30_000, what: 'the notice' });
  assert.equal(await notice(session), 'Kayıt silinemedi: database is locked');
  await panelShows(session, 'Ayla');
  assert.deepEqual(await cards(session), ['Ayla', 'Bora']);
  assert.ok((await session.execute('return document.querySelector("aside").innerText')).includes('Bağlantılar (1)'));
  assert.deepEqual(await journal(session), []);

  await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
  const file = path.join(folder, 'kroki.png');
  writeFileSync(file, ONE_PIXEL_PNG);
  await chooseFileFor(session, '.detail-panel input[type=file]', file);
  await waitFor(async () => (await notice(session)) === 'Görsel eklenemedi: database is locked', { timeoutMs: 30_000, what: 'the image notice' });
  await waitFor(() => session.execute('return document.querySelector(".detail-panel").textContent.includes("Görseller (0)")'), { what: 'the gallery as before' });
  assert.deepEqual(hostState(app), hostBefore);
});
