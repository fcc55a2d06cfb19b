// Benchmark of the workspace in the real window with 10,000 records and 20,000
// links: a search keystroke until the grid is painted, opening the connections
// list, switching the type view, scrolling the grid. Prints median, 95th
// percentile and maximum of each; asserts nothing.
//
//   QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/workspace-bench.mjs
//
// QUORVANE_REFERENCE_BIN=<other build>/quorvane-automation measures that build
// too, in the same run (first), and prints both side by side.
// BENCH_DETAIL=1 also lists every keystroke, type switch and scroll with its figures.
// BENCH_COMPOSITING=both measures the build with WebKit's accelerated
// compositing forced on and forced off, whatever the program would choose.
//
// The universe comes in through the import (the real file field), which is
// also timed. No hosted backend runs, so the import's backend writes stop at
// the first record and its message box is closed.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { automationBinary, waitFor } from '../lib/app.mjs';
import { chooseFileFor, closeMessageBoxes, messageBoxes, waitForText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);

// Runs inside the page. Each step starts after a drawn frame. "DOM": until the
// event's render is committed and laid out; "frame": until the next frame
// begins; "drawn": until the frame after it begins, so the first one has been
// painted (under Xvfb the web view paints in software, with llvmpipe).
const MEASURE = `
const done = arguments[arguments.length - 1];
const rounds = arguments[0];
(async () => {
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const settle = async () => { await nextFrame(); await nextFrame(); await new Promise((resolve) => setTimeout(resolve, 50)); };
  const layout = () => document.querySelector('main').getBoundingClientRect() && document.body.offsetHeight;
  async function time(action) {
    await settle();
    const start = performance.now();
    action();
    await null;
    layout();
    const dom = performance.now() - start;
    await nextFrame();
    const frame = performance.now() - start;
    await nextFrame();
    return { dom, frame, drawn: performance.now() - start };
  }
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const search = document.querySelector('header input');
  const type = (text) => { setter.call(search, text); search.dispatchEvent(new Event('input', { bubbles: true })); };
  const main = document.querySelector('main');
  const results = { keystroke: [], openConnections: [], switchType: [], scroll: [], cards: [] };
  const cards = () => results.cards.push(main.querySelectorAll('article').length);

  for (let round = 0; round < rounds; round += 1) {
    for (const text of ['s', 'st', 'sto', 'stor', 'storm', 'storm ', 'storm w', 'storm', 'k', '']) {
      results.keystroke.push({ ...(await time(() => type(text))), label: 'r' + round + ' ' + JSON.stringify(text) });
      cards();
    }
  }
  const connections = [...document.querySelectorAll('aside button')].find((b) => b.textContent.startsWith('🔗'));
  for (let i = 0; i < 5; i += 1) {
    results.openConnections.push(await time(() => connections.click()));
    await time(() => connections.click());
  }
  const typeRows = [...document.querySelectorAll('aside nav button')];
  for (let round = 0; round < rounds; round += 1) {
    for (const row of [...typeRows.slice(1), typeRows[0]]) {
      results.switchType.push({ ...(await time(() => row.click())), label: 'r' + round + ' ' + row.textContent });
      cards();
    }
  }
  // A wheel's worth at a time down the first screens, then jumps as a dragged scroll bar makes them.
  main.scrollTop = 0;
  for (let i = 0; i < 20; i += 1) results.scroll.push({ ...(await time(() => { main.scrollTop += 120; })), label: 'by 120 px' });
  for (const fraction of [0.5, 0.25, 0.9, 0.1, 1, 0.6, 0.3, 0]) {
    results.scroll.push({ ...(await time(() => { main.scrollTop = fraction * (main.scrollHeight - main.clientHeight); })), label: 'to ' + fraction });
  }
  results.matching = Number(typeRows[0].lastElementChild.textContent);
  done(results);
})().catch((error) => done({ error: String(error && error.stack || error) }));
`;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function figures(samples, key) {
  const values = samples.map((s) => s[key]).sort((a, b) => a - b);
  const ms = (value) => value.toFixed(1).padStart(6);
  return `median ${ms(percentile(values, 50))}, p95 ${ms(percentile(values, 95))}, max ${ms(values.at(-1))} ms`;
}

