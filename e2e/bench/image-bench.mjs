// Benchmark of a very large picture in the real window: a record whose image
// is a 20,000 × 20,000 PNG (about 1.2 MB) opened in the detail panel, then in
// the viewer. Prints the longest gap between two frames of the page while the
// panel opens and its thumbnail appears, and while the viewer shows the
// picture (something small changes over it every frame, as under a moving
// pointer); asserts nothing.
//
//   flock /tmp/quorvane-e2e.lock env QUORVANE_AUTOMATION_BIN=<build>/quorvane-automation node e2e/bench/image-bench.mjs
//
// QUORVANE_REFERENCE_BIN=<other build>/quorvane-automation measures that build
// too, in the same run (first), and prints both side by side.
//
// The test build admits pictures from data: addresses (as every build does)
// and from HTTPS; the picture is a data: address, so no server is involved.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createDeflate } from 'node:zlib';

import { automationBinary, waitFor } from '../lib/app.mjs';
import { invokeInPage } from '../lib/page.mjs';
import { entity } from '../lib/workspace.mjs';
import { withSignedInApp } from './signed-in-app.mjs';

const SIDE = Number(process.env.BENCH_IMAGE_SIDE ?? 20_000);
const WATCH_MS = Number(process.env.BENCH_WATCH_MS ?? 2_000);
const RECORD = 'b1b1b1b1-0000-4000-8000-0000000000b1';

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit += 1) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An RGB picture in ten bands of colour; rows of one colour deflate to almost nothing.
async function bandedPng(side) {
  const deflate = createDeflate({ level: 9 });
  const parts = [];
  deflate.on('data', (part) => parts.push(part));
  const ended = new Promise((resolve) => deflate.on('end', resolve));
  const bands = [[184, 101, 63], [74, 124, 124], [156, 122, 46], [44, 74, 71], [143, 45, 45]];
  for (let y = 0; y < side; y += 1) {
    const [r, g, b] = bands[Math.floor((y * 10) / side) % bands.length];
    const row = Buffer.alloc(1 + side * 3);
    for (let x = 0; x < side; x += 1) row.set([r, g, b], 1 + x * 3);
    if (!deflate.write(row)) await new Promise((resolve) => deflate.once('drain', resolve));
  }
  deflate.end();
  await ended;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', Buffer.concat(parts)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Made once and kept: deflating 1.2 GB of rows takes a while.
async function pictureFile() {
  const folder = path.join(os.tmpdir(), 'quorvane-bench-pictures');
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `banded-${SIDE}.png`);
  if (!existsSync(file)) writeFileSync(file, await bandedPng(SIDE));
  return file;
}

// Runs inside the page before the click: every frame's start is noted from
// here on; a one-pixel speck over the middle of the window moves every frame,
// so each frame repaints what lies under it. Answers once the first frame is noted.
const WATCH_START = `
const done = arguments[arguments.length - 1];
const speck = document.createElement('div');
speck.style.cssText = 'position:fixed;top:50%;left:50%;width:1px;height:1px;background:#fff;opacity:0.02;z-index:100;pointer-events:none';
document.body.append(speck);
const watch = { speck, frames: [], watching: true };
window.__frameWatch = watch;
const tick = (now) => {
  watch.frames.push(now);
  speck.style.left = watch.frames.length % 2 ? '50%' : 'calc(50% + 1px)';
  if (watch.watching) requestAnimationFrame(tick);
};
requestAnimationFrame((now) => {
  watch.frames.push(now);
  watch.start = performance.now();
  requestAnimationFrame(tick);
  done(true);
});`;

// Runs inside the page after the click: waits until the picture is shown, then
// watches watchMs more and answers the gaps between the frames noted.
const WATCH_END = `
const [where, watchMs, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
(async () => {
  const watch = window.__frameWatch;
  // Shown: a shrunk copy in the page, or the image element itself, loaded and not hidden.
  const shown = () => {
    if (document.querySelector(where + ' [data-testid=shrunk-picture]')) return true;
    const image = document.querySelector(where + ' img');
    if (!image || !image.complete || image.naturalWidth === 0) return false;
    const style = getComputedStyle(image);
    return style.display !== 'none' && style.opacity === '1';
  };
  while (!shown() && performance.now() - watch.start < 60000) await new Promise((resolve) => setTimeout(resolve, 5));
  const readyAfter = performance.now() - watch.start;
  await new Promise((resolve) => setTimeout(resolve, watchMs));
  watch.watching = false;
  watch.speck.remove();
  const { frames } = watch;
  // A frame still missing when the watch ends counts up to its end.
  const gaps = [...frames.slice(1), performance.now()].map((time, i) => time - frames[i]);
  const sorted = [...gaps].sort((a, b) => a - b);
  done({
    readyAfter: Math.round(readyAfter),
    longestGap: Math.round(sorted.at(-1) ?? 0),
    medianGap: Math.round(sorted[Math.floor(sorted.length / 2)] ?? 0),
    frames: frames.length,
    spanMs: Math.round(performance.now() - frames[0]),
  });
})();`;

// Frames watched from just before a user's click on `target` until the picture
// has been shown in `where` for WATCH_MS.
async function watchClick(session, target, where) {
  await session.executeAsync(WATCH_START);
  await session.click(await session.findCss(target));
  return session.executeAsync(WATCH_END, where, WATCH_MS);
}

async function measureBuild(binary, dataUrl) {
  process.env.QUORVANE_AUTOMATION_BIN = binary;
  return withSignedInApp(180_000, async ({ session }) => {
    const universeId = await waitFor(async () => (await invokeInPage(session, 'get_universes')).value?.[0]?.id, { what: 'the universe' });
    const record = entity(universeId, RECORD, 'Büyük Harita', { imagePaths: [dataUrl] });
    const put = await invokeInPage(session, 'upsert_entity', { entity: record });
    if (!put.fulfilled) throw new Error(`upsert_entity: ${JSON.stringify(put)}`);
    await session.command('POST', '/refresh', {});
    await waitFor(() => session.execute('return document.querySelectorAll("main article").length === 1'), { what: 'the card' });
    await session.setTimeouts({ script: 180_000 });
    const panel = await watchClick(session, 'main article', '.detail-panel .grid');
    const viewer = await watchClick(session, '.detail-panel .grid button', '[data-testid=image-viewer]');
    return { panel, viewer };
  });
}

const picture = await pictureFile();
const bytes = readFileSync(picture);
const dataUrl = `data:image/png;base64,${bytes.toString('base64')}`;
const builds = [
  ...(process.env.QUORVANE_REFERENCE_BIN ? [{ name: 'reference', binary: path.resolve(process.env.QUORVANE_REFERENCE_BIN) }] : []),
  { name: process.env.QUORVANE_REFERENCE_BIN ? 'this build' : 'build', binary: automationBinary() },
];
const runs = [];
for (const build of builds) runs.push({ ...build, ...(await measureBuild(build.binary, dataUrl)) });

console.log(`a ${SIDE} × ${SIDE} PNG of ${(bytes.length / 1e6).toFixed(2)} MB as a record's picture; frames watched from the click until ${WATCH_MS} ms after the picture is shown`);
for (const run of runs) {
  console.log(`${run.name}: ${run.binary}`);
  for (const [what, label] of [['panel', 'panel opens, thumbnail'], ['viewer', 'viewer shows the picture']]) {
    const r = run[what];
    console.log(
      `  ${label}: picture shown after ${r.readyAfter} ms; longest frame gap ${r.longestGap} ms, median ${r.medianGap} ms (${r.frames} frames in ${r.spanMs} ms)`,
    );
  }
}
