// Native windows of the real program, answered from outside: the message box
// behind the page's alert, the save dialog of export_json, and links handed
// to the desktop's default handler.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchForTest, startDisplay, waitFor } from './lib/app.mjs';
import { callOutcome, invokeInPage, startInvokeInPage } from './lib/page.mjs';
import {
  FILE_CHOOSER_ROLE,
  answerSaveDialog,
  cancelDialog,
  dialogOfWindow,
  findWindows,
  findWindowsWithRole,
  focus,
  keys,
  waitForFileChooser,
  windowName,
} from './lib/x11.mjs';

let screen;
before(async () => {
  screen = await startDisplay();
});
after(async () => {
  await screen?.stop();
});

const withApp = (t, prepare) => launchForTest(t, screen.display, { prepare });

test('alert shows a native message box and the page goes on at once', { timeout: 120_000 }, async (t) => {
  const { session } = await withApp(t);
  const [main] = await findWindows(screen.display, '^Quorvane$');

  const afterAlert = await session.execute('alert("Dışa aktarma tamamlandı"); return "went on"');
  assert.equal(afterAlert, 'went on');
  const shown = await waitFor(async () => {
    const windows = await findWindows(screen.display, '^Quorvane$');
    return windows.length === 2 && windows;
  }, { what: 'the message box' });
  const box = shown.find((id) => id !== main);

  // The page and the host answer while the box is open.
  assert.deepEqual(await invokeInPage(session, 'get_session'), { fulfilled: true, value: null, status: 200 });
  // The start-up scripts keep their helpers in a closure.
  assert.deepEqual(await session.execute('return ["send", "fetchFromHost", "watchLinks"].filter((k) => k in window)'), []);
  // alert() converts with the value's own toString, so a missing value throws.
  const thrown = await session.execute('try { alert(); return "no error"; } catch (e) { return e.name; }');
  assert.equal(thrown, 'TypeError');

  await focus(screen.display, box);
  await keys(screen.display, 'Return');
  await waitFor(async () => (await findWindows(screen.display, '^Quorvane$')).length === 1, { what: 'the box to close' });
});

test('export_json writes the exact bytes through the save dialog, replaces, and answers null on cancel', { timeout: 180_000 }, async (t) => {
  const { session, profile } = await withApp(t);
  const target = path.join(profile.root, 'evren.json');
  const content = '{\n  "ad": "Çığ Şölen İğdır ğüşöçı",\n  "not": "🐉 \\"alıntı\\" \\\\ sonu"\n}';

  await startInvokeInPage(session, 'first', 'export_json', { defaultName: 'Aşağı Diyar.json', content });
  const dialog = await waitForFileChooser(screen.display);
  // No title of its own: the platform's default, the application's name.
  assert.equal(await windowName(screen.display, dialog), 'Quorvane');
  // The window is not blocked while the dialog is open.
  assert.deepEqual(await invokeInPage(session, 'get_session'), { fulfilled: true, value: null, status: 200 });
  await answerSaveDialog(screen.display, dialog, target);
  const written = await waitFor(() => callOutcome(session, 'first'), { timeoutMs: 15_000, what: 'the export' });
  assert.deepEqual(written, { fulfilled: true, value: target });
  assert.ok(readFileSync(target).equals(Buffer.from(content, 'utf8')), 'the file holds exactly the UTF-8 bytes');

  writeFileSync(target, 'eski içerik, daha uzun olan eski içerik');
  await startInvokeInPage(session, 'again', 'export_json', { defaultName: '', content: 'yeni' });
  const second = await waitForFileChooser(screen.display);
  await answerSaveDialog(screen.display, second, target, { replace: true });
  assert.deepEqual(await waitFor(() => callOutcome(session, 'again'), { timeoutMs: 15_000 }), {
    fulfilled: true,
    value: target,
  });
  assert.equal(readFileSync(target, 'utf8'), 'yeni');

  const untouched = path.join(profile.root, 'iptal.json');
  await startInvokeInPage(session, 'cancelled', 'export_json', { defaultName: 'iptal.json', content: 'x' });
  const third = await waitForFileChooser(screen.display);
  await cancelDialog(screen.display, third);
  assert.deepEqual(await waitFor(() => callOutcome(session, 'cancelled'), { timeoutMs: 15_000 }), {
    fulfilled: true,
    value: null,
  });
  assert.equal(existsSync(untouched), false);
  assert.equal((await findWindowsWithRole(screen.display, FILE_CHOOSER_ROLE)).length, 0);
});

