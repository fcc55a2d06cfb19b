// Long use: the change journal in the web view's local storage stays bounded by
// the records changed, and once local storage is full every record write still
// reaches the hosted backend, a refused one again after the next write that
// succeeds, and the status line tells how many changes wait.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickText, elementWithText, revealAndClick } from './lib/ui.mjs';
import { entity, openCard, putAndReload, register, sharedScreenAndStandin, statusLine } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const AYLA = 'a1a1a1a1-0000-4000-8000-0000000000a1';
const BILGE = 'b2b2b2b2-0000-4000-8000-0000000000b2';
const CEM = 'c3c3c3c3-0000-4000-8000-0000000000c3';
const SYNCED = 'Senkronize edildi ✓';
const offline = (count) => `Çevrimdışı — ${count} değişiklik bekliyor`;

const standin = (path, init) => fetch(`${shared.standin.url}${path}`, init);
const failNext = (rules) => standin('/__fail', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(rules) });
const requestsTo = async (method) =>
  (await (await standin('/__log')).json()).filter((entry) => entry.method === method && entry.path === '/rest/v1/entities');
const cloudRows = async () => (await (await standin('/__state')).json()).tables.entities;

const journal = (session) => session.execute('return localStorage.getItem("sync_queue")');

// Fills local storage to the last character: the journal as long use leaves
// it (one entry per record, each with a long body; arguments[2] names the
// account that made them), then one more key with what room is left. Answers
// the journal's text.
const FILL_STORAGE = `
  const fits = (key, text) => { try { localStorage.setItem(key, text); return true; } catch { return false; } };
  const body = 'x'.repeat(48 * 1024);
  const entries = [];
  for (let i = 0; ; i += 1) {
    const id = 'eski-' + i;
    entries.push({ id: crypto.randomUUID(), entityId: id, action: 'update',
      payload: { id, universeId: arguments[0], type: 'lore', name: 'Eski ' + i, data: {}, body, tags: [], imagePaths: [],
        createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z' },
      retries: 0, createdAt: '2024-01-01T00:00:00.000Z', ...(arguments[2] ? { userId: arguments[2] } : {}) });
    if (!fits('sync_queue', JSON.stringify(entries))) { entries.pop(); break; }
  }
  localStorage.setItem('sync_queue', JSON.stringify(entries));
  let low = 0, high = 64 * 1024;
  while (low < high) { const mid = Math.ceil((low + high) / 2); if (fits('quorvane-test-filler', 'f'.repeat(mid))) low = mid; else high = mid - 1; }
  localStorage.setItem('quorvane-test-filler', 'f'.repeat(low));
  return [localStorage.getItem('sync_queue'), fits('quorvane-test-probe', 'x')];`;

