// The record editor in the real window: a new record with its type fields and
// tags, "@" completion typed with real keys, relationship rows, and what the
// save leaves on the host.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { invokeInPage } from './lib/page.mjs';
import { chooseOption, clickText, elementWithText, revealAndClick } from './lib/ui.mjs';
import {
  dbQuery,
  entity,
  openCard,
  openTypeGrid,
  panelShows,
  putAndReload,
  register,
  sharedScreenAndStandin,
  signUp,
} from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

// The editor's field under a caption (its label's text).
async function editorField(session, caption) {
  const found = await session.execute(
    `const label = [...document.querySelectorAll('[role=dialog] label')].find((l) => l.textContent === arguments[0]);
     return label ? document.getElementById(label.htmlFor) : null;`,
    caption,
  );
  if (!found) throw new Error(`no field ${caption}`);
  return Object.values(found)[0];
}

// The top bar's new-item button, then the editor once it shows.
async function newRecord(session) {
  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Yeni Öge"'), { what: 'the editor' });
}

async function submitEditor(session, caption) {
  await revealAndClick(session, await elementWithText(session, caption, '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
}

// Types "@" and a query into the body, then clicks the offered record.
async function mention(session, body, query, offered) {
  await session.sendKeys(body, `@${query}`);
  await waitFor(() => session.execute('return document.querySelector("[data-testid=mention-matches]") !== null'), { what: 'the mention list' });
  await session.click(await elementWithText(session, offered, '[data-testid=mention-matches] button'));
}

const cards = (session) =>
  session.execute('return [...document.querySelectorAll("main article")].map((card) => [card.querySelector("h3").textContent, [...card.querySelectorAll("span.rounded-\\\\[10px\\\\]")].map((t) => t.textContent)])');

test('a new faction with tags, then a character that mentions it through "@" and links it', async (t) => {
  const app = await launchForTest(t, shared.screen.display);
  const { session } = app;
  await signUp(session, 'editor@quorvane.test');

  await openTypeGrid(session, 'Fraksiyon');
  await newRecord(session);
  assert.equal(await session.execute('return document.querySelector("[role=dialog] button[aria-pressed=true]").textContent'), 'Fraksiyon');

  await session.sendKeys(await editorField(session, 'İsim'), 'Kızıl Çember');
  await session.sendKeys(await editorField(session, 'Hiyerarşi Notları'), 'Konsey <b>yönetir</b>');
  await session.sendKeys(await editorField(session, 'Etiketler (virgülle ayır)'), ' a, ,b ,a,');
  await submitEditor(session, 'Oluştur');

  assert.deepEqual(await cards(session), [['Kızıl Çember', ['a', 'b', 'a']]]);
  const count = await session.execute(
    'return [...document.querySelectorAll("aside nav button")].find((b) => b.textContent.startsWith("Fraksiyon")).textContent',
  );
  assert.equal(count, 'Fraksiyon1');
  const [faction] = dbQuery(app.profile.database, "SELECT id, type, tags, data FROM entities WHERE name = 'Kızıl Çember'");
  assert.equal(faction.type, 'faction');
  assert.deepEqual(JSON.parse(faction.tags), ['a', 'b', 'a']);
  assert.deepEqual(JSON.parse(faction.data), { leaderIds: [], memberIds: [], rivalFactionIds: [], hierarchyNotes: 'Konsey <b>yönetir</b>' });

  // A character: status, a row for the faction chosen type-first, and a mention typed with real keys.
  await openTypeGrid(session, 'Karakter');
  await newRecord(session);
  await session.sendKeys(await editorField(session, 'İsim'), 'Ayla');
  await chooseOption(session, await editorField(session, 'Durum'), 'Ölü');
  await chooseOption(session, await session.findCss('[role=dialog] [role=combobox][aria-label="İlişkiler"]'), 'Düşman');
  await session.sendKeys(await session.findCss('[role=dialog] input[placeholder="Açıklama (opsiyonel)"]'), 'eski kan');
  await session.sendKeys(await session.findCss('[role=dialog] input[placeholder="Bir kayıt ara..."]'), 'kızıl');
  await session.click(await elementWithText(session, 'Kızıl ÇemberFraksiyon', '[data-testid=relationship-matches] button'));
  assert.equal(
    await session.execute('return document.querySelector("[data-testid=relationship-rows]").textContent'),
    '→Kızıl ÇemberDüşman"eski kan"kaldır',
  );

  const body = await editorField(session, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)');
  await session.sendKeys(body, 'Önce ');
  await mention(session, body, 'kız', 'Kızıl ÇemberFraksiyon');
  await session.sendKeys(body, ' ile savaştı.');
  const bodyText = await session.execute('return document.activeElement.value');
  assert.equal(bodyText, `Önce [[${faction.id}|Kızıl Çember]] ile savaştı.`);
  await submitEditor(session, 'Oluştur');

  const [ayla] = dbQuery(app.profile.database, "SELECT id, body, data FROM entities WHERE name = 'Ayla'");
  assert.equal(ayla.body, bodyText);
  assert.equal(JSON.parse(ayla.data).status, 'dead');
  // The mention and the row name one record: one untyped link, first one wins.
  const links = await invokeInPage(session, 'get_links');
  assert.deepEqual(links.value, [{ sourceId: ayla.id, targetId: faction.id }]);
  await waitFor(async () => {
    const state = await (await fetch(`${shared.standin.url}/__state`)).json();
    return state.tables.entities.length === 2 && state.tables.links.length === 1;
  }, { what: 'the backend rows' });
});

test('a mention becomes a chip and a backlink, and the chip follows a rename', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  await signUp(session, 'atif@quorvane.test');
  await openTypeGrid(session, 'Konum');
  await newRecord(session);
  await session.sendKeys(await editorField(session, 'İsim'), 'Gölge Kule');
  await submitEditor(session, 'Oluştur');

  await openTypeGrid(session, 'Karakter');
  await newRecord(session);
  await session.sendKeys(await editorField(session, 'İsim'), 'Ayla');
  const body = await editorField(session, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)');
  await session.sendKeys(body, 'Yolu ');
  await mention(session, body, 'göl', 'Gölge KuleKonum');
  await session.sendKeys(body, ' kapısına varır.');
  await submitEditor(session, 'Oluştur');

  await openCard(session, 'Ayla');
  assert.ok((await session.execute('return document.querySelector(".detail-panel").innerText')).includes('Yolu @Gölge Kule kapısına varır.'));
  await session.click(await elementWithText(session, '@Gölge Kule', '.detail-panel .link-chip[data-entity-id]'));
  await panelShows(session, 'Gölge Kule');
  await session.click(await elementWithText(session, '→Ayla', '.detail-panel button'));
  await panelShows(session, 'Ayla');

  // Rename the mentioned record through its panel's "✎"; Ayla's chip shows the new name.
  await session.click(await elementWithText(session, '@Gölge Kule', '.detail-panel .link-chip[data-entity-id]'));
  await panelShows(session, 'Gölge Kule');
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  const name = await editorField(session, 'İsim');
  await session.clear(name);
  await session.sendKeys(name, 'Gölge Kalesi');
  await submitEditor(session, 'Güncelle');
  await openTypeGrid(session, 'Karakter');
  await openCard(session, 'Ayla');
  assert.deepEqual(
    await session.execute('return [...document.querySelectorAll(".detail-panel .link-chip[data-entity-id]")].map((chip) => chip.textContent)'),
    ['@Gölge Kalesi'],
  );
});

test('a save without edits leaves links both ways and to another universe exactly as they were on the host', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'kayitsiz@quorvane.test');
  const elsewhere = (await invokeInPage(session, 'create_universe', { name: 'Öteki' })).value.id;
  const R = 'e0e0e0e0-0000-4000-8000-000000000001';
  const X = 'e0e0e0e0-0000-4000-8000-000000000002';
  const U = 'e0e0e0e0-0000-4000-8000-000000000003';
  await putAndReload(
    session,
    [entity(universeId, R, 'Rüzgar'), entity(universeId, X, 'Xan'), entity(elsewhere, U, 'Uzak')],
    [
      [R, [{ targetId: X, relationshipType: 'ally', relationshipLabel: 'dost' }, { targetId: U, relationshipType: 'mentor', relationshipLabel: null }]],
      [X, [{ targetId: R, relationshipType: 'enemy', relationshipLabel: 'eski kan' }]],
      [U, [{ targetId: R, relationshipType: null, relationshipLabel: null }]],
    ],
  );
  const sorted = (links) => [...links].sort((a, b) => `${a.sourceId}${a.targetId}`.localeCompare(`${b.sourceId}${b.targetId}`));
  const before = sorted((await invokeInPage(session, 'get_links')).value);
  assert.equal(before.length, 4);
  // The newest universe opens after the reload; go back to the first one.
  await clickText(session, 'Öteki', 'aside button');
  await clickText(session, 'Benim Evrenim', '[role=menuitem]');

  await openCard(session, 'Rüzgar');
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Kaydı Düzenle"'), { what: 'the editor' });
  assert.deepEqual(
    await session.execute('return [...document.querySelectorAll("[data-testid=relationship-rows] li")].map((row) => row.textContent)'),
    ['→XanMüttefik"dost"kaldır', '←XanDüşman"eski kan"kaldır'],
  );
  await submitEditor(session, 'Güncelle');
  await waitFor(async () => JSON.stringify(sorted((await invokeInPage(session, 'get_links')).value)) === JSON.stringify(before), {
    what: 'the links as they were',
  });
});