// One table per measured action: a line per step, a column per build.
function summary(label, runs, pick) {
  console.log(`${label} (${pick(runs[0].results).length} samples):`);
  for (const key of ['dom', 'frame', 'drawn']) {
    const cells = runs.map((run) => `${run.name}: ${figures(pick(run.results), key)}`);
    console.log(`  ${key.padEnd(6)} ${cells.join('   |   ')}`);
  }
}

// Imports the universe into a fresh program of that build and measures it.
function measureBuild({ binary, env }, universe) {
  process.env.QUORVANE_AUTOMATION_BIN = binary;
  return withSignedInApp(
    300_000,
    async ({ session, screen, profile, folder, mainId }) => {
      const file = path.join(folder, 'universe.json');
      writeFileSync(file, universe);
      const importStart = Date.now();
      await chooseFileFor(session, 'input[type=file]', file);
      await waitForText(session, `(${LINKS})`, 120_000);
      const shownAfter = Date.now() - importStart;
      const count = () => {
        try {
          const out = execFileSync('sqlite3', ['-readonly', profile.database, 'SELECT COUNT(*) FROM entities'], {
            encoding: 'utf8',
            stdio: ['ignore', 'pipe', 'ignore'],
            timeout: 15_000,
          });
          return Number(out.trim());
        } catch {
          return -1; // busy while the host writes
        }
      };
      await waitFor(() => count() === RECORDS, { timeoutMs: 600_000, intervalMs: 1000, what: 'the host writes of the import' });
      await waitFor(async () => (await messageBoxes(screen.display, mainId)).length > 0, { timeoutMs: 60_000, what: 'the backend failure message' });
      await closeMessageBoxes(screen.display, mainId);
      const writtenAfter = Date.now() - importStart;

      await session.setTimeouts({ script: 280_000 });
      const results = await session.executeAsync(MEASURE, ROUNDS);
      if (results.error) throw new Error(results.error);
      return { shownAfter, writtenAfter, results };
    },
    { env },
  );
}

const binaries = [
  ...(process.env.QUORVANE_REFERENCE_BIN ? [{ name: 'reference', binary: path.resolve(process.env.QUORVANE_REFERENCE_BIN) }] : []),
  { name: process.env.QUORVANE_REFERENCE_BIN ? 'this build' : 'build', binary: automationBinary() },
];
// WebKit's own switches; the forcing one wins over the program's choice.
const COMPOSITING = { on: { WEBKIT_FORCE_COMPOSITING_MODE: '1' }, off: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } };
const builds =
  process.env.BENCH_COMPOSITING === 'both'
    ? binaries.flatMap((b) => ['on', 'off'].map((mode) => ({ ...b, name: `${b.name}, compositing ${mode}`, env: COMPOSITING[mode] })))
    : binaries.map((b) => ({ ...b, env: {} }));
const { entities, links } = makeUniverse(RECORDS, LINKS);
const universe = JSON.stringify({ entities, links, exportedAt: new Date().toISOString() });
const size = (JSON.stringify({ entities, links }).length / 1e6).toFixed(1);
const runs = [];
for (const build of builds) runs.push({ ...build, ...(await measureBuild(build, universe)) });

console.log(`workspace with ${RECORDS} records, ${LINKS} links; ${runs[0].results.matching} records of the first type`);
for (const run of runs) {
  const drawn = [...run.results.cards].sort((a, b) => a - b);
  console.log(`${run.name}: ${run.binary}`);
  console.log(`  import (${size} MB): shown after ${run.shownAfter} ms, written to the host after ${run.writtenAfter} ms`);
  console.log(`  cards in the page after a keystroke or switch: median ${percentile(drawn, 50)}, max ${drawn.at(-1)}`);
}
summary('search keystroke -> grid painted', runs, (r) => r.keystroke);
summary('open the connections list', runs, (r) => r.openConnections);
summary('switch the type view -> grid painted', runs, (r) => r.switchType);
summary('scroll the grid -> painted', runs, (r) => r.scroll);

// BENCH_DETAIL=1: every keystroke, switch and scroll, in order.
if (process.env.BENCH_DETAIL) {
  const ms = (value) => value.toFixed(0).padStart(5);
  for (const run of runs) {
    for (const key of ['keystroke', 'switchType', 'scroll']) {
      console.log(`${run.name}, ${key}:${' '.repeat(12)}dom frame drawn`);
      for (const s of run.results[key]) console.log(`  ${s.label.padEnd(24)}${ms(s.dom)}${ms(s.frame)}${ms(s.drawn)}`);
    }
  }
}
