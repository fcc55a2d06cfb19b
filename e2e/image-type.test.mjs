// Images whose file names have no extension: the web view gives such a file no
// type, and the gallery's add uploads it when its first bytes are an image,
// with the type they show, under "<uuid>.<whole name>"; other files are refused.
//
// Under WebDriver this web view never shows its file chooser: WebKit answers
// the chooser of a view controlled by automation itself (with the files given
// through WebDriver's file upload, or with none). The first test answers it
// that way; the second runs the shipped program without WebDriver, where the
// gallery's add opens GTK's file chooser, answered with xdotool.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchApp, launchForTest, makeProfile, startProgram, waitFor } from './lib/app.mjs';
import { closePanel, dbQuery, entity, openCard, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor, clickText, mainWindow, waitForText } from './lib/ui.mjs';
import {
  FILE_CHOOSER_ROLE,
  clickInWindow,
  dialogOfWindow,
  findWindowsWithRole,
  focus,
  keys,
  steadyLook,
  type,
  waitForFileChooser,
  waitForLook,
  waitForWindow,
} from './lib/x11.mjs';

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

// Where the user clicks a page element (its centre), and a box around it in
// the viewport: the element's own box and a margin of what lies around it (a
// field's inside alone is one colour), at most LOOK_WIDTH × LOOK_HEIGHT
// around the point.
const LOOK_MARGIN = 6;
const LOOK_WIDTH = 240;
const LOOK_HEIGHT = 60;
const targetOf = (session, selector) =>
  session.execute(
    `const [width, height, margin] = arguments[1];
     const box = document.querySelector(arguments[0]).getBoundingClientRect();
     const x = box.left + box.width / 2;
     const y = box.top + box.height / 2;
     const left = Math.floor(Math.max(box.left - margin, x - width / 2, 0));
     const top = Math.floor(Math.max(box.top - margin, y - height / 2, 0));
     const right = Math.ceil(Math.min(box.right + margin, x + width / 2, window.innerWidth));
     const bottom = Math.ceil(Math.min(box.bottom + margin, y + height / 2, window.innerHeight));
     return { point: [x, y], box: { x: left, y: top, width: right - left, height: bottom - top } };`,
    selector,
    [LOOK_WIDTH, LOOK_HEIGHT, LOOK_MARGIN],
  );

test('in the shipped program, the gallery\'s add opens GTK\'s file chooser; an image chosen there without an extension is uploaded', { timeout: 180_000 }, async (t) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-chooser-'));
  const profile = makeProfile();
  let program;
  t.after(async () => {
    await program?.stop();
    await profile.remove();
    rmSync(folder, { recursive: true, force: true });
  });
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const file = path.join(folder, 'kroki');
  writeFileSync(file, PNG);
  const { display } = shared.screen;
  const account = { email: 'secici@quorvane.test', password: 'pw' }; // register's password

  // The account and the record, and where the screens put what the user
  // clicks and how it looks there just before the click: the same page in a
  // window of the same size on the same screen, so the same places and pixels.
  // WebDriver's clicks leave the X pointer where it was, but the page's own
  // idea of the pointer goes to each click as the real pointer does: the hover
  // left by one click is the same in both programs when the next is awaited.
  const setup = await launchApp(display, profile);
  const places = {};
  const looks = {};
  let owner;
  try {
    const { session } = setup;
    const setupWindow = await mainWindow(setup);
    const remember = async (name, selector) => {
      places[name] = await targetOf(session, selector);
      looks[name] = await steadyLook(display, setupWindow, places[name].box);
    };
    owner = await register(session, account.email);
    await putAndReload(session, [entity(owner.universeId, RECORD, 'Kroki Odası')], []);
    await remember('card', 'main article h3');
    await openCard(session, 'Kroki Odası');
    await remember('add', '.detail-panel [data-testid=add-image]');
    await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
    await waitFor(() => session.execute('return document.querySelector(".detail-panel [data-testid=choose-image]") !== null'), { what: 'the chooser row' });
    await remember('choose', '.detail-panel [data-testid=choose-image]');
    await closePanel(session);
    await clickText(session, 'Çıkış Yap');
    await waitForText(session, 'Giriş Yap');
    // Each field as clicked, then focused, then filled.
    for (const [name, selector] of [['email', 'input[type=email]'], ['password', 'input[name=password]']]) {
      await remember(name, selector);
      const field = await session.findCss(selector);
      await session.click(field);
      await remember(`${name}Focused`, selector);
      await session.sendKeys(field, account[name]);
      await remember(`${name}Filled`, selector);
    }
  } finally {
    await setup.close();
  }

  // The shipped program, driven by the real pointer and keyboard; each click
  // waits until its target shows as it did.
  program = startProgram(display, profile);
  const window = await waitForWindow(display, '^Quorvane$');
  const click = async (name) => {
    await waitForLook(display, window, looks[name], { what: `the ${name} as before its click` });
    await clickInWindow(display, window, ...places[name].point);
  };
  // Keys and clicks sent while the program lags behind can land out of
  // order: typing waits for the field's focus, the next click for the text.
  const fill = async (name) => {
    await click(name);
    await waitForLook(display, window, looks[`${name}Focused`], { what: `the ${name} focused` });
    await sleep(300);
    await type(display, account[name]);
    await waitForLook(display, window, looks[`${name}Filled`], { what: `the ${name} filled` });
  };
  await focus(display, window);
  await fill('email');
  await fill('password');
  await keys(display, 'Return');
  await click('card');
  await click('add');
  await click('choose');

  // GTK's own chooser: the location typed, then opened; Return again while
  // the location's completion pop-up takes it. A chooser shown while the
  // program lags behind can drop keys: then the location is typed again, over
  // what its field holds (Ctrl+L again would close the field).
  const chooser = await waitForFileChooser(display);
  // It belongs to the window: above it, centred over it.
  assert.deepEqual(await dialogOfWindow(display, chooser, window), { owned: true, centred: true });
  const chooserShown = async () => (await findWindowsWithRole(display, FILE_CHOOSER_ROLE)).includes(chooser);
  let rounds = 0;
  await waitFor(
    async () => {
      if (!(await chooserShown())) return true;
      await focus(display, chooser);
      await keys(display, rounds === 0 ? 'ctrl+l' : 'ctrl+a');
      rounds += 1;
      await type(display, file);
      for (let press = 0; press < 3; press += 1) {
        if (!(await chooserShown())) return true;
        await focus(display, chooser);
        await keys(display, 'Return');
        await sleep(700);
      }
      return false;
    },
    { timeoutMs: 30_000, intervalMs: 0, what: 'the chooser to take the file' },
  );

  const stored = await waitFor(async () => Object.entries(await objects())[0], { timeoutMs: 20_000, what: 'the upload' });
  assert.match(stored[0], new RegExp(`^images/${owner.user.id}/${RECORD}/[0-9a-f-]{36}\\.kroki$`));
  assert.deepEqual(stored[1], { contentType: 'image/png', cacheControl: 'max-age=3600', size: PNG.length });
  const paths = await waitFor(
    () => JSON.parse(dbQuery(profile.database, `SELECT image_paths FROM entities WHERE id = '${RECORD}'`)[0].image_paths).at(0),
    { what: 'the address on the host' },
  );
  assert.equal(paths, `${shared.standin.url}/storage/v1/object/public/${stored[0]}`);
});
