// Benchmark of the relation map in the real window with 2,000 records and
// 5,000 links in one universe: the time to open the view until its first
// painted frame, and the frame times (requestAnimationFrame deltas) of a pan,
// a wheel zoom and a node drag made with WebDriver actions, first at 100% as
// the view opens and then after "fit" (25%, the middle of the grid, where
// thousands of edges cross the canvas). Runs the program twice, as it is and
// with accelerated compositing disabled (WEBKIT_DISABLE_COMPOSITING_MODE=1),
// and prints the two side by side. Asserts nothing.
//
//   QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/map-bench.mjs
//
// QUORVANE_REFERENCE_BIN=<other build>/quorvane-automation measures that build
// too, in the same run (first), and prints both side by side.
// BENCH_COMPOSITING=chosen measures only as the program chooses, =off only
// with compositing disabled, =on only with it forced on; both (the default)
// as chosen and disabled.
import path from 'node:path';

import { automationBinary, waitFor } from '../lib/app.mjs';
import { invokeInPage, invokeManyInPage } from '../lib/page.mjs';
import { clickText } from '../lib/ui.mjs';
import { makeUniverse } from './fixture.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const RECORDS = Number(process.env.BENCH_RECORDS ?? 2_000);
const LINKS = Number(process.env.BENCH_LINKS ?? 5_000);

// Distinct ordered pairs, no record linked to itself.
function universeOf(universeId) {
  const { entities, links } = makeUniverse(RECORDS, LINKS * 2);
  const seen = new Set();
  const kept = [];
  for (const link of links) {
    const pair = `${link.sourceId}>${link.targetId}`;
    if (link.sourceId === link.targetId || seen.has(pair)) continue;
    seen.add(pair);
    kept.push(link);
    if (kept.length === LINKS) break;
  }
  // The map never reads bodies; leaving them out keeps the set-up short.
  return { entities: entities.map((entity) => ({ ...entity, universeId, userId: '', body: '' })), links: kept };
}

// Into the signed-in user's universe through the command channel, then a
// reload, so the restored session loads them.
async function putInPlace(session) {
  const [universe] = (await invokeInPage(session, 'get_universes')).value;
  const { entities, links } = universeOf(universe.id);
  const bySource = new Map();
  for (const link of links) {
    const targets = bySource.get(link.sourceId) ?? [];
    targets.push({ targetId: link.targetId, relationshipType: link.relationshipType ?? null, relationshipLabel: link.relationshipLabel ?? null });
    bySource.set(link.sourceId, targets);
  }
  const calls = [
    ...entities.map((entity) => ['upsert_entity', { entity }]),
    ...[...bySource].map(([sourceId, targets]) => ['set_links', { sourceId, targets }]),
  ];
  for (let start = 0; start < calls.length; start += 500) {
    const outcome = await invokeManyInPage(session, calls.slice(start, start + 500));
    if (outcome.refused) throw new Error(`set-up refused: ${JSON.stringify(outcome.first)}`);
  }
  await session.command('POST', '/refresh', {});
  await waitFor(() => session.execute('return document.body.innerText.includes(arguments[0])', `Bağlantılar (${LINKS})`), {
    timeoutMs: 60_000,
    what: 'the links loaded',
  });
}

// Frame recorder: every animation frame's time and whether the map changed in it.
const START_FRAMES = `
  const layer = document.querySelector('[data-testid=map-layer]');
  const b = (window.__bench = { times: [], changed: [], events: 0, running: true });
  const count = () => (b.events += 1);
  for (const type of ['mousemove', 'wheel']) window.addEventListener(type, count, true);
  const watched = arguments[0] === null ? null : [...document.querySelectorAll('[data-id]')].find((n) => n.dataset.id === arguments[0]);
  const state = () => layer.style.transform + '|' + (watched ? watched.style.left + ',' + watched.style.top : '');
  let last = state();
  const loop = (time) => {
    const now = state();
    b.times.push(time);
    b.changed.push(now !== last);
    last = now;
    if (b.running) requestAnimationFrame(loop);
    else for (const type of ['mousemove', 'wheel']) window.removeEventListener(type, count, true);
  };
  requestAnimationFrame(loop);`;

// The deltas of the frames from the first that showed a change to the last.
const STOP_FRAMES = `
  const done = arguments[arguments.length - 1];
  const b = window.__bench;
  // Two frames more, so the last change is followed by its frame.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    b.running = false;
    const first = b.changed.indexOf(true);
    const last = b.changed.lastIndexOf(true);
    const deltas = [];
    if (first !== -1) for (let i = Math.max(first, 1); i <= last; i += 1) deltas.push(b.times[i] - b.times[i - 1]);
    done({ deltas, events: b.events });
  }));`;

