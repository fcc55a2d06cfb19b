// Starting and stopping the helper processes of a test: Xvfb and WebKitWebDriver.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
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

// An X server of our own; Xvfb picks a free display number and writes it to fd 3.
export async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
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
  const number = text.trim();
  if (!/^\d+$/.test(number)) {
    await stop(child);
    throw new Error(`Xvfb did not start: ${stderr}`);
  }
  release(child);
  return { display: `:${number}`, stop: () => stop(child) };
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
