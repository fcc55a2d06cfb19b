// The real window and its page: size, policy, persistent storage, data folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { launchApp, launchForTest, makeProfile, startDisplay } from './lib/app.mjs';
import { query } from './lib/database.mjs';
import { findWindows } from './lib/x11.mjs';

let screen;
before(async () => {
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
});

const withApp = (t) => launchForTest(t, screen.display);

test('the window is titled Quorvane, 1200x800 inside, centred, and stops shrinking at 960x600', { timeout: 120_000 }, async (t) => {
  const { session } = await withApp(t);

  const windows = await findWindows(screen.display, '^Quorvane$');
  assert.equal(windows.length, 1, 'one window named exactly "Quorvane"');
  assert.deepEqual(await session.execute('return [innerWidth, innerHeight]'), [1200, 800]);
  const rect = await session.windowRect();
  assert.deepEqual(rect, { x: (1920 - 1200) / 2, y: (1080 - 800) / 2, width: 1200, height: 800 });

  const icon = execFileSync('xprop', ['-id', windows[0], '_NET_WM_ICON'], {
    env: { ...process.env, DISPLAY: screen.display },
    encoding: 'utf8',
  });
  assert.match(icon, /Icon \(16 x 16\)/, 'the 16x16 window icon is set');

  const shrunk = await session.setWindowRect({ width: 500, height: 300 });
  assert.equal(shrunk.width, 960);
  assert.equal(shrunk.height, 600);
  assert.deepEqual(await session.execute('return [innerWidth, innerHeight]'), [960, 600]);
  const grown = await session.setWindowRect({ width: 1300, height: 900 });
  assert.deepEqual([grown.width, grown.height], [1300, 900], 'no maximum size');
});

test('the page comes from the embedded files under the policy header, and inline scripts do not run', { timeout: 120_000 }, async (t) => {
  const { session } = await withApp(t);

  assert.equal(await session.url(), 'quorvane://localhost/index.html');
  const served = await session.executeAsync(`
    const done = arguments[0];
    (async () => {
      const page = await fetch('/index.html');
      const csp = page.headers.get('Content-Security-Policy');
      const script = document.querySelector('script[type="module"]');
      const bytes = await (await fetch(script.src)).arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      const hash = "'sha256-" + btoa(String.fromCharCode(...digest)) + "'";
      const unknown = await fetch('/no/such/file.js');
      done({ csp, hash, type: page.headers.get('Content-Type'), unknownType: unknown.headers.get('Content-Type'),
             unknownText: (await unknown.text()).slice(0, 15) });
    })().catch((error) => done({ error: String(error) }));
  `);
  assert.equal(served.error, undefined, served.error);
  assert.equal(served.type, 'text/html');
  const scriptSrc = served.csp.split('; ').find((directive) => directive.startsWith('script-src '));
  const sources = scriptSrc.split(' ').slice(1);
  assert.equal(sources[0], "'self'");
  assert.equal(sources.length, 4, `script-src holds 'self' and three hashes: ${scriptSrc}`);
  assert.ok(sources.includes(served.hash), "the main bundle's hash is listed");
  assert.ok(!scriptSrc.includes('unsafe-inline'));
  assert.equal(served.unknownType, 'text/html', 'an unknown path falls back to index.html');
  assert.match(served.unknownText, /^<!doctype html/i);

  const inline = await session.executeAsync(`
    const done = arguments[0];
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(script);
    const image = document.createElement('img');
    image.setAttribute('onerror', 'window.__handlerRan = true;');
    image.src = 'data:,broken';
    document.body.appendChild(image);
    setTimeout(() => done({ ran: window.__inlineRan === true, handler: window.__handlerRan === true, violations }), 300);
  `);
  assert.equal(inline.ran, false, 'the inserted inline script did not run');
  assert.equal(inline.handler, false, 'the inserted event handler did not run');
  assert.ok(inline.violations.some((directive) => directive.startsWith('script-src')), inline.violations.join());
});

test('local storage survives a restart; the data folder holds velmora.db with the five tables', { timeout: 120_000 }, async (t) => {
  const profile = makeProfile();
  let running;
  t.after(async () => {
    try {
      await running?.close();
    } finally {
      await profile.remove();
    }
  });
  const first = await launchApp(screen.display, profile);
  running = first;
  await first.session.execute('localStorage.setItem("quorvane-e2e", "kalıcı ✓")');
  running = undefined;
  await first.close();

  assert.ok(existsSync(profile.database), `${profile.database} exists`);
  const tables = query(profile.database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  assert.deepEqual(
    tables.map((row) => row.name),
    ['entities', 'links', 'pending_sync', 'universes', 'users'],
  );

  const second = await launchApp(screen.display, profile);
  running = second;
  assert.equal(await second.session.execute('return localStorage.getItem("quorvane-e2e")'), 'kalıcı ✓');
});
