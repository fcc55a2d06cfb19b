// The program's own start and end, without a driver: status 0 when the user
// closes the window, status 101 with a report when start-up cannot go on.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { automationBinary, makeProfile, profileEnv, startDisplay } from './lib/app.mjs';
import { track, untrack } from './lib/processes.mjs';
import { closeWindow, waitForWindow } from './lib/x11.mjs';

let screen;
before(async () => {
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
});

// Runs the program directly; answers its exit status and standard error.
async function runProgram(t, env, whileRunning) {
  const profile = makeProfile();
  t.after(() => profile.remove());
  const child = spawn(automationBinary(), [], { env: env(profile), stdio: ['ignore', 'ignore', 'pipe'] });
  track(child.pid);
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  // Bounded, so a program that never ends fails the test instead of holding it.
  const exited = once(child, 'exit', { signal: AbortSignal.timeout(45_000) });
  exited.catch(() => {}); // awaited below; not a stray rejection while whileRunning fails
  try {
    if (whileRunning) await whileRunning(profile);
    const [status] = await exited;
    return { status, stderr };
  } finally {
    child.kill('SIGKILL');
    untrack(child.pid);
  }
}

test('closing the window ends the program with status 0', { timeout: 60_000 }, async (t) => {
  const { status } = await runProgram(
    t,
    (profile) => profileEnv(screen.display, profile),
    async () => {
      const window = await waitForWindow(screen.display, '^Quorvane$');
      await closeWindow(screen.display, window);
    },
  );
  assert.equal(status, 0);
});

test('without a display the program ends with status 101 and says why', { timeout: 60_000 }, async (t) => {
  const { status, stderr } = await runProgram(t, (profile) => {
    const env = profileEnv('', profile);
    delete env.DISPLAY;
    return env;
  });
  assert.equal(status, 101);
  assert.match(stderr, /panicked at .*\n.*no display could be opened/);
});

test('a data file that is not a database ends start-up with status 101 and the report', { timeout: 60_000 }, async (t) => {
  const { status, stderr } = await runProgram(t, (profile) => {
    mkdirSync(profile.dataFolder, { recursive: true });
    writeFileSync(profile.database, 'bu bir veritabanı değil, yalnızca metin '.repeat(100));
    return profileEnv(screen.display, profile);
  });
  assert.equal(status, 101);
  assert.match(stderr, /Veritabanı başlatılamadı: "file is not a database"/);
});
