// Benchmark of the host's share of a large universe in the real window:
// - the import of 10,000 records and 20,000 links through the real file field,
//   until the host's database holds all of them (the page awaits one call
//   after the other: upsert_entity, then set_links, for every record), beside
//   the same number of bare awaited round trips measured in the same run;
// - loading the records and the links as the page does (fetch until the parsed
//   array), beside the sqlite3 shell answering the same SELECT with -json as a
//   whole process on the same file.
// Prints the figures; asserts nothing.
//
//   flock /tmp/quorvane-e2e.lock env QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/import-bench.mjs
//
// No hosted backend runs: the import's backend writes stop at the first record
// and its message box is closed.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { waitFor } from '../lib/app.mjs';
import { chooseFileFor, closeMessageBoxes, messageBoxes, waitForText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);
const SAMPLES = 7;

// One awaited command call from the page, as its bridge sends it.
const CALL = `
const call = async (command, args) => {
  const response = await fetch('quorvane://localhost/ipc/' + command, {
    method: 'POST',
    headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  if (response.status !== 200) throw new Error(command + ' answered ' + response.status + ': ' + await response.text());
  return response.json();
};`;

// Runs inside the page: `count` awaited get_session calls one after the other.
const ROUND_TRIPS = `
const [count, done] = arguments;
${CALL}
(async () => {
  const start = performance.now();
  for (let i = 0; i < count; i += 1) await call('get_session', {});
  done({ ms: performance.now() - start });
})().catch((error) => done({ error: String(error) }));`;

// Runs inside the page: fetch until the parsed array, SAMPLES times each, with
// its three parts: until the answer's head arrives (the host's work), the body
// (the channel), and parsing.
const LOAD = `
const [samples, done] = arguments;
${CALL}
const timed = async (command, args) => {
  const start = performance.now();
  const response = await fetch('quorvane://localhost/ipc/' + command, {
    method: 'POST',
    headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  const head = performance.now();
  const text = await response.text();
  const body = performance.now();
  const list = JSON.parse(text);
  const end = performance.now();
  if (response.status !== 200) throw new Error(command + ' answered ' + response.status);
  return { total: end - start, head: head - start, body: body - head, parse: end - body, length: list.length };
};
(async () => {
  const [universe] = await call('get_universes', {});
  const time = async (command, args) => {
    const runs = [];
    for (let i = 0; i < samples; i += 1) runs.push(await timed(command, args));
    return runs;
  };
  done({ universeId: universe.id, entities: await time('get_entities', { universeId: universe.id }),
         links: await time('get_links', {}) });
})().catch((error) => done({ error: String(error && error.stack || error) }));`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

function journalMode(database) {
  return execFileSync('sqlite3', ['-readonly', database, 'PRAGMA journal_mode'], { encoding: 'utf8', timeout: 15_000 }).trim();
}

function sqliteValues(database, sql) {
  try {
    const out = execFileSync('sqlite3', ['-readonly', database, sql], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 15_000,
    });
    return out.trim().split('|').map(Number);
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
  return values !== null && values[0] === 1 && values[1] === lastLinks;
}

// The sqlite3 shell, start to exit, answering the SELECT as JSON.
function shellJson(database, sql) {
  const times = [];
  let bytes = 0;
  for (let i = 0; i < SAMPLES; i += 1) {
    const start = performance.now();
    bytes = execFileSync('sqlite3', ['-json', database, sql], { maxBuffer: 1 << 30, timeout: 60_000 }).length;
    times.push(performance.now() - start);
  }
  return { median: median(times), bytes };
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
  const [records, stored] = sqliteValues(profile.database, 'SELECT (SELECT count(*) FROM entities), (SELECT count(*) FROM links)');
  if (records !== RECORDS || stored !== pairs) throw new Error(`the host holds ${records} records and ${stored} links`);
  await waitFor(async () => (await messageBoxes(screen.display, mainId)).length > 0, { timeoutMs: 60_000, what: 'the backend failure message' });
  await closeMessageBoxes(screen.display, mainId);

  console.log(`import of ${RECORDS} records and ${LINKS} links (${pairs} distinct pairs), ${calls} awaited calls:`);
  console.log(`  shown after ${ms(shownAfter)}; the host holds everything after ${(heldAfter / 1000).toFixed(1)} s ` +
    `(${(heldAfter / calls).toFixed(2)} ms per call)`);
  console.log(`  reference, ${calls} bare awaited round trips (get_session; ${sampleCalls} measured): ` +
    `${(tripsTotal / 1000).toFixed(1)} s (${(trips.ms / sampleCalls).toFixed(2)} ms per call)`);
  console.log(`  journal mode of the file: ${journalMode(profile.database)}`);

  await sleep(500);
  const loaded = await session.executeAsync(LOAD, SAMPLES);
  if (loaded.error) throw new Error(loaded.error);
  const entitiesSql = 'SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at ' +
    `FROM entities WHERE universe_id = '${loaded.universeId}'`;
  const linksSql = 'SELECT source_id, target_id, relationship_type, relationship_label FROM links ORDER BY rowid';
  for (const [label, runs, sql] of [
    ['get_entities', loaded.entities, entitiesSql],
    ['get_links', loaded.links, linksSql],
  ]) {
    const shell = shellJson(profile.database, sql);
    const part = (key) => median(runs.map((run) => run[key]));
    const page = part('total');
    console.log(`${label} of ${runs[0].length} rows, page's whole path (fetch to parsed array), median of ${SAMPLES}: ${ms(page)}`);
    console.log(`  of it: until the answer's head ${ms(part('head'))}, its body ${ms(part('body'))}, parsing ${ms(part('parse'))}`);
    console.log(`  reference, sqlite3 -json on the same file (whole process, ${(shell.bytes / 1e6).toFixed(1)} MB out): ` +
      `${ms(shell.median)}; ratio ${(page / shell.median).toFixed(2)}`);
  }
});
