// Running the real program under test: an isolated profile, a display, a
// driver and one WebDriver session on the program's own window.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { own, startDriver, startXvfb, stop, track, untrack } from './processes.mjs';
import { newSession } from './webdriver.mjs';

export function automationBinary() {
  const binary = process.env.QUORVANE_AUTOMATION_BIN;
  if (!binary) throw new Error('QUORVANE_AUTOMATION_BIN must name the quorvane-automation program');
  return path.resolve(binary);
}

// A folder of files for one test, removed when the test ends.
export function testFolder(t, prefix) {
  const folder = mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Folders that stand in for the user's home; nothing outside them is touched.
export function makeProfile(prefix = 'quorvane-e2e-') {
  const root = mkdtempSync(path.join(os.tmpdir(), prefix));
  const profile = {
    root,
    home: path.join(root, 'home'),
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    config: path.join(root, 'config'),
    runtime: path.join(root, 'runtime'),
  };
  for (const dir of [profile.home, profile.data, profile.cache, profile.config, profile.runtime]) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  }
  profile.dataFolder = path.join(profile.data, 'com.quorvane.desktop');
  profile.database = path.join(profile.dataFolder, 'velmora.db');
  // The web view's helper processes may still write their caches for a moment
  // after the program ended; cleaning up is not part of any check.
  profile.remove = async () => {
    for (let attempt = 0; attempt < 50; attempt += 1) {
      try {
        rmSync(root, { recursive: true, force: true });
        return;
      } catch {
        await sleep(100);
      }
    }
    process.emitWarning(`could not remove ${root}`);
  };
  return profile;
}

export function profileEnv(display, profile, extra = {}) {
  return {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: display,
    HOME: profile.home,
    XDG_DATA_HOME: profile.data,
    XDG_CACHE_HOME: profile.cache,
    XDG_CONFIG_HOME: profile.config,
    XDG_RUNTIME_DIR: profile.runtime,
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

function childPids(parent) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === parent) children.push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  return children;
}

// A zombie (ended, not yet reaped) counts as gone.
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

// One display for a test file.
export async function startDisplay() {
  return startXvfb();
}

// Starts the program through the driver and waits until its page has loaded.
export async function launchApp(display, profile, { env = {}, waitForPage = true } = {}) {
  const driver = await startDriver(profileEnv(display, profile, env));
  let session;
  try {
    session = await newSession(driver.base, {
      'webkitgtk:browserOptions': { binary: automationBinary(), args: [] },
    });
  } catch (error) {
    await driver.stop();
    throw new Error(`${error.message}\n${driver.log()}`);
  }
  const appPid = childPids(driver.pid).find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === automationBinary();
    } catch {
      return false;
    }
  });
  if (appPid) track(appPid);
  // Ends the program when it has not ended by itself within the time.
  const endProgram = async (timeoutMs) => {
    if (!appPid) return;
    const deadline = Date.now() + timeoutMs;
    while (alive(appPid) && Date.now() < deadline) await sleep(50);
    if (alive(appPid)) process.kill(appPid, 'SIGKILL');
    untrack(appPid);
  };
  const app = {
    session,
    driver,
    pid: appPid,
    display,
    profile,
    // Ends the session (the window closes, the program exits) and the driver;
    // the program is ended even when the session could not be.
    async close() {
      try {
        await session.delete();
      } finally {
        await driver.stop();
        await endProgram(10_000);
      }
    },
  };
  if (waitForPage) {
    try {
      await waitFor(() => session.execute('return document.readyState === "complete"'), { what: 'the page to load' });
    } catch (error) {
      await app.close().catch(() => {});
      throw error;
    }
  }
  return app;
}

// A started program for one test: when the test ends, the program is closed
// and the profile removed, also when the start itself failed.
export async function launchForTest(t, display, { profile = makeProfile(), prepare } = {}) {
  let app;
  t.after(async () => {
    try {
      await app?.close();
    } finally {
      await profile.remove();
    }
  });
  prepare?.(profile);
  app = await launchApp(display, profile);
  return app;
}

export async function waitFor(check, { timeoutMs = 10_000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
    await sleep(intervalMs);
  }
}

// The shipped program (no automation) beside the test build, started with the
// profile's folders on the display: for what only the real program shows, such
// as the web view's own file chooser. Answers { pid, stop }.
export function startProgram(display, profile) {
  const binary = path.join(path.dirname(automationBinary()), 'quorvane');
  const child = spawn(binary, [], { env: profileEnv(display, profile), stdio: 'ignore' });
  own(child);
  return { pid: child.pid, stop: () => stop(child) };
}
