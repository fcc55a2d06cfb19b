// Starting and stopping the helper processes of a test: Xvfb and WebKitWebDriver.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

import { driverReady } from './webdriver.mjs';

// Every process a test started, so none outlives the test file: a failed hook
// must not leave a display, a driver or the program running.
const started = new Set();

export function track(pid) {
  started.add(pid);
}

export function untrack(pid) {
  started.delete(pid);
}

process.on('exit', () => {
  for (const pid of started) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
});

export function own(child) {
  track(child.pid);
  child.once('exit', () => untrack(child.pid));
}

// Once started, a helper no longer keeps the test file alive: the file may end
// while it still runs (after a failed hook), and the exit hook stops it.
function release(child) {
  child.unref();
  for (const stream of child.stdio) stream?.unref?.();
}

export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// Stops one process we started, by its id, and waits for it.
export async function stop(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}

// Display numbers tried for our X servers: far above those that other servers
// of the machine take (the lowest free one, or counting up from 99), so no
// other server ever claims, resets or cleans up ours.
const DISPLAY_FIRST = 1000;
const DISPLAY_COUNT = 8000;
const DISPLAY_TRIES = 40;

function displayTaken(number) {
  return existsSync(`/tmp/.X${number}-lock`) || existsSync(`/tmp/.X11-unix/X${number}`);
}

// Starts Xvfb on one display number; answers the child once the server
// accepts clients (it then writes the number to fd 3), or null when the number
// was taken meanwhile (the server ends at once).
async function startXvfbOn(number) {
  // -noreset: the server does not reset (and redo its sockets) whenever its
  // last client leaves, between one program and the next.
  const child = spawn(
    'Xvfb',
    [`:${number}`, '-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0', '1920x1080x24'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  own(child);
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  let text = '';
  // An Xvfb that neither answers nor ends is stopped, which ends the stream.
  const timer = setTimeout(() => child.kill('SIGKILL'), 15_000);
  for await (const chunk of child.stdio[3]) {
    text += chunk;
    if (text.includes('\n')) break;
  }
  clearTimeout(timer);
  if (text.trim() === String(number)) return { child, stderr: '' };
  await stop(child);
  return { child: null, stderr };
}

// An X server of our own, on a display number that no other server of the
// machine uses.
export async function startXvfb() {
  const start = DISPLAY_FIRST + Math.floor(Math.random() * DISPLAY_COUNT);
  let lastError = '';
  for (let attempt = 0; attempt < DISPLAY_TRIES; attempt += 1) {
    const number = DISPLAY_FIRST + ((start - DISPLAY_FIRST + attempt) % DISPLAY_COUNT);
    if (displayTaken(number)) continue;
    const { child, stderr } = await startXvfbOn(number);
    if (child) {
      release(child);
      return { display: `:${number}`, stop: () => stop(child) };
    }
    lastError = stderr;
  }
  throw new Error(`Xvfb did not start: ${lastError}`);
}

// WebKitWebDriver on a free port; it starts the program itself, with this
// environment, for every new session.
export async function startDriver(env) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  own(child);
  let log = '';
  child.stdout.on('data', (chunk) => (log += chunk));
  child.stderr.on('data', (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15_000;
  while (!(await driverReady(base))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      await stop(child);
      throw new Error(`WebKitWebDriver did not start: ${log}`);
    }
    await sleep(50);
  }
  release(child);
  return { base, pid: child.pid, log: () => log, stop: () => stop(child) };
}
