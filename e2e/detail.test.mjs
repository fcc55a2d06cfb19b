// The detail panel in the real window: its blocks, chips that select, a
// hostile record shown as typed, the delete with its confirmation, and the
// image gallery's full-window viewer and upload.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchForTest, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseFileFor, clickAt, clickText, elementWithText, waitForText } from './lib/ui.mjs';
import { closePanel, entity, openCard, panelShows, putAndReload, register, sharedScreenAndStandin, statusLine } from './lib/workspace.mjs';

const AYLA = 'a1a1a1a1-0000-4000-8000-000000000001';
const BILGE = 'b2b2b2b2-0000-4000-8000-000000000002';
const HOSTILE = 'c3c3c3c3-0000-4000-8000-000000000003';
const GALLERY = 'd4d4d4d4-0000-4000-8000-000000000004';
const HOSTILE_TEXT = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script> &amp; <b>kalın</b>';

const shared = sharedScreenAndStandin();

const panelText = (session) => session.execute('return document.querySelector(".detail-panel").textContent');
const inPanel = (session, selector, text) => elementWithText(session, text, `.detail-panel ${selector}`);

test('the panel shows a record\'s blocks, selects through its chips, shows markup as text, deletes with confirmation and hands over to the editor', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'panel@quorvane.test');
  await putAndReload(
    session,
    [
      entity(universeId, AYLA, 'Ayla', {
        data: { status: 'dead', aliases: ['Kor'] },
        tags: ['kuzey', 'sürgün'],
        body: `Eski dostu [[${BILGE}|Bilge]] ile\n\n   kuzeye gitti.`,
      }),
      entity(universeId, BILGE, 'Bilge'),
      entity(universeId, HOSTILE, HOSTILE_TEXT, { body: `${HOSTILE_TEXT} [[${AYLA}|<i>eski</i>]]`, tags: ['<u>etiket</u>'] }),
    ],
    [
      [AYLA, [{ targetId: BILGE, relationshipType: 'ally', relationshipLabel: 'eski dost' }]],
      [BILGE, [{ targetId: AYLA, relationshipType: null, relationshipLabel: null }]],
    ],
  );

  await openCard(session, 'Ayla');
  const ayla = await panelText(session);
  for (const part of ['Karakter · #a1a1a', 'nam-ı diğer "Kor"', 'Durum● Ölü', 'İlişkilerMüttefik@Bilge— eski dostbağlı@Bilge', 'Etiketlerkuzeysürgün', 'Görseller (0)']) {
    assert.ok(ayla.includes(part), `${JSON.stringify(part)} in ${JSON.stringify(ayla)}`);
  }
  // White space in the body flows as single spaces.
  assert.ok((await session.execute('return document.querySelector(".detail-panel").innerText')).includes('Eski dostu @Bilge ile kuzeye gitti.'));

  // A body chip, through the page-wide listener; then a backlink back.
  await session.click(await session.findCss(`.detail-panel [data-entity-id="${BILGE}"]`));
  await panelShows(session, 'Bilge');
  assert.ok((await panelText(session)).includes('Bu sayfaya atıfta bulunan diğer notlar (1)→Ayla'));
  await session.click(await inPanel(session, 'button', '→Ayla'));
  await panelShows(session, 'Ayla');
  await closePanel(session);

  // The hostile record: the exact characters on its card and in the panel, no element made from them.
  await openCard(session, HOSTILE_TEXT);
  const shown = await session.execute(
    `const root = document.getElementById('root');
     return {
       card: [...root.querySelectorAll('main article h3')].map((h) => h.textContent),
       name: document.querySelector('.detail-panel h2').textContent,
       panel: document.querySelector('.detail-panel').textContent,
       made: root.querySelectorAll('script, img, b, i, u').length,
       pwned: window.__pwned ?? null,
     };`,
  );
  assert.ok(shown.card.includes(HOSTILE_TEXT));
  assert.equal(shown.name, HOSTILE_TEXT);
  assert.ok(shown.panel.includes(`${HOSTILE_TEXT} @Ayla`), shown.panel);
  assert.ok(shown.panel.includes('<u>etiket</u>'));
  assert.equal(shown.made, 0);
  assert.equal(shown.pwned, null);
  await closePanel(session);

  // Delete Bilge: the confirmation first, then the record and both its links are gone from the host.
  await openCard(session, 'Bilge');
  await session.click(await inPanel(session, 'button', '✕'));
  await waitForText(session, 'Bu kaydı kalıcı olarak silmek istediğinize emin misiniz?');
  await session.click(await inPanel(session, 'button', 'Sil'));
  await waitFor(() => session.execute('return document.querySelector(".detail-panel") === null'), { what: 'the panel closed' });
  await waitFor(async () => (await invokeInPage(session, 'get_entities', { universeId })).value.every((row) => row.id !== BILGE), {
    what: 'the record gone from the host',
  });
  const links = (await invokeInPage(session, 'get_links')).value;
  assert.deepEqual(links.filter((link) => link.sourceId === BILGE || link.targetId === BILGE), []);
  assert.deepEqual(
    await session.execute('return [...document.querySelectorAll("main article h3")].map((h) => h.textContent).sort()'),
    [HOSTILE_TEXT, 'Ayla'].sort(),
  );
  // The backend took the delete: it has left the journal.
  assert.deepEqual(await session.execute('return JSON.parse(localStorage.getItem("sync_queue"))'), []);
  assert.equal(await statusLine(session), 'Senkronize edildi ✓');

  // "✎" closes the panel and opens the editor on the shown record.
  await openCard(session, 'Ayla');
  await session.click(await inPanel(session, 'button', '✎'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Kaydı Düzenle"'), { what: 'the editor' });
  assert.equal(await session.execute('return document.querySelector("[role=dialog] input[type=text]").value'), 'Ayla');
  assert.equal(await session.execute('return document.querySelector(".detail-panel")'), null);
});