const pointerActions = (actions) => ({ actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
const at = (x, y, duration = 0) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration });

// A point of the canvas with no node under it, near the given canvas point.
const EMPTY_SPOT = `
  const canvas = document.querySelector('[data-testid=map-canvas]');
  const box = canvas.getBoundingClientRect();
  const [cx, cy] = arguments;
  for (let r = 0; r < 300; r += 4) for (let a = 0; a < 360; a += 30) {
    const x = Math.round(box.left + cx + r * Math.cos(a * Math.PI / 180)), y = Math.round(box.top + cy + r * Math.sin(a * Math.PI / 180));
    const hit = document.elementFromPoint(x, y);
    // Empty canvas, or an edge (a press there pans as well).
    if (hit === canvas || (hit && canvas.contains(hit) && hit.closest('[data-testid=edge-layer]'))) return { x, y };
  }
  return null;`;

// The drawn node with the most visible edges whose centre lies well inside the canvas.
const BUSY_NODE = `
  const canvas = document.querySelector('[data-testid=map-canvas]').getBoundingClientRect();
  const degree = new Map();
  for (const path of document.querySelectorAll('[data-testid=edge-layer] path[data-source]')) {
    for (const end of [path.getAttribute('data-source'), path.getAttribute('data-target')]) degree.set(end, (degree.get(end) || 0) + 1);
  }
  let best = null;
  for (const node of document.querySelectorAll('[data-id]')) {
    const box = node.getBoundingClientRect();
    const x = box.left + box.width / 2, y = box.top + box.height / 2;
    if (x < canvas.left + 150 || x > canvas.right - 250 || y < canvas.top + 100 || y > canvas.bottom - 200) continue;
    if (document.elementFromPoint(x, y)?.closest('[data-id]') !== node) continue;
    const d = degree.get(node.dataset.id) || 0;
    if (!best || d > best.degree) best = { id: node.dataset.id, x, y, degree: d };
  }
  return best;`;

async function measure(session, watchedId, gesture) {
  await session.execute(START_FRAMES, watchedId);
  await gesture();
  return session.executeAsync(STOP_FRAMES);
}

async function gestures(session, label, results) {
  const spot = await session.execute(EMPTY_SPOT, 420, 180);
  if (!spot) throw new Error(`no empty spot (${label})`);
  // Pan: 90 moves of a few pixels, one every 16 ms.
  results[`${label}: pan`] = await measure(session, null, async () => {
    const moves = Array.from({ length: 90 }, (_, i) => at(spot.x + 120 * Math.sin(i / 14), spot.y + 80 * Math.sin(i / 9), 16));
    await session.command('POST', '/actions', pointerActions([at(spot.x, spot.y), { type: 'pointerDown', button: 0 }, ...moves, { type: 'pointerUp', button: 0 }]));
  });
  // Wheel zoom: 12 steps in and 12 out, three times. The driver takes a
  // scroll's delta as the wheel's position, so the deltas are cumulative.
  results[`${label}: wheel zoom`] = await measure(session, null, async () => {
    let position = 0;
    const ticks = [];
    for (let round = 0; round < 3; round += 1) {
      for (const direction of [-1, 1]) {
        for (let i = 0; i < 12; i += 1) {
          position += direction * 100;
          ticks.push({ type: 'scroll', x: spot.x, y: spot.y, deltaX: 0, deltaY: position, origin: 'viewport', duration: 16 });
        }
      }
    }
    await session.command('POST', '/actions', { actions: [{ type: 'wheel', id: `wheel-${label}`, actions: ticks }] });
  });
  // Drag: the busiest node in view, round a loop of 90 moves.
  const node = await session.execute(BUSY_NODE);
  if (!node) throw new Error(`no node to drag (${label})`);
  results[`${label}: node drag`] = await measure(session, node.id, async () => {
    const moves = Array.from({ length: 90 }, (_, i) => at(node.x + 140 * Math.sin(i / 10), node.y + 90 * (1 - Math.cos(i / 10)), 16));
    await session.command('POST', '/actions', pointerActions([at(node.x, node.y), { type: 'pointerDown', button: 0 }, ...moves, { type: 'pointerUp', button: 0 }]));
  });
  results[`${label}: node drag`].note = `, a node with ${node.degree} edges`;
}

