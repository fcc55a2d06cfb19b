// Images whose file names have no extension: the web view gives such a file no
// type, and the gallery's add uploads it when its first bytes are an image,
// with the type they show, under "<uuid>.<whole name>"; other files are refused.
//
// Under WebDriver this web view never shows its file chooser: WebKit answers
// the chooser of a view controlled by automation itself (with the files given
// through WebDriver's file upload, or with none), so the gallery's chooser is
// answered that way here, through the real file field of the real window.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchForTest, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor } from './lib/ui.mjs';
import { entity, openCard, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const RECORD = 'e4e4e4e4-0000-4000-8000-00000000000e';
// A one-pixel PNG, and the start of an AVIF file as libvips writes it.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const AVIF = Buffer.concat([
  Buffer.from('0000001c667479706176696600000000617669666d6966316d696166', 'hex'),
  Buffer.alloc(64),
]);

const panelText = (session) => session.execute('return document.querySelector(".detail-panel").textContent');
const objects = async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).objects;

test('the gallery uploads an image named without an extension by what its bytes are, and refuses other files', { timeout: 120_000 }, async (t) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-untyped-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const { session } = await launchForTest(t, shared.screen.display);
  const { user, universeId } = await register(session, 'uzanti@quorvane.test');
  await putAndReload(session, [entity(universeId, RECORD, 'Kroki Odası')], []);
  await openCard(session, 'Kroki Odası');

  const upload = async (name, bytes) => {
    const file = path.join(folder, name);
    writeFileSync(file, bytes);
    await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
    // The type the web view gives the chosen file.
    await session.execute(`
      window.__chosenTypes = [];
      document.querySelector('.detail-panel input[type=file]').addEventListener('change', (event) => window.__chosenTypes.push(event.target.files[0].type));`);
    await chooseFileFor(session, '.detail-panel input[type=file]', file);
    await waitFor(() => session.execute('return document.querySelector(".detail-panel input[type=file]") === null'), { what: 'the row closed' });
    return session.execute('return window.__chosenTypes');
  };

  assert.deepEqual(await upload('kroki', PNG), ['']);
  await waitFor(async () => (await panelText(session)).includes('Görseller (1)'), { what: 'the PNG in the gallery' });
  assert.deepEqual(await upload('portre', AVIF), ['']);
  await waitFor(async () => (await panelText(session)).includes('Görseller (2)'), { what: 'the AVIF in the gallery' });

  const stored = await objects();
  const keys = Object.keys(stored);
  const uuid = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';
  const png = keys.find((key) => key.endsWith('.kroki'));
  const avif = keys.find((key) => key.endsWith('.portre'));
  assert.match(png, new RegExp(`^images/${user.id}/${RECORD}/${uuid}\\.kroki$`));
  assert.match(avif, new RegExp(`^images/${user.id}/${RECORD}/${uuid}\\.portre$`));
  assert.deepEqual(stored[png], { contentType: 'image/png', cacheControl: 'max-age=3600', size: PNG.length });
  assert.deepEqual(stored[avif], { contentType: 'image/avif', cacheControl: 'max-age=3600', size: AVIF.length });
  const served = await fetch(`${shared.standin.url}/storage/v1/object/public/${png}`);
  assert.equal(served.headers.get('content-type'), 'image/png');
  const host = await waitFor(
    async () => (await invokeInPage(session, 'get_entities', { universeId })).value.find((row) => row.imagePaths.length === 2),
    { what: 'both addresses on the host' },
  );
  assert.deepEqual(host.imagePaths, [png, avif].map((key) => `${shared.standin.url}/storage/v1/object/public/${key}`));

  // A text file without an extension, and one whose name says text, are refused.
  assert.deepEqual(await upload('notlar', 'Bu bir resim değil.\n'), ['']);
  assert.deepEqual(await upload('resim.txt', PNG), ['text/plain']);
  await sleep(500);
  assert.ok((await panelText(session)).includes('Görseller (2)'));
  assert.equal(Object.keys(await objects()).length, 2);
});
