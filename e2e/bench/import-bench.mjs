// Benchmark of an import of 10,000 records and 20,000 links through the real
// file field, until the host's database holds all of them. The page awaits
// one call after the other, upsert_entity and then set_links for every record,
// so the figure stands beside the same number of bare awaited round trips
// (get_session) measured in the same run. Prints the figures; asserts nothing.
//
//   flock /tmp/quorvane-e2e.lock env QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/import-bench.mjs
//
// No hosted backend runs: the import's backend writes stop at the first record
// and its message box is closed.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { waitFor } from '../lib/app.mjs';
import { chooseFileFor, closeMessageBoxes, messageBoxes, waitForText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);

// Runs inside the page: `count` awaited get_session calls one after the other.
const ROUND_TRIPS = `
const [count, done] = arguments;
(async () => {
  const start = performance.now();
  for (let i = 0; i < count; i += 1) {
    const response = await fetch('quorvane://localhost/ipc/get_session', {
      method: 'POST',
      headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
      body: '{}',
    });
    await response.json();
  }
  done({ ms: performance.now() - start });
})().catch((error) => done({ error: String(error) }));`;

function sqliteValues(database, sql) {
  try {
    const out = execFileSync('sqlite3', ['-readonly', database, sql], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 15_000,
    });
    return out.trim().split('|');
  } catch {
    return null; // busy while the host writes
  }
}

// The page writes record by record, each call awaited: once the last record
// and its outgoing links are there, everything before them is too. This probe
// reads two index entries, so polling it hardly disturbs the writes.
function lastWriteLanded(database, lastId, lastLinks) {
  const values = sqliteValues(database,
    `SELECT (SELECT count(*) FROM entities WHERE id = '${lastId}'), (SELECT count(*) FROM links WHERE source_id = '${lastId}')`);
  return values !== null && Number(values[0]) === 1 && Number(values[1]) === lastLinks;
}

await withSignedInApp(600_000, async ({ session, screen, profile, folder, mainId }) => {
  // Reference: bare awaited round trips, as many as the import makes (a tenth
  // of them measured).
  const calls = RECORDS * 2;
  const sampleCalls = Math.max(1, Math.round(calls / 10));
  const trips = await session.executeAsync(ROUND_TRIPS, sampleCalls);
  if (trips.error) throw new Error(trips.error);
  const tripsTotal = (trips.ms * calls) / sampleCalls;

  const file = path.join(folder, 'universe.json');
  const { entities, links } = makeUniverse(RECORDS, LINKS);
  writeFileSync(file, JSON.stringify({ entities, links, exportedAt: new Date().toISOString() }));
  const pairs = new Set(links.map((link) => `${link.sourceId}>${link.targetId}`)).size;
  const lastId = entities.at(-1).id;
  const lastLinks = new Set(links.filter((link) => link.sourceId === lastId).map((link) => link.targetId)).size;

  const importStart = performance.now();
  await chooseFileFor(session, 'input[type=file]', file);
  await waitForText(session, `(${LINKS})`, 120_000);
  const shownAfter = performance.now() - importStart;
  await waitFor(() => lastWriteLanded(profile.database, lastId, lastLinks), {
    timeoutMs: 900_000,
    intervalMs: 200,
    what: 'the last write of the import',
  });
  const heldAfter = performance.now() - importStart;
  const [records, stored] = sqliteValues(profile.database, 'SELECT (SELECT count(*) FROM entities), (SELECT count(*) FROM links)').map(Number);
  if (records !== RECORDS || stored !== pairs) throw new Error(`the host holds ${records} records and ${stored} links`);
  await waitFor(async () => (await messageBoxes(screen.display, mainId)).length > 0, { timeoutMs: 60_000, what: 'the backend failure message' });
  await closeMessageBoxes(screen.display, mainId);

  const [journal] = sqliteValues(profile.database, 'PRAGMA journal_mode');
  console.log(`import of ${RECORDS} records and ${LINKS} links (${pairs} distinct pairs), ${calls} awaited calls, journal mode ${journal}:`);
  console.log(`  shown after ${shownAfter.toFixed(0)} ms; the host holds everything after ${(heldAfter / 1000).toFixed(1)} s ` +
    `(${(heldAfter / calls).toFixed(2)} ms per call)`);
  console.log(`  reference, ${calls} bare awaited round trips (get_session; ${sampleCalls} measured): ` +
    `${(tripsTotal / 1000).toFixed(1)} s (${(trips.ms / sampleCalls).toFixed(2)} ms per call)`);
});
