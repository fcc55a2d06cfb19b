// Export and import between accounts and again: a file whose records another
// local account holds stores nothing, says so, shows nothing the host refused
// and sends nothing to the backend; importing the export of the current
// universe again is no failure.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { launchForTest, testFolder, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { alertsShown, chooseFileFor, clickText, closeMessageBoxes, mainWindow, recordAlerts, saveWithSuggestedName, waitForText } from './lib/ui.mjs';
import { dbQuery, entity, put, register, sharedScreenAndStandin, statusLine, submitCard, universeTitle } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const AYLA = 'a1a1a1a1-0000-4000-8000-0000000000f1';
const BILGE = 'b2b2b2b2-0000-4000-8000-0000000000f2';
const KENDI = 'c3c3c3c3-0000-4000-8000-0000000000f3';
const YENI = 'd4d4d4d4-0000-4000-8000-0000000000f4';
const KOMSU = 'e5e5e5e5-0000-4000-8000-0000000000f5';

const cards = (session) => session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent).sort()');
const stateOfStandin = async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).tables;
const entityWrites = async () =>
  (await (await fetch(`${shared.standin.url}/__log`)).json()).filter((entry) => entry.path === '/rest/v1/entities' && entry.method !== 'OPTIONS');


// Export through the sidebar and the real save dialog; answers the file's content.
async function exportUniverse(app, folder) {
  await clickText(app.session, 'Dışa Aktar');
  await saveWithSuggestedName(app.display, folder);
  await waitFor(async () => (await alertsShown(app.session)).includes('Dışa aktarıldı.'), { what: 'the export alert' });
  await closeMessageBoxes(app.display, await mainWindow(app));
  return JSON.parse(readFileSync(path.join(folder, 'Benim Evrenim-export.json'), 'utf8'));
}

async function importFile(app, folder, name, content) {
  const file = path.join(folder, name);
  writeFileSync(file, JSON.stringify(content));
  await chooseFileFor(app.session, 'input[type=file]', file);
}

async function signOut(session) {
  await clickText(session, 'Çıkış Yap');
  await waitForText(session, 'Giriş Yap');
}

const hostLinksOf = async (session, sourceId) =>
  (await invokeInPage(session, 'get_links')).value.filter((link) => link.sourceId === sourceId).map((link) => [link.targetId, link.relationshipType ?? null]);

test('a second account importing the first one\'s export is refused, its own records are as before, and the backend gets nothing', { timeout: 240_000 }, async (t) => {
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const folder = testFolder(t, 'quorvane-transfer-');
  const app = await launchForTest(t, shared.screen.display);
  const { session, profile } = app;

  // The first account's universe, exported.
  const first = await register(session, 'birinci@quorvane.test');
  await put(session, entity(first.universeId, AYLA, 'Ayla'));
  await put(session, entity(first.universeId, BILGE, 'Bilge'));
  assert.equal((await invokeInPage(session, 'set_links', { sourceId: AYLA, targets: [{ targetId: BILGE, relationshipType: 'ally', relationshipLabel: null }] })).fulfilled, true);
  await session.command('POST', '/refresh', {});
  await waitFor(async () => (await cards(session)).length === 2, { what: 'the first account\'s cards' });
  await recordAlerts(session);
  const exported = await exportUniverse(app, folder);
  assert.deepEqual(exported.entities.map((record) => record.name).sort(), ['Ayla', 'Bilge']);

  // The second account on the same machine, with a record of its own.
  await signOut(session);
  const second = await register(session, 'ikinci@quorvane.test');
  await put(session, entity(second.universeId, KENDI, 'Kendi', { body: 'ilk hali' }));
  await put(session, entity(second.universeId, KOMSU, 'Komşu'));
  assert.equal((await invokeInPage(session, 'set_links', { sourceId: KENDI, targets: [{ targetId: KOMSU, relationshipType: 'rival', relationshipLabel: null }] })).fulfilled, true);
  await session.command('POST', '/refresh', {});
  await waitFor(async () => (await cards(session)).length === 2, { what: 'the second account\'s cards' });
  await recordAlerts(session);
  const writesBefore = (await entityWrites()).length;
  const databaseBefore = dbQuery(profile.database, 'SELECT id, universe_id, name, body, updated_at FROM entities ORDER BY id');
  const linksBefore = dbQuery(profile.database, 'SELECT source_id, target_id, relationship_type FROM links ORDER BY rowid');

  // The first account's export as it is.
  await importFile(app, folder, 'birinci.json', exported);
  await waitFor(async () => (await alertsShown(session)).length === 1, { what: 'the refusal' });
  assert.deepEqual(await alertsShown(session), ['Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.']);
  await waitFor(async () => JSON.stringify(await cards(session)) === JSON.stringify(['Kendi', 'Komşu']), { what: 'the host\'s records shown again' });

  // A file of its own records (one new, one changed, its links changed) followed by the other's.
  await importFile(app, folder, 'karisik.json', {
    entities: [
      entity(second.universeId, YENI, 'Yeni'),
      entity(second.universeId, KENDI, 'Kendi (değişti)', { body: 'yeni hali', updatedAt: '2025-01-01T00:00:00.000Z' }),
      ...exported.entities,
    ],
    links: [{ sourceId: KENDI, targetId: YENI, relationshipType: 'ally' }, ...exported.links],
  });
  await waitFor(async () => (await alertsShown(session)).length === 2, { what: 'the second refusal' });
  assert.equal((await alertsShown(session))[1], 'Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.');
  await waitFor(async () => JSON.stringify(await cards(session)) === JSON.stringify(['Kendi', 'Komşu']), { what: 'the host\'s records shown again' });
  await closeMessageBoxes(app.display, await mainWindow(app));

  // The host holds exactly what it held, the view shows it, and the backend got nothing.
  assert.deepEqual(dbQuery(profile.database, 'SELECT id, universe_id, name, body, updated_at FROM entities ORDER BY id'), databaseBefore);
  assert.deepEqual(dbQuery(profile.database, 'SELECT source_id, target_id, relationship_type FROM links ORDER BY rowid'), linksBefore);
  assert.deepEqual(await hostLinksOf(session, KENDI), [[KOMSU, 'rival']]);
  assert.equal((await entityWrites()).length, writesBefore);
  assert.equal(await statusLine(session), 'Senkronize edildi ✓');
  assert.ok((await session.execute('return document.querySelector("aside").innerText')).includes('Bağlantılar (1)'));

  // The next sign-in shows the same.
  await signOut(session);
  await submitCard(session, { email: 'ikinci@quorvane.test', password: 'pw', register: false });
  await waitFor(async () => (await universeTitle(session)) !== null, { what: 'the workspace' });
  await waitFor(async () => JSON.stringify(await cards(session)) === JSON.stringify(['Kendi', 'Komşu']), { what: 'the records after signing in again' });
});

