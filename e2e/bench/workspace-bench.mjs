// Benchmark of the workspace in the real window with 10,000 records and 20,000
// links: a search keystroke until the grid is updated, opening the connections
// list, switching the type view. Prints the figures; asserts nothing.
//
//   QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/workspace-bench.mjs
//
// The universe comes in through the import (the real file field), which is
// also timed. No hosted backend runs, so the import's backend writes stop at
// the first record and its message box is closed.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { waitFor } from '../lib/app.mjs';
import { chooseFileFor, closeMessageBoxes, messageBoxes, waitForText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 10_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 20_000);

// Runs inside the page. Each step starts after a drawn frame. "DOM": until the
// event's render is committed and laid out; "frame": until the next frame
// begins; "drawn": until the frame after it begins, so the first one has been
// painted (under Xvfb the web view paints in software, with llvmpipe).
const MEASURE = `
const done = arguments[arguments.length - 1];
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
  const results = { keystroke: [], openConnections: [], switchType: [] };

  for (const text of ['s', 'st', 'sto', 'stor', 'storm', 'storm ', 'storm w', 'storm', 'k', '']) {
    results.keystroke.push(await time(() => type(text)));
  }
  const connections = [...document.querySelectorAll('aside button')].find((b) => b.textContent.startsWith('🔗'));
  for (let i = 0; i < 5; i += 1) {
    results.openConnections.push(await time(() => connections.click()));
    await time(() => connections.click());
  }
  const typeRows = [...document.querySelectorAll('aside nav button')];
  for (const row of [...typeRows.slice(1), typeRows[0]]) results.switchType.push(await time(() => row.click()));
  results.cards = document.querySelectorAll('main article').length;
  results.matching = Number(typeRows[0].lastElementChild.textContent);
  done(results);
})().catch((error) => done({ error: String(error && error.stack || error) }));
`;

function summary(label, samples) {
  const figures = (key) => {
    const values = samples.map((s) => s[key]).sort((a, b) => a - b);
    return `median ${values[Math.floor(values.length / 2)].toFixed(1).padStart(6)} ms, max ${values.at(-1).toFixed(1).padStart(6)} ms`;
  };
  console.log(`${label}:`);
  for (const key of ['dom', 'frame', 'drawn']) console.log(`  ${key.padEnd(6)} ${figures(key)}`);
}

await withSignedInApp(300_000, async ({ session, screen, profile, folder, mainId }) => {
  const file = path.join(folder, 'universe.json');
  const { entities, links } = makeUniverse(RECORDS, LINKS);
  writeFileSync(file, JSON.stringify({ entities, links, exportedAt: new Date().toISOString() }));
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
  console.log(`import of ${RECORDS} records and ${LINKS} links (${(JSON.stringify({ entities, links }).length / 1e6).toFixed(1)} MB):`);
  console.log(`  shown after ${shownAfter} ms, written to the host after ${Date.now() - importStart} ms`);

  const results = await session.executeAsync(MEASURE);
  if (results.error) throw new Error(results.error);
  console.log(`workspace with ${RECORDS} records, ${LINKS} links (a type view draws ${results.cards} of its ${results.matching} cards until scrolled):`);
  summary('search keystroke -> grid updated', results.keystroke);
  summary('open the connections list', results.openConnections);
  summary('switch the type view', results.switchType);
});
