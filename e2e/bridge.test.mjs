// The command channel from the real page: answers, refusals as strings, what
// reaches the database, and calls that the channel must refuse.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchForTest, startDisplay, waitFor } from './lib/app.mjs';
import { query } from './lib/database.mjs';
import { invokeInPage } from './lib/page.mjs';
import { waitForSignInCard } from './lib/workspace.mjs';

let screen;
before(async () => {
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
});

const withApp = (t) => launchForTest(t, screen.display);

const sql = (text) => text.replaceAll("'", "''");

test('register, get_session and refusals from the real page; the database holds what the page wrote', { timeout: 120_000 }, async (t) => {
  const { session, profile } = await withApp(t);
  const email = 'yazar+ç@example.com';
  // Registered behind the page's back: once its own start-up has settled, or
  // it would see the session and make its default universe.
  await waitForSignInCard(session);

  const registered = await invokeInPage(session, 'register', { email, password: 'gizli-parola-1' });
  assert.equal(registered.fulfilled, true, JSON.stringify(registered));
  assert.deepEqual(Object.keys(registered.value), ['id', 'email']);
  assert.equal(registered.value.email, email);

  const current = await invokeInPage(session, 'get_session');
  assert.deepEqual(current, { fulfilled: true, value: registered.value, status: 200 });

  const universe = await invokeInPage(session, 'create_universe', { name: 'Aşağı Diyar' });
  assert.equal(universe.fulfilled, true, JSON.stringify(universe));

  const refusals = [
    ['login', {}, 'invalid args `email` for command `login`: command login missing required key email'],
    ['login', { email: 5 }, 'invalid args `email` for command `login`: invalid type: integer `5`, expected a string'],
    ['get_sessions', {}, 'Command get_sessions not found'],
    ['Login', {}, 'Command Login not found'],
    ['register', { email, password: 'x' }, 'Bu e-posta adresi zaten kayıtlı'],
    ['plugin:dialog|confirm', { message: 'x' }, 'Command plugin:dialog|confirm not allowed by ACL'],
    ['plugin:window|close', {}, 'Command plugin:window|close not allowed by ACL'],
    ['plugin:fs|write_text_file', {}, 'Command plugin:fs|write_text_file not found'],
  ];
  for (const [command, args, text] of refusals) {
    const outcome = await invokeInPage(session, command, args);
    assert.equal(outcome.fulfilled, false, command);
    assert.equal(outcome.reasonType, 'string', `${command} rejects with a string`);
    assert.equal(outcome.reason, text);
  }

  const name = await invokeInPage(session, 'plugin:app|name');
  assert.deepEqual([name.fulfilled, name.value], [true, 'Quorvane']);
  const title = await invokeInPage(session, 'plugin:window|title');
  assert.deepEqual([title.fulfilled, title.value], [true, 'Quorvane']);

  // The session lives in memory only; the account and universe are on disk.
  const users = query(profile.database, `SELECT id, email, password_hash FROM users`);
  assert.equal(users.length, 1);
  assert.equal(users[0].id, registered.value.id);
  assert.equal(users[0].email, email);
  assert.match(users[0].password_hash, /^\$2b\$12\$/);
  const universes = query(profile.database, `SELECT id, name, user_id FROM universes`);
  assert.deepEqual(universes, [{ id: universe.value.id, name: 'Aşağı Diyar', user_id: registered.value.id }]);
});

test('a bytes payload reaches the dispatcher as bytes and is refused by name', { timeout: 120_000 }, async (t) => {
  const { session } = await withApp(t);
  const outcome = await session.executeAsync(`
    const done = arguments[0];
    fetch('quorvane://localhost/ipc/login', {
      method: 'POST',
      headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/octet-stream' },
      body: new Uint8Array([1, 2, 3]),
    }).then(async (response) => done({ status: response.status, text: await response.text() }));
  `);
  assert.equal(outcome.status, 400);
  assert.equal(
    JSON.parse(outcome.text),
    'invalid args `email` for command `login`: command login expected a value for key email but the IPC call used a bytes payload',
  );
});