test('the message box and the save dialog belong to the window, centred over it; the save dialog opens in the documents folder', { timeout: 180_000 }, async (t) => {
  let documents;
  const { session } = await withApp(t, (profile) => {
    documents = path.join(profile.home, 'Belgeler');
    mkdirSync(documents);
    writeFileSync(path.join(profile.config, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Belgeler"\n');
  });
  const [main] = await findWindows(screen.display, '^Quorvane$');

  await session.execute('alert("Dışa aktarıldı.")');
  const box = await waitFor(async () => (await findWindows(screen.display, '^Quorvane$')).find((id) => id !== main), { what: 'the message box' });
  assert.deepEqual(await dialogOfWindow(screen.display, box, main), { owned: true, centred: true });
  await focus(screen.display, box);
  await keys(screen.display, 'Return');
  await waitFor(async () => (await findWindows(screen.display, '^Quorvane$')).length === 1, { what: 'the box to close' });

  await startInvokeInPage(session, 'saved', 'export_json', { defaultName: 'evren.json', content: '{}' });
  const dialog = await waitForFileChooser(screen.display);
  assert.deepEqual(await dialogOfWindow(screen.display, dialog, main), { owned: true, centred: true });
  // A bare name is saved in the folder the dialog opened in.
  await answerSaveDialog(screen.display, dialog, 'belgelerde.json');
  const saved = await waitFor(() => callOutcome(session, 'saved'), { timeoutMs: 15_000, what: 'the export' });
  assert.deepEqual(saved, { fulfilled: true, value: path.join(documents, 'belgelerde.json') });
  assert.equal(readFileSync(path.join(documents, 'belgelerde.json'), 'utf8'), '{}');
});

// The desktop's default handler for https addresses is, in this profile, a
// script that writes down what it was given.
function installOpener(profile) {
  const log = path.join(profile.root, 'opened.txt');
  const script = path.join(profile.root, 'opener.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(path.join(profile.data, 'applications'), { recursive: true });
  writeFileSync(
    path.join(profile.data, 'applications', 'qv-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Opener\nExec=${script} %u\nMimeType=x-scheme-handler/https;\n`,
  );
  writeFileSync(
    path.join(profile.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=qv-test-opener.desktop\n',
  );
  return log;
}

test('a clicked "_blank" link goes to the default handler and the page stays', { timeout: 120_000 }, async (t) => {
  let log;
  const { session } = await withApp(t, (profile) => {
    log = installOpener(profile);
  });
  await session.execute(`
    const link = document.createElement('a');
    link.id = 'out';
    link.href = 'https://example.com/yol?q=1';
    link.target = '_blank';
    link.innerHTML = '<span id="inside">dış bağlantı</span>';
    document.body.prepend(link);
    const plain = document.createElement('a');
    plain.id = 'same-tab';
    plain.href = 'https://example.org/';
    document.body.prepend(plain);
  `);
  await session.execute('document.getElementById("inside").click()');
  await waitFor(() => existsSync(log), { what: 'the opener to run' });
  assert.equal(readFileSync(log, 'utf8'), 'https://example.com/yol?q=1\n');

  // A link without "_blank" is not handed over, and the page cannot leave.
  await session.execute('document.getElementById("same-tab").click()');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await session.url(), 'quorvane://localhost/index.html');
  assert.equal(readFileSync(log, 'utf8'), 'https://example.com/yol?q=1\n');

  // No second window, whatever the page asks for.
  const opened = await session.execute(
    'return [window.open("https://example.net/"), window.open("/index.html"), window.open("")].map((w) => w === null)',
  );
  assert.deepEqual(opened, [true, true, true]);
  assert.equal((await findWindows(screen.display, '^Quorvane$')).length, 1);

  // Addresses outside the shell rule are refused before anything opens.
  const refused = await invokeInPage(session, 'plugin:shell|open', { path: 'file:///etc/passwd' });
  assert.equal(refused.fulfilled, false);
  assert.equal(refused.reasonType, 'string');
  const blocked = await invokeInPage(session, 'plugin:shell|execute', { program: 'sh' });
  assert.equal(blocked.reason, 'Command plugin:shell|execute not allowed by ACL');
});