test('importing the export of the current universe again updates the backend\'s rows and is no failure', { timeout: 240_000 }, async (t) => {
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const folder = testFolder(t, 'quorvane-transfer-');
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  const { user, universeId } = await register(session, 'yeniden@quorvane.test');
  await recordAlerts(session);

  // A first import sends the records and their link to the backend.
  await importFile(app, folder, 'ilk.json', {
    entities: [entity(universeId, AYLA, 'Ayla', { body: 'ilk' }), entity(universeId, BILGE, 'Bilge')],
    links: [{ sourceId: AYLA, targetId: BILGE, relationshipType: 'ally' }],
  });
  await waitFor(async () => (await stateOfStandin()).links.length === 1, { what: 'the first import in the backend' });
  assert.deepEqual(await alertsShown(session), []);

  const exported = await exportUniverse(app, folder);
  await importFile(app, folder, 'ayni.json', exported);
  await waitFor(async () => (await entityWrites()).filter((entry) => entry.method === 'PATCH').length === 2, { what: 'the rows updated' });

  // Once more with a change made in the file: the backend's row follows it.
  const changed = structuredClone(exported);
  changed.entities.find((record) => record.id === AYLA).body = 'değişti';
  await importFile(app, folder, 'degisik.json', changed);
  await waitFor(async () => (await stateOfStandin()).entities.find((row) => row.id === AYLA)?.body === 'değişti', { what: 'the changed row' });
  await waitFor(async () => (await entityWrites()).filter((entry) => entry.method === 'PATCH').length === 4, { what: 'both rows updated' });

  // Only the export spoke.
  assert.deepEqual(await alertsShown(session), ['Dışa aktarıldı.']);
  const tables = await stateOfStandin();
  assert.deepEqual(
    tables.entities.map((row) => [row.id, row.universe_id, row.user_id, row.name]).sort(),
    [
      [AYLA, universeId, user.id, 'Ayla'],
      [BILGE, universeId, user.id, 'Bilge'],
    ],
  );
  assert.equal(tables.links.length, 1);
  assert.deepEqual(
    (await invokeInPage(session, 'get_entities', { universeId })).value.map((row) => [row.id, row.body]).sort(),
    [
      [AYLA, 'değişti'],
      [BILGE, ''],
    ],
  );
  assert.deepEqual(await cards(session), ['Ayla', 'Bilge']);
});