test('calls without the channel header, by GET, or from a foreign origin do nothing', { timeout: 120_000 }, async (t) => {
  const { session, profile } = await withApp(t);

  const plain = await session.executeAsync(`
    const done = arguments[0];
    const body = JSON.stringify({ email: 'form@example.com', password: 'parola-123' });
    Promise.all([
      fetch('quorvane://localhost/ipc/register', { method: 'POST', body }),
      fetch('quorvane://localhost/ipc/get_session', { headers: { 'X-Quorvane-IPC': '1' } }),
    ]).then(async (answers) => done(await Promise.all(answers.map(async (a) => [a.status, await a.text()]))));
  `);
  assert.deepEqual(plain, [
    [403, JSON.stringify('Command register not allowed by ACL')],
    [403, JSON.stringify('Command get_session not allowed by ACL')],
  ]);

  // A sandboxed frame has an opaque origin: its calls carry "Origin: null".
  // The same frame allowed its own origin is the control that the call is made.
  const registerFrom = async (id, sandbox, email) => {
    await session.execute(
      `const [id, sandbox] = arguments;
       const frame = document.createElement('iframe');
       frame.id = id;
       frame.setAttribute('sandbox', sandbox);
       frame.src = '/icons.svg';
       document.body.appendChild(frame);`,
      id,
      sandbox,
    );
    const frame = await waitFor(() => session.findCss('#' + id).catch(() => null));
    await session.switchToFrame(frame);
    try {
      return await session.executeAsync(
        `const [email, done] = arguments;
         fetch('quorvane://localhost/ipc/register', {
           method: 'POST',
           headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
           body: JSON.stringify({ email, password: 'parola-123' }),
         }).then((response) => done({ origin: self.origin, status: response.status }),
                 (error) => done({ origin: self.origin, error: String(error) }));`,
        email,
      );
    } finally {
      await session.switchToFrame(null);
    }
  };
  const foreign = await registerFrom('foreign', 'allow-scripts', 'foreign@example.com');
  assert.equal(foreign.origin, 'null');
  assert.ok(foreign.error || foreign.status === 403, JSON.stringify(foreign));
  const own = await registerFrom('own', 'allow-scripts allow-same-origin', 'own@example.com');
  assert.deepEqual(own, { origin: 'quorvane://localhost', status: 200 });

  assert.deepEqual(query(profile.database, 'SELECT email FROM users'), [{ email: 'own@example.com' }]);
});

test('a record of 1 MiB passes; an oversize call is refused and the next one answers', { timeout: 120_000 }, async (t) => {
  const { session, profile } = await withApp(t);
  await waitForSignInCard(session);
  const user = await invokeInPage(session, 'register', { email: 'boyut@example.com', password: 'parola-123' });
  assert.equal(user.fulfilled, true, JSON.stringify(user));
  const universe = await invokeInPage(session, 'create_universe', { name: 'Boyut' });

  // A record with a text of 1 MiB passes; arguments above the limit are refused
  // before they are read whole, and the channel goes on answering.
  const long = {
    id: 'long', universeId: universe.value.id, userId: '', type: 'character', name: 'Uzun', data: {},
    body: 'ş'.repeat(1 << 19), tags: [], imagePaths: [],
    createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z',
  };
  assert.equal((await invokeInPage(session, 'upsert_entity', { entity: long })).fulfilled, true);
  assert.equal(query(profile.database, "SELECT length(body) AS n FROM entities WHERE id = 'long'")[0].n, 1 << 19);
  const oversize = await session.executeAsync(`
    const done = arguments[0];
    fetch('quorvane://localhost/ipc/create_universe', {
      method: 'POST',
      headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: 'y'.repeat(17 << 20) }),
    }).then(async (response) => done({ status: response.status, text: await response.text() }));
  `);
  assert.equal(oversize.status, 400);
  assert.equal(JSON.parse(oversize.text), 'the arguments of create_universe exceed the limit of 16 MiB');
  assert.deepEqual(await invokeInPage(session, 'get_session'), { fulfilled: true, value: user.value, status: 200 });
  assert.deepEqual(query(profile.database, 'SELECT name FROM universes'), [{ name: 'Boyut' }]);
});

