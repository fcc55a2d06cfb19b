// A record that was not deleted is written whatever the view shows by the
// time its save or upload ends: an import's records, another universe.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { launchForTest, testFolder, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor, clickText, elementWithText, revealAndClick } from './lib/ui.mjs';
import {
  ONE_PIXEL_PNG,
  closePanel,
  dbQuery,
  entity,
  holdStandin,
  openCard,
  panelShows,
  put,
  putAndReload,
  register,
  releaseStandin,
  sharedScreenAndStandin,
  universeTitle,
  waitForHeld,
} from './lib/workspace.mjs';

const AYLA = 'a1a1a1a1-0000-4000-8000-0000000000c1';
const YENI = 'b2b2b2b2-0000-4000-8000-0000000000c2';

const shared = sharedScreenAndStandin();


const cards = (session) => session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent)');
const hostRecord = (app, id) => dbQuery(app.profile.database, `SELECT name, universe_id, image_paths FROM entities WHERE id = '${id}'`)[0] ?? null;

test('an edit of the panel\'s record is stored after an import of a file without it', async (t) => {
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const folder = testFolder(t, 'quorvane-unshown-');
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  const { universeId } = await register(session, 'panel-import@quorvane.test');
  await putAndReload(session, [entity(universeId, AYLA, 'Ayla')], []);

  // With Ayla's panel open, the sidebar's import takes a file of another record.
  await openCard(session, 'Ayla');
  const file = path.join(folder, 'yeni.json');
  writeFileSync(file, JSON.stringify({ entities: [entity(universeId, YENI, 'Yeni')], links: [] }));
  await chooseFileFor(session, 'aside input[type=file]', file);
  await waitFor(async () => JSON.stringify(await cards(session)) === '["Yeni"]', { what: 'the imported record shown' });
  await panelShows(session, 'Ayla');

  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] input[type=text]")?.value === "Ayla"'), { what: 'the editor on Ayla' });
  const name = await session.findCss('[role=dialog] input[type=text]');
  await session.clear(name);
  await session.sendKeys(name, 'Ayla Kaya');
  await revealAndClick(session, await elementWithText(session, 'Güncelle', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });

  await waitFor(() => hostRecord(app, AYLA)?.name === 'Ayla Kaya', { what: 'the edit on the host' });
  assert.equal(hostRecord(app, AYLA).universe_id, universeId);
  await waitFor(
    async () => (await (await fetch(`${shared.standin.url}/__state`)).json()).tables.entities.some((row) => row.id === AYLA && row.name === 'Ayla Kaya'),
    { what: 'the edit on the backend' },
  );
});

test('an upload that ends after a universe switch is attached to its record on the host', async (t) => {
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const folder = testFolder(t, 'quorvane-unshown-');
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  const { universeId: home } = await register(session, 'upload-switch@quorvane.test');
  await invokeInPage(session, 'create_universe', { name: 'Öteki' });
  await put(session, entity(home, AYLA, 'Ayla', { imagePaths: ['https://example.test/old.png'] }));
  await session.command('POST', '/refresh', {});
  // The newest universe opens after the reload; go back to the first one.
  await waitFor(async () => (await universeTitle(session)) === 'Öteki', { what: 'the newest universe' });
  await clickText(session, 'Öteki', 'aside button');
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');

  // The upload waits in the bucket while the user closes the panel and switches universe.
  await holdStandin(shared.standin, { method: 'POST', path: '/storage/v1/object/images' });
  await openCard(session, 'Ayla');
  await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
  const file = path.join(folder, 'kroki.png');
  writeFileSync(file, ONE_PIXEL_PNG);
  await chooseFileFor(session, '.detail-panel input[type=file]', file);
  await waitForHeld(shared.standin);
  await closePanel(session);
  await clickText(session, 'Benim Evrenim', 'aside button');
  await clickText(session, 'Öteki', '[role=menuitem]');
  await waitFor(async () => (await universeTitle(session)) === 'Öteki', { what: 'the other universe' });
  await releaseStandin(shared.standin);

  const { objects } = await waitFor(
    async () => {
      const state = await (await fetch(`${shared.standin.url}/__state`)).json();
      return Object.keys(state.objects).length === 1 && state;
    },
    { what: 'the image in the bucket' },
  );
  const address = `${shared.standin.url}/storage/v1/object/public/${Object.keys(objects)[0]}`;
  await waitFor(() => JSON.parse(hostRecord(app, AYLA)?.image_paths ?? '[]').length === 2, { what: 'the image attached on the host' });
  assert.deepEqual(JSON.parse(hostRecord(app, AYLA).image_paths), ['https://example.test/old.png', address]);

  // Back in its universe, the record shows it.
  await clickText(session, 'Öteki', 'aside button');
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');
  await openCard(session, 'Ayla');
  await waitFor(() => session.execute('return document.querySelector(".detail-panel").textContent.includes("Görseller (2)")'), { what: 'two images in the panel' });
});