async function run(binary, env) {
  process.env.QUORVANE_AUTOMATION_BIN = binary;
  let results;
  await withSignedInApp(600_000, async ({ session }) => {
    await putInPlace(session);
    results = await measureMap(session);
  }, { env });
  return results;
}

async function measureMap(session) {
  const results = {};
  // Opening: from the click on the sidebar entry to the first frame after
  // the one in which nodes and edges were drawn (that one has been painted).
  await session.execute(`
    const o = (window.__open = {});
    window.addEventListener('click', () => { o.click = performance.now(); }, { capture: true, once: true });
    const poll = (time) => {
      const group = document.querySelector('[data-testid=edge-layer] g');
      if (o.click !== undefined && o.nodes === undefined && document.querySelector('[data-id]')) o.nodes = time;
      if (o.drawn !== undefined) { o.painted = time; return; }
      if (group && group.childElementCount > 0) o.drawn = time;
      requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);`);
  await clickText(session, '🕸İlişki Haritası');
  const open = await waitFor(() => session.execute('return window.__open.painted === undefined ? null : window.__open'), {
    timeoutMs: 60_000,
    what: 'the map drawn',
  });
  const drawn = await session.execute('return [document.querySelectorAll("[data-id]").length, document.querySelectorAll("[data-testid=edge-layer] path[data-source]").length]');
  results.open = { click: open.click, nodes: open.nodes - open.click, drawn: open.drawn - open.click, painted: open.painted - open.click, counts: drawn };

  await gestures(session, '100%, top of the grid', results);
  // Fit frames the whole grid: 25%, its middle, where most edges cross the canvas.
  await session.click(await session.findCss('button[title="Haritayı sığdır"]'));
  await session.execute('return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))');
  await gestures(session, 'after fit (25%, middle)', results);
  return results;
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const quantile = (values, q) => {
  const s = sorted(values);
  return s.length === 0 ? NaN : s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
};
const ms = (value) => `${value.toFixed(1).padStart(6)} ms`;

function frames(result) {
  if (result.deltas.length === 0) return `no frame showed a change (${result.events} events)`;
  const median = quantile(result.deltas, 0.5);
  const p95 = quantile(result.deltas, 0.95);
  return `median ${ms(median)} p95 ${ms(p95)} (${result.deltas.length} frames, ${result.events} events${result.note ?? ''})`;
}

const MODES = {
  chosen: { name: 'compositing as chosen', env: {} },
  off: { name: 'compositing off', env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } },
  on: { name: 'compositing on', env: { WEBKIT_FORCE_COMPOSITING_MODE: '1' } },
};
const modeNames = { both: ['chosen', 'off'], chosen: ['chosen'], off: ['off'], on: ['on'] }[process.env.BENCH_COMPOSITING ?? 'both'];
if (!modeNames) throw new Error('BENCH_COMPOSITING is one of both, chosen, off, on');
const binaries = [
  ...(process.env.QUORVANE_REFERENCE_BIN ? [{ name: 'reference', binary: path.resolve(process.env.QUORVANE_REFERENCE_BIN) }] : []),
  { name: process.env.QUORVANE_REFERENCE_BIN ? 'this build' : 'build', binary: automationBinary() },
];
const runs = [];
for (const { name, binary } of binaries) {
  for (const mode of modeNames) runs.push({ name: `${name}, ${MODES[mode].name}`, binary, results: await run(binary, MODES[mode].env) });
}
const [nodes, edges] = runs[0].results.open.counts;
console.log(`relation map with ${RECORDS} records and ${LINKS} links (${nodes} nodes and ${edges} edges drawn)`);
console.log('goal: view open within 1000 ms; pan, zoom and drag frames at most 33.3 ms (30 frames per second)');
for (const run of runs) console.log(`${run.name}: ${run.binary}`);
const width = 46;
const column = 64;
console.log(`${''.padEnd(width)}${runs.map((run) => run.name.padEnd(column)).join('')}`);
for (const [key, label] of [
  ['nodes', 'open: click to nodes in the DOM'],
  ['drawn', 'open: click to edges drawn'],
  ['painted', 'open: click to first painted frame'],
]) {
  console.log(`${label.padEnd(width)}${runs.map((run) => ms(run.results.open[key]).padEnd(column)).join('')}`);
}
for (const key of Object.keys(runs[0].results)) {
  if (key === 'open') continue;
  console.log(`${key.padEnd(width)}${runs.map((run) => frames(run.results[key]).padEnd(column)).join('')}`);
}