test('a list of writes above 16 MiB passes the channel and is kept whole or not at all', { timeout: 180_000 }, async (t) => {
  const { session, profile } = await withApp(t);
  await waitForSignInCard(session);
  const user = await invokeInPage(session, 'register', { email: 'liste@example.com', password: 'parola-123' });
  assert.equal(user.fulfilled, true, JSON.stringify(user));
  const universe = await invokeInPage(session, 'create_universe', { name: 'Liste' });

  // Eighteen records of 1 MiB each and a link, built in the page: one call
  // larger than a single command may carry.
  const send = (universeId, lastUniverseId) => session.executeAsync(`
    const [universeId, lastUniverseId, done] = arguments;
    const record = (n, universe) => ({
      id: 'big-' + n, universeId: universe, userId: '', type: 'lore', name: 'Büyük ' + n, data: {},
      body: 'ş'.repeat(1 << 19), tags: [], imagePaths: [],
      createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z',
    });
    const writes = [];
    for (let n = 0; n < 17; n++) writes.push({ command: 'upsert_entity', entity: record(n, universeId) });
    writes.push({ command: 'set_links', sourceId: 'big-0',
                  targets: [{ targetId: 'big-1', relationshipType: 'ally', relationshipLabel: null }] });
    writes.push({ command: 'upsert_entity', entity: record(17, lastUniverseId) });
    const body = JSON.stringify({ writes });
    fetch('quorvane://localhost/ipc/apply_writes', {
      method: 'POST',
      headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
      body,
    }).then(async (response) => done({ status: response.status, text: await response.text(), bytes: new Blob([body]).size }));
  `, universeId, lastUniverseId);

  // The last record aims at a universe the user does not have: nothing stays.
  const refused = await send(universe.value.id, 'no-such-universe');
  assert.ok(refused.bytes > 17 << 20, String(refused.bytes));
  assert.deepEqual([refused.status, JSON.parse(refused.text)], [400, 'Bu kayıt için yetkiniz yok']);
  assert.deepEqual(query(profile.database, 'SELECT count(*) AS n FROM entities'), [{ n: 0 }]);

  const kept = await send(universe.value.id, universe.value.id);
  assert.deepEqual([kept.status, kept.text], [200, 'null']);
  assert.deepEqual(query(profile.database, 'SELECT count(*) AS n, min(length(body)) AS size FROM entities'), [
    { n: 18, size: 1 << 19 },
  ]);
  assert.deepEqual(query(profile.database, 'SELECT source_id, target_id FROM links'), [
    { source_id: 'big-0', target_id: 'big-1' },
  ]);
});

test('a form posted to the command path neither runs the command nor leaves the page', { timeout: 120_000 }, async (t) => {
  const { session, profile } = await withApp(t);
  await session.execute(`
    const form = document.createElement('form');
    form.method = 'post';
    form.target = '_self';
    form.action = 'quorvane://localhost/ipc/register';
    form.enctype = 'text/plain';
    const field = document.createElement('input');
    field.name = '{"email":"form@example.com","password":"parola-123","x":"';
    field.value = '"}';
    const submit = document.createElement('button');
    submit.id = 'post-form';
    submit.textContent = 'Gönder';
    form.append(field, submit);
    document.body.prepend(form);
    window.__qvStillHere = true;
  `);
  await session.click(await session.findCss('#post-form'));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(await session.url(), 'quorvane://localhost/index.html');
  assert.equal(await session.execute('return window.__qvStillHere === true'), true, 'the page was not replaced');
  assert.deepEqual(query(profile.database, 'SELECT email FROM users'), []);
});