// Three pictures that tell themselves apart by colour.
const svg = (fill) =>
  `data:image/svg+xml;base64,${Buffer.from(`<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><rect width="300" height="200" fill="${fill}"/></svg>`).toString('base64')}`;
const PICTURES = [svg('#b8653f'), svg('#4a7c7c'), svg('#6b4f8a')];
// A one-pixel PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

test('the gallery viewer covers the whole window and wraps; an upload reaches the bucket and the record', async (t) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-images-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  await fetch(`${shared.standin.url}/__reset`, { method: 'POST' });
  const { session } = await launchForTest(t, shared.screen.display);
  const { user, universeId } = await register(session, 'galeri@quorvane.test');
  const record = entity(universeId, GALLERY, 'Harita Odası', { imagePaths: PICTURES });
  await putAndReload(session, [record], []);
  await openCard(session, 'Harita Odası');
  assert.ok((await panelText(session)).includes('Görseller (3)'));

  const viewerImage = () => session.execute('return document.querySelector("[data-testid=image-viewer] img")?.getAttribute("src") ?? null');
  const thumbnails = await session.execute('return [...document.querySelectorAll(".detail-panel .grid img")]');
  await session.click(Object.values(thumbnails[1])[0]);
  await waitFor(async () => (await viewerImage()) === PICTURES[1], { what: 'the viewer on the second image' });

  // The overlay, not the panel or the page, is what lies under every corner of the window.
  const corners = await session.execute(
    `const w = window.innerWidth, h = window.innerHeight;
     return [[1, 1], [w - 2, 1], [1, h - 2], [w - 2, h - 2], [w / 2, 3]].map(([x, y]) =>
       document.elementFromPoint(x, y)?.getAttribute('data-testid') ?? null);`,
  );
  assert.deepEqual(corners, Array(5).fill('image-viewer'));

  const step = async (symbol, expected) => {
    await clickText(session, symbol, '[data-testid=image-viewer] button');
    await waitFor(async () => (await viewerImage()) === expected, { what: `${symbol} to ${PICTURES.indexOf(expected)}` });
  };
  await step('›', PICTURES[2]);
  await step('›', PICTURES[0]);
  await step('‹', PICTURES[2]);
  await session.click(await session.findCss('[data-testid=image-viewer] img'));
  await sleep(200);
  assert.equal(await viewerImage(), PICTURES[2]);
  await clickAt(session, 5, 400);
  await waitFor(async () => (await viewerImage()) === null, { what: 'the viewer closed' });

  // Upload through the file chooser row.
  await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
  const file = path.join(folder, 'kroki.png');
  writeFileSync(file, PNG);
  await chooseFileFor(session, '.detail-panel input[type=file]', file);
  await waitFor(async () => (await panelText(session)).includes('Görseller (4)'), { what: 'the fourth image in the gallery' });
  await waitFor(() => session.execute('return document.querySelector(".detail-panel input[type=file]") === null'), { what: 'the row closed' });

  const { objects } = await (await fetch(`${shared.standin.url}/__state`)).json();
  const keys = Object.keys(objects);
  assert.equal(keys.length, 1);
  assert.match(keys[0], new RegExp(`^images/${user.id}/${GALLERY}/[0-9a-f-]{36}\\.png$`));
  assert.deepEqual(objects[keys[0]], { contentType: 'image/png', cacheControl: 'max-age=3600', size: PNG.length });
  const address = `${shared.standin.url}/storage/v1/object/public/${keys[0]}`;
  const stored = await waitFor(
    async () => (await invokeInPage(session, 'get_entities', { universeId })).value.find((row) => row.id === GALLERY && row.imagePaths.length === 4),
    { what: 'the grown list on the host' },
  );
  assert.deepEqual(stored.imagePaths, [...PICTURES, address]);
  assert.equal(stored.updatedAt, record.updatedAt);
  assert.equal((await fetch(address)).status, 200);
});
