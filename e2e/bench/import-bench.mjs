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
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchApp, makeProfile, startDisplay, waitFor } from '../lib/app.mjs';
import { chooseFileFor, closeMessageBoxes, mainWindow, messageBoxes, setField, waitForText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';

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

// Runs inside the page: fetch until the parsed array, SAMPLES times each.
const LOAD = `
const [samples, done] = arguments;
${CALL}
(async () => {
  const [universe] = await call('get_universes', {});
  const time = async (command, args) => {
    const times = [];
    let length = 0;
    for (let i = 0; i < samples; i += 1) {
      const start = performance.now();
      const list = await call(command, args);
      times.push(performance.now() - start);
      length = list.length;
    }
    return { times, length };
  };
  done({ universeId: universe.id, entities: await time('get_entities', { universeId: universe.id }),
         links: await time('get_links', {}) });
})().catch((error) => done({ error: String(error && error.stack || error) }));`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

function journalMode(database) {
  return execFileSync('sqlite3', ['-readonly', database, 'PRAGMA journal_mode'], { encoding: 'utf8', timeout: 15_000 }).trim();
}

// The database's record and link counts; null while it cannot be read.
function counts(database) {
  try {
    const out = execFileSync('sqlite3', ['-readonly', database, 'SELECT (SELECT count(*) FROM entities), (SELECT count(*) FROM links)'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 15_000,
    });
    const [entities, links] = out.trim().split('|').map(Number);
    return { entities, links };
  } catch {
    return null;
  }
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

const screen = await startDisplay();
const profile = makeProfile('quorvane-bench-');
const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-bench-file-'));
let app;
try {
  app = await launchApp(screen.display, profile);
  const { session } = app;
  session.commandTimeoutMs = 600_000;
  const mainId = await mainWindow(app);
  await waitForText(session, 'Giriş Yap');
  await session.execute('document.querySelector("form").nextElementSibling.querySelector("button").click()');
  await setField(session, 'input[type=email]', 'bench@quorvane.test');
  await setField(session, 'input[name=password]', 'pw');
  await session.execute('document.querySelector("form button[type=submit]").click()');
  await waitForText(session, 'Benim Evrenim');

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
  const before = counts(profile.database);

  const importStart = performance.now();
  await chooseFileFor(session, 'input[type=file]', file);
  await waitForText(session, `(${LINKS})`, 120_000);
  const shownAfter = performance.now() - importStart;
  await waitFor(
    () => {
      const now = counts(profile.database);
      return now && now.entities === before.entities + RECORDS && now.links === before.links + pairs;
    },
    { timeoutMs: 900_000, intervalMs: 200, what: 'the host to hold every record and link of the import' },
  );
  const heldAfter = performance.now() - importStart;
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
  for (const [label, result, sql] of [
    ['get_entities', loaded.entities, entitiesSql],
    ['get_links', loaded.links, linksSql],
  ]) {
    const shell = shellJson(profile.database, sql);
    const page = median(result.times);
    console.log(`${label} of ${result.length} rows, page's whole path (fetch to parsed array), median of ${SAMPLES}: ${ms(page)}`);
    console.log(`  reference, sqlite3 -json on the same file (whole process, ${(shell.bytes / 1e6).toFixed(1)} MB out): ` +
      `${ms(shell.median)}; ratio ${(page / shell.median).toFixed(2)}`);
  }
} finally {
  try {
    await app?.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await profile.remove();
    await screen.stop();
  }
}