// The editor on a record shown in the panel, its name replaced, then saved.
async function renameInEditor(session, from, to) {
  await openCard(session, from);
  await clickText(session, '✎', '.detail-panel button');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Kaydı Düzenle"'), { what: 'the editor' });
  const name = await session.findCss('[role=dialog] input[type=text]');
  await session.clear(name);
  await session.sendKeys(name, to);
  await revealAndClick(session, await elementWithText(session, 'Güncelle', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
}

async function createInEditor(session, name) {
  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Yeni Öge"'), { what: 'the editor' });
  await session.sendKeys(await session.findCss('[role=dialog] input[type=text]'), name);
  await revealAndClick(session, await elementWithText(session, 'Oluştur', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
}

const waitForStatus = (session, text) => waitFor(async () => (await statusLine(session)) === text, { what: JSON.stringify(text) });

// The right button held on a node opens its menu (the driver would turn its
// release into a click); "Sil" is clicked, then the button let go elsewhere.
async function deleteOnMap(session, id) {
  const pointer = (actions) => session.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  const at = await session.execute(
    `const node = [...document.querySelectorAll('[data-id]')].find((n) => n.dataset.id === arguments[0]).getBoundingClientRect();
     const canvas = document.querySelector('[data-testid=map-canvas]').getBoundingClientRect();
     return [node.left + node.width / 2, node.top + node.height / 2, canvas.right - 60, canvas.top + 40];`,
    id,
  );
  const move = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' });
  await pointer([move(at[0], at[1]), { type: 'pointerDown', button: 2 }]);
  await waitFor(() => session.execute('return document.querySelector("[role=menu]") !== null'), { what: 'the context menu' });
  await clickText(session, 'Sil', '[role=menu] button');
  await pointer([move(at[2], at[3]), { type: 'pointerUp', button: 2 }]);
  await session.command('DELETE', '/actions');
}

test('with local storage full, saves and deletes still reach the backend and the status line tells their outcome', { timeout: 180_000 }, async (t) => {
  await standin('/__reset', { method: 'POST' });
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'dolu@quorvane.test');
  await putAndReload(session, [entity(universeId, AYLA, 'Ayla'), entity(universeId, BILGE, 'Bilge'), entity(universeId, CEM, 'Cem')], []);
  // Another account's changes, which wait for that account.
  const [filled, roomLeft] = await session.execute(FILL_STORAGE, universeId, null, 'baska-hesap');
  assert.equal(roomLeft, false, 'local storage is full');
  assert.ok(filled.length > 1_000_000, `a long journal (${filled.length} characters)`);

  // An edit the backend refuses: sent all the same, and the line says so.
  await failNext({ method: 'PATCH', path: '/rest/v1/entities', times: 1 });
  await renameInEditor(session, 'Ayla', 'Ayla Kor');
  await waitForStatus(session, offline(1));
  assert.equal((await requestsTo('PATCH')).length, 1);

  // A new record: its create reaches the backend, and so does the refused
  // edit after it (the record had no row yet: it is created); nothing waits.
  await createInEditor(session, 'Deniz');
  await waitForStatus(session, SYNCED);
  assert.deepEqual((await cloudRows()).map((row) => row.name), ['Deniz', 'Ayla Kor']);

  // The panel's delete reaches the backend.
  await openCard(session, 'Bilge');
  await clickText(session, '✕', '.detail-panel button');
  await clickText(session, 'Sil', '.detail-panel button');
  await waitFor(() => session.execute('return document.querySelector(".detail-panel") === null'), { what: 'the panel closed' });
  await waitFor(async () => (await requestsTo('DELETE')).some((entry) => entry.query.id === `eq.${BILGE}`), { what: 'the delete of Bilge' });
  assert.equal(await statusLine(session), SYNCED);

  // The map's delete, refused by the backend: it waits.
  await failNext({ method: 'DELETE', path: '/rest/v1/entities', times: 1 });
  await clickText(session, '🕸İlişki Haritası');
  await waitFor(() => session.execute('return document.querySelectorAll("[data-id]").length === 3'), { what: 'the map' });
  await deleteOnMap(session, CEM);
  await waitForStatus(session, offline(1));
  assert.ok((await requestsTo('DELETE')).some((entry) => entry.query.id === `eq.${CEM}`));

  // None of these fitted into the journal, which is as it was.
  assert.equal(await journal(session), filled);
});

test('the journal keeps one entry per record however often it is saved, and a journal left long is compacted at the next save', { timeout: 180_000 }, async (t) => {
  await standin('/__reset', { method: 'POST' });
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'uzun@quorvane.test');
  await putAndReload(session, [entity(universeId, AYLA, 'Ayla')], []);
  // As an earlier build left it: every save of a long-lived record appended,
  // until local storage had no room left.
  const [filled, roomLeft] = await session.execute(FILL_STORAGE.replace("const id = 'eski-' + i;", 'const id = arguments[1];'), universeId, AYLA);
  assert.equal(roomLeft, false);
  assert.ok(JSON.parse(filled).length > 20);

  // The backend refuses every update, so each save's change waits.
  await failNext({ method: 'PATCH', path: '/rest/v1/entities' });
  for (const [from, to] of [['Ayla', 'Ayla 1'], ['Ayla 1', 'Ayla 2'], ['Ayla 2', 'Ayla 3']]) await renameInEditor(session, from, to);
  await waitForStatus(session, offline(1));
  const entries = JSON.parse(await journal(session));
  assert.deepEqual(
    entries.map(({ entityId, action, payload, retries }) => [entityId, action, payload.name, retries]),
    [[AYLA, 'update', 'Ayla 3', 0]],
  );
  assert.deepEqual(Object.keys(entries[0]), ['id', 'entityId', 'action', 'payload', 'retries', 'createdAt', 'userId']);
  assert.equal((await requestsTo('PATCH')).length, 3);
});
