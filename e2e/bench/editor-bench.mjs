// Benchmark of the detail panel and the record editor in the real window with
// 10,000 records and 20,000 links loaded: a click on a card until the panel is
// painted, "✎" until the editor is painted, and a save that renames a record
// with 20 relationship rows: until its card shows the new name (the store has
// the save, and the page has painted it), then until the host and the backend
// have answered and the editor has closed. Prints the figures; asserts nothing.
//
//   QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/editor-bench.mjs
//
// QUORVANE_REFERENCE_BIN=<other build>/quorvane-automation measures that build
// first, in the same run.
//
// The records go straight into the database file while the program is closed,
// so the measured page starts with them loaded and no write in flight; the
// measured record's row is put on the stand-in too, so that every build's
// update finds it and goes on to send the link rows (an update that fails
// sends none and would measure less work).
//
// The presses and the rename are made by the page's own script, in one run of
// rounds: each figure starts at the press itself, with no driver round trip
// inside it. The end-to-end tests click the same controls as a user does.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startStandin } from '../../web/standin/server.mjs';
import { automationBinary, launchApp, makeProfile, startDisplay, waitFor } from '../lib/app.mjs';
import { invokeInPage } from '../lib/page.mjs';
import { STANDIN_PORT, openTypeGrid, submitCard } from '../lib/workspace.mjs';
import { makeUniverse } from './fixture.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);
const ROWS = 20;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 9);

const quote = (value) => (value === null || value === undefined ? 'NULL' : `'${String(value).replaceAll("'", "''")}'`);

// One transaction of inserts for the sqlite3 shell.
function fixtureSql(universeId, userId) {
  const { entities, links } = makeUniverse(RECORDS, LINKS);
  // The measured record: the first character, with ROWS outgoing typed links.
  const measured = entities[0];
  const extra = entities.slice(1, ROWS + 1).map((target, i) => ({ sourceId: measured.id, targetId: target.id, relationshipType: 'ally', relationshipLabel: `row ${i}` }));
  const all = [...links.filter((link) => link.sourceId !== measured.id && link.targetId !== measured.id), ...extra];
  const lines = ['BEGIN;'];
  for (const e of entities) {
    lines.push(
      `INSERT INTO entities VALUES (${[e.id, universeId, userId, e.type, e.name, JSON.stringify(e.data), e.body, JSON.stringify(e.tags), '[]', e.createdAt, e.updatedAt].map(quote).join(',')});`,
    );
  }
  for (const l of all) {
    lines.push(`INSERT OR IGNORE INTO links VALUES (${[l.sourceId, l.targetId, l.relationshipType, l.relationshipLabel].map(quote).join(',')});`);
  }
  lines.push('COMMIT;');
  return { sql: lines.join('\n'), measured };
}

// Runs inside the page: each step starts after a drawn frame and ends when
// the frame after the change has begun (so the change has been painted).
const MEASURE = `
const [name, rounds, done] = arguments;
(async () => {
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const settle = async () => { await nextFrame(); await nextFrame(); await new Promise((resolve) => setTimeout(resolve, 80)); };
  const until = async (check) => { while (!check()) await new Promise((resolve) => setTimeout(resolve, 1)); };
  // Script and layout: React commits a click's update before the click returns.
  async function painted(action, ready, into) {
    await settle();
    const start = performance.now();
    action();
    await until(ready);
    void document.body.offsetHeight;
    into.script.push(performance.now() - start);
    await nextFrame();
    await nextFrame();
    into.painted.push(performance.now() - start);
  }
  const card = (shown) => [...document.querySelectorAll('main article')].find((a) => a.querySelector('h3').textContent === shown);
  const panelOpen = (shown) => document.querySelector('.detail-panel.open h2')?.textContent === shown;
  const results = { panel: { script: [], painted: [] }, editor: { script: [], painted: [] }, saveStore: [], saveHost: [], rows: 0 };
  let shown = name;
  for (let round = 0; round < rounds; round += 1) {
    await painted(() => card(shown).click(), () => panelOpen(shown), results.panel);
    const edit = [...document.querySelectorAll('.detail-panel button')].find((b) => b.textContent === '✎');
    await painted(() => edit.click(), () => document.querySelector('[role=dialog] form') !== null, results.editor);
    results.rows = document.querySelectorAll('[data-testid=relationship-rows] li').length;
    // Each save renames the record, so the card shows when the store has it.
    const renamed = round % 2 === 0 ? name + ' *' : name;
    const field = document.querySelector('[role=dialog] input[type=text]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, renamed);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await settle();
    const submit = document.querySelector('[role=dialog] button[type=submit]');
    const start = performance.now();
    submit.click();
    await until(() => card(renamed) !== undefined);
    await nextFrame();
    await nextFrame();
    results.saveStore.push(performance.now() - start);
    await until(() => document.querySelector('[role=dialog]') === null);
    await nextFrame();
    results.saveHost.push(performance.now() - start);
    shown = renamed;
  }
  done(results);
})().catch((error) => done({ error: String(error && error.stack || error) }));
`;

