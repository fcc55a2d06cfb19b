// Start-up benchmark: the median time from the program's process start to the
// page's first contentful paint, over several runs, each with a fresh profile.
// Usage: QUORVANE_AUTOMATION_BIN=<quorvane-automation> node first_paint.mjs [runs]
import { chmodSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { automationBinary, launchApp, makeProfile, startDisplay, waitFor } from '../../../e2e/lib/app.mjs';

const runs = Number(process.argv[2] ?? 7);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The driver starts the program; a wrapper notes the wall-clock time and then
// becomes the program (exec keeps the process), so the note is the start.
const scratch = makeProfile('quorvane-bench-');
const startFile = path.join(scratch.root, 'started-ns');
const wrapper = path.join(scratch.root, 'timed-start.sh');
writeFileSync(wrapper, `#!/bin/sh\ndate +%s%N > '${startFile}'\nexec '${automationBinary()}' "$@"\n`);
chmodSync(wrapper, 0o755);
process.env.QUORVANE_AUTOMATION_BIN = wrapper;

const screen = await startDisplay();
const times = [];
try {
  for (let run = 0; run < runs; run += 1) {
    const profile = makeProfile('quorvane-bench-');
    const app = await launchApp(screen.display, profile, { waitForPage: false });
    try {
      const paintedAt = await waitFor(
        () =>
          app.session.execute(`
            const paint = performance.getEntriesByName('first-contentful-paint')[0];
            return paint ? performance.timeOrigin + paint.startTime : null;`),
        { what: 'the first paint' },
      );
      const startedAt = Number(BigInt(readFileSync(startFile, 'utf8').trim()) / 1000n) / 1000;
      times.push(paintedAt - startedAt);
    } finally {
      await app.close();
      await profile.remove();
    }
  }
} finally {
  await screen.stop();
  await scratch.remove();
}

console.log(`start to first paint, ${runs} runs (ms): ${times.map((t) => t.toFixed(0)).join(' ')}`);
console.log(`median start to first paint: ${median(times).toFixed(0)} ms`);
