// Benchmark of an import of 10,000 records and 20,000 links through the real
// file field, until the host's database holds all of them. The figure stands
// beside two references measured in the same run: the bare awaited round trips
// (get_session) of a page that writes one call after the other, upsert_entity
// and set_links for every record, and the bare transaction: the same rows
// written by the sqlite3 shell in one transaction into a copy of the database.
// QUORVANE_REFERENCE_BIN=<other build> measures a second build after the first.
// Prints the figures; asserts nothing.
//
//   flock /tmp/quorvane-e2e.lock env QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/import-bench.mjs
//
// No hosted backend runs: the import's backend writes stop at the first record
// (and wait to be sent again); a build that says so in a message box has it closed.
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

// The page writes record by record in file order (as one transaction, or each
// call awaited): once the last record and its outgoing links are there,
// everything before them is too. This probe reads two index entries, so
// polling it hardly disturbs the writes.
function lastWriteLanded(database, lastId, lastLinks) {
  const values = sqliteValues(database,
    `SELECT (SELECT count(*) FROM entities WHERE id = '${lastId}'), (SELECT count(*) FROM links WHERE source_id = '${lastId}')`);
  return values !== null && Number(values[0]) === 1 && Number(values[1]) === lastLinks;
}

const quote = (value) => (value === null || value === undefined ? 'NULL' : `'${String(value).replaceAll("'", "''")}'`);

// The import's rows as the host writes them (records into the universe, each
// record's outgoing links by pair), written by the sqlite3 shell in one
// transaction into a copy of the program's database as it was before.
function bareTransaction(database, folder, universeId, entities, links) {
  const copy = path.join(folder, 'bare.db');
  // Through SQLite: the program's last writes may still be in its write-ahead log.
  execFileSync('sqlite3', ['-readonly', database, `.backup '${copy}'`], { stdio: 'ignore', timeout: 60_000 });
  const lines = ['BEGIN;'];
  for (const e of entities) {
    lines.push(
      `INSERT INTO entities VALUES (${[e.id, universeId, '', e.type, e.name, JSON.stringify(e.data), e.body, JSON.stringify(e.tags), JSON.stringify(e.imagePaths), e.createdAt, e.updatedAt].map(quote).join(',')}) ` +
        'ON CONFLICT(id) DO UPDATE SET name = excluded.name, data = excluded.data, body = excluded.body, tags = excluded.tags, image_paths = excluded.image_paths, updated_at = excluded.updated_at;',
    );
  }
  for (const l of links) {
    lines.push(`INSERT OR IGNORE INTO links VALUES (${[l.sourceId, l.targetId, l.relationshipType || null, l.relationshipLabel || null].map(quote).join(',')});`);
  }
  lines.push('COMMIT;');
  const sql = path.join(folder, 'bare.sql');
  writeFileSync(sql, lines.join('\n'));
  const start = performance.now();
  execFileSync('sqlite3', [copy, `.read ${sql}`], { stdio: 'ignore', timeout: 120_000 });
  return performance.now() - start;
}

async function measure(binary) {
  if (binary) process.env.QUORVANE_AUTOMATION_BIN = binary;
  return withSignedInApp(600_000, async ({ session, screen, profile, folder, mainId }) => {
    // Reference: bare awaited round trips, as many as a page makes that writes
    // each call on its own (a tenth of them measured).
    const calls = RECORDS * 2;
    const sampleCalls = Math.max(1, Math.round(calls / 10));
    const trips = await session.executeAsync(ROUND_TRIPS, sampleCalls);
    if (trips.error) throw new Error(trips.error);
    const tripsTotal = (trips.ms * calls) / sampleCalls;

    const file = path.join(folder, 'universe.json');
    const { entities, links } = makeUniverse(RECORDS, LINKS);
    const text = JSON.stringify({ entities, links, exportedAt: new Date().toISOString() });
    writeFileSync(file, text);
    const pairs = new Set(links.map((link) => `${link.sourceId}>${link.targetId}`)).size;
    const lastId = entities.at(-1).id;
    const lastLinks = new Set(links.filter((link) => link.sourceId === lastId).map((link) => link.targetId)).size;
    const [universeId] = sqliteValues(profile.database, "SELECT id FROM universes LIMIT 1");
    const bareMs = bareTransaction(profile.database, folder, universeId, entities, links);

    // The moment the page has the file, apart from the driver's own time to hand it over.
    await session.execute(`document.querySelector('input[type=file]').addEventListener('change', () => { window.__chosenAt = Date.now(); }, { capture: true, once: true });`);
    const importStart = Date.now();
    await chooseFileFor(session, 'input[type=file]', file);
    await waitForText(session, `(${LINKS})`, 120_000);
    const shownAt = Date.now();
    await waitFor(() => lastWriteLanded(profile.database, lastId, lastLinks), {
      timeoutMs: 900_000,
      intervalMs: 100,
      what: 'the last write of the import',
    });
    const heldAt = Date.now();
    const chosenAt = await session.execute('return window.__chosenAt');
    const heldAfter = heldAt - importStart;
    const [records, stored] = sqliteValues(profile.database, 'SELECT (SELECT count(*) FROM entities), (SELECT count(*) FROM links)').map(Number);
    if (records !== RECORDS || stored !== pairs) throw new Error(`the host holds ${records} records and ${stored} links`);
    if ((await messageBoxes(screen.display, mainId)).length > 0) await closeMessageBoxes(screen.display, mainId);

    const [journal] = sqliteValues(profile.database, 'PRAGMA journal_mode');
    console.log(`${process.env.QUORVANE_AUTOMATION_BIN}`);
    console.log(`  import of ${RECORDS} records and ${LINKS} links (${pairs} distinct pairs, a file of ${(Buffer.byteLength(text) / 2 ** 20).toFixed(1)} MiB), journal mode ${journal}:`);
    console.log(`  the host holds everything ${((heldAt - chosenAt) / 1000).toFixed(2)} s after the page has the file ` +
      `(${(heldAfter / 1000).toFixed(2)} s after the driver was asked to choose it); shown after ${((shownAt - chosenAt) / 1000).toFixed(2)} s`);
    console.log(`  reference, the bare transaction (sqlite3 shell, the same rows): ${(bareMs / 1000).toFixed(2)} s`);
    console.log(`  reference, ${calls} bare awaited round trips (get_session; ${sampleCalls} measured): ` +
      `${(tripsTotal / 1000).toFixed(1)} s (${(trips.ms / sampleCalls).toFixed(2)} ms per call)`);
  });
}

await measure();
if (process.env.QUORVANE_REFERENCE_BIN) await measure(process.env.QUORVANE_REFERENCE_BIN);