// BENCH_NO_COMPOSITING=1 runs the program without accelerated compositing, for comparison.
const env = process.env.BENCH_NO_COMPOSITING ? { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } : {};

function figures(label, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  if (process.env.BENCH_VERBOSE) console.log(values.map((v) => v.toFixed(0)).join(' '));
  console.log(`  ${label.padEnd(48)} median ${at(0.5).toFixed(1).padStart(7)} ms   p90 ${at(0.9).toFixed(1).padStart(7)} ms   max ${sorted.at(-1).toFixed(1).padStart(7)} ms`);
}

async function seedBackendRow(record, universeId, userId) {
  const row = { id: record.id, universe_id: universeId, user_id: userId, type: record.type, name: record.name, data: record.data, body: record.body, tags: record.tags };
  const answer = await fetch(`http://127.0.0.1:${STANDIN_PORT}/rest/v1/entities`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', prefer: 'return=minimal' },
    body: JSON.stringify(row),
  });
  if (!answer.ok && answer.status !== 409) throw new Error(`the stand-in refused the measured row: ${answer.status}`);
}

// One build, measured in a fresh profile on the shared display and stand-in.
async function measureBuild(screen, binary) {
  process.env.QUORVANE_AUTOMATION_BIN = binary;
  const profile = makeProfile('quorvane-bench-');
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-bench-sql-'));
  let app;
  try {
    // First run: an account and its universe.
    app = await launchApp(screen.display, profile, { env });
    await submitCard(app.session, { email: 'bench@quorvane.test', password: 'pw', register: true });
    const universeId = await waitFor(async () => (await invokeInPage(app.session, 'get_universes')).value?.[0]?.id, { what: 'the universe' });
    const userId = (await invokeInPage(app.session, 'get_session')).value.id;
    await app.close();
    app = undefined;

    const { sql, measured } = fixtureSql(universeId, userId);
    const file = path.join(folder, 'fixture.sql');
    writeFileSync(file, sql);
    execFileSync('sqlite3', [profile.database, `.read ${file}`], { stdio: 'ignore', timeout: 120_000 });
    await seedBackendRow(measured, universeId, userId);

    app = await launchApp(screen.display, profile, { env });
    const { session } = app;
    session.commandTimeoutMs = 300_000;
    await submitCard(session, { email: 'bench@quorvane.test', password: 'pw', register: false });
    await waitFor(() => session.execute('return document.querySelectorAll("main article").length > 0'), { timeoutMs: 60_000, what: 'the cards' });
    await openTypeGrid(session, 'Karakter');
    const results = await session.executeAsync(MEASURE, measured.name, ROUNDS);
    if (results.error) throw new Error(results.error);
    return results;
  } finally {
    try {
      await app?.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await profile.remove();
    }
  }
}

const builds = [
  ...(process.env.QUORVANE_REFERENCE_BIN ? [{ name: 'reference', binary: path.resolve(process.env.QUORVANE_REFERENCE_BIN) }] : []),
  { name: process.env.QUORVANE_REFERENCE_BIN ? 'this build' : 'build', binary: automationBinary() },
];
const screen = await startDisplay();
const standin = await startStandin({ port: STANDIN_PORT });
try {
  for (const { name, binary } of builds) {
    const results = await measureBuild(screen, binary);
    console.log(`${name}: ${binary}`);
    console.log(`detail panel and editor with ${RECORDS} records and ${LINKS} links loaded; the saved record has ${results.rows} rows (${ROUNDS} rounds):`);
    figures('click on a card -> panel in the page, laid out', results.panel.script);
    figures('click on a card -> panel painted', results.panel.painted);
    figures('"✎" -> editor in the page, laid out', results.editor.script);
    figures('"✎" -> editor painted', results.editor.painted);
    figures('save -> card renamed and painted', results.saveStore);
    figures('save -> host and backend answered, editor closed', results.saveHost);
  }
} finally {
  await standin.close();
  await screen.stop();
}
