// Benchmark of loading a universe of 10,000 records, and 20,000 links, the
// way the page does: fetch until the parsed array. Each figure stands beside
// the sqlite3 shell answering the same SELECT with -json as a whole process
// on the same file, measured in the same run, and is split into the wait for
// the answer's head (the host's work), its body (the channel) and parsing.
// Two kinds of records: the import benchmark's (paragraphs with Turkish words)
// and the native store benchmark's (plain ASCII). The rows are written into
// the file with the sqlite3 shell while the program runs, as the store itself
// writes them. Prints the figures; asserts nothing.
//
//   flock /tmp/quorvane-e2e.lock env QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/load-bench.mjs
import { execFileSync } from 'node:child_process';

import { invokeInPage } from '../lib/page.mjs';
import { makePlainRecords, makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);
const SAMPLES = 7;

// Runs inside the page: SAMPLES timed calls of one command.
const LOAD = `
const [command, args, samples, done] = arguments;
const timed = async () => {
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
  if (response.status !== 200) throw new Error(command + ' answered ' + response.status + ': ' + text);
  return { total: end - start, head: head - start, body: body - head, parse: end - body, rows: list.length, bytes: text.length };
};
(async () => {
  const runs = [];
  for (let i = 0; i < samples; i += 1) runs.push(await timed());
  done(runs);
})().catch((error) => done({ error: String(error && error.stack || error) }));`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

async function call(session, command, args) {
  const outcome = await invokeInPage(session, command, args);
  if (!outcome.fulfilled) throw new Error(`${command}: ${JSON.stringify(outcome.reason)}`);
  return outcome.value;
}

// JSON text as the store writes it: compact, object keys in byte order.
function storedJson(value) {
  if (Array.isArray(value)) return `[${value.map(storedJson).join(',')}]`;
  if (value && typeof value === 'object') {
    const keys = Object.keys(value).sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1));
    return `{${keys.map((key) => `${JSON.stringify(key)}:${storedJson(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

const quoted = (text) => (text == null ? 'NULL' : `'${String(text).replaceAll("'", "''")}'`);

function writeRows(database, statements) {
  execFileSync('sqlite3', [database], { input: `BEGIN;\n${statements.join('\n')}\nCOMMIT;\n`, timeout: 120_000 });
}

function recordRows(records, universeId, userId) {
  return records.map((r) =>
    `INSERT INTO entities VALUES (${[r.id, universeId, userId, r.type, r.name, storedJson(r.data), r.body,
      storedJson(r.tags), storedJson(r.imagePaths), r.createdAt, r.updatedAt].map(quoted).join(', ')});`);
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

async function measure(session, database, label, command, args, sql) {
  const runs = await session.executeAsync(LOAD, command, args, SAMPLES);
  if (runs.error) throw new Error(runs.error);
  const shell = shellJson(database, sql);
  const part = (key) => median(runs.map((run) => run[key]));
  console.log(`${label}: ${runs[0].rows} rows, ${(runs[0].bytes / 1e6).toFixed(1)} million characters`);
  console.log(`  page's whole path (fetch to parsed array), median of ${SAMPLES}: ${ms(part('total'))} ` +
    `(the answer's head ${ms(part('head'))}, its body ${ms(part('body'))}, parsing ${ms(part('parse'))})`);
  console.log(`  reference, sqlite3 -json on the same file, whole process: ${ms(shell.median)}; ` +
    `ratio ${(part('total') / shell.median).toFixed(2)}`);
}

await withSignedInApp(600_000, async ({ session, profile }) => {
  const database = profile.database;
  const user = await call(session, 'get_session', {});
  const storied = await call(session, 'create_universe', { name: 'Anlatı' });
  const plain = await call(session, 'create_universe', { name: 'Plain' });
  const { entities, links } = makeUniverse(RECORDS, LINKS);
  writeRows(database, [
    ...recordRows(entities, storied.id, user.id),
    ...recordRows(makePlainRecords(RECORDS), plain.id, user.id),
    ...links.map((l) => `INSERT OR IGNORE INTO links VALUES (${[l.sourceId, l.targetId, l.relationshipType, l.relationshipLabel].map(quoted).join(', ')});`),
  ]);

  const listing = (universeId) =>
    'SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at ' +
    `FROM entities WHERE universe_id = '${universeId}'`;
  await measure(session, database, 'get_entities, records of the import benchmark', 'get_entities', { universeId: storied.id }, listing(storied.id));
  await measure(session, database, 'get_entities, records of the store benchmark', 'get_entities', { universeId: plain.id }, listing(plain.id));
  await measure(session, database, 'get_links', 'get_links', {},
    'SELECT source_id, target_id, relationship_type, relationship_label FROM links WHERE source_id IN (SELECT e.id ' +
    `FROM entities e JOIN universes u ON u.id = e.universe_id WHERE u.user_id = '${user.id}') ORDER BY rowid`);
});
