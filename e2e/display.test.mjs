// What the window shows, in the real window with real clicks and keys: no
// browser menu on a right-click, drop-downs drawn in the page's colours in the
// dark theme, names that cannot reorder the text around them, long names kept
// inside the detail panel, a sidebar that keeps its width, and pictures that
// cannot be loaded.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickAt, clickText, elementWithText, pressKeys, KEY } from './lib/ui.mjs';
import { clickScreen, keys, popupWindows } from './lib/x11.mjs';
import { dbQuery, entity, openCard, openTypeGrid, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const ARROW_DOWN = '\uE015';
const END = '\uE010';

const AYLA = 'a1a1a1a1-0000-4000-8000-000000000001';
const TWISTED = 'b2b2b2b2-0000-4000-8000-000000000002';
const LONG = 'c3c3c3c3-0000-4000-8000-000000000003';
const CIRCLE = 'd4d4d4d4-0000-4000-8000-000000000004';
// A name that starts a right-to-left override and never ends it.
const TWISTED_NAME = '\u202Eevil name';
const LONG_NAME = 'Pneumonoultramicroscopicsilicovolcanoconiosis'.repeat(2);

const shared = sharedScreenAndStandin();

// The centre of the first element matching the selector, on the screen: without
// a window manager the page's corner is the window's corner.
async function screenPoint(session, selector, { x: dx = 0.5, y: dy = 0.5 } = {}) {
  const box = await session.execute(
    'const box = document.querySelector(arguments[0]).getBoundingClientRect(); return { left: box.left, top: box.top, width: box.width, height: box.height };',
    selector,
  );
  const window = await session.windowRect();
  return { x: window.x + box.left + box.width * dx, y: window.y + box.top + box.height * dy };
}

test('a right-click shows no browser menu; in a text field it offers the editing actions alone', async (t) => {
  const { session, display } = await launchForTest(t, shared.screen.display);
  await register(session, 'menu@quorvane.test');
  const searchField = 'input[placeholder="Kayıt ara... (⌘K)"]';
  await session.sendKeys(await session.findCss(searchField), 'abc');
  const field = await screenPoint(session, searchField, { x: 0.9 });
  const rightClick = (point) => clickScreen(display, point.x, point.y, 3);
  const menuShown = () => waitFor(async () => (await popupWindows(display)).length === 1, { what: 'the menu' });
  const fieldState = () => session.execute(`const field = document.querySelector(arguments[0]); return [field.value, field.selectionStart, field.selectionEnd];`, searchField);

  // The menu of a text field opens (so a menu, were there one, would be seen) and Escape closes it.
  await rightClick(field);
  await menuShown();
  await keys(display, 'Escape');
  await waitFor(async () => (await popupWindows(display)).length === 0, { what: 'the menu closed' });

  // Anywhere else nothing opens: the sidebar's empty room, a type row, the universe title, the main area, the status line.
  const elsewhere = [
    await screenPoint(session, '[data-testid=sidebar-scroll]', { y: 0.95 }),
    await screenPoint(session, 'aside nav button'),
    await screenPoint(session, 'aside button.font-fraunces'),
    await screenPoint(session, 'main'),
    await screenPoint(session, '[data-testid=sync-status]'),
  ];
  for (const point of elsewhere) {
    await rightClick(point);
    await sleep(600);
    assert.deepEqual(await popupWindows(display), [], `a menu at ${point.x},${point.y}`);
  }
  // Nothing reloaded the page: the typing is still there.
  assert.equal((await fieldState())[0], 'abc');

  // The field's own actions in their order: cut, copy, paste, delete | select all, and nothing after.
  await rightClick(field);
  await menuShown();
  await keys(display, 'Up');
  await keys(display, 'Return');
  await waitFor(async () => JSON.stringify(await fieldState()) === '["abc",0,3]', { what: 'all selected by the last entry' });
  await rightClick(field);
  await menuShown();
  await keys(display, 'Down');
  await keys(display, 'Return');
  await waitFor(async () => (await fieldState())[0] === '', { what: 'cut by the first entry' });
  await rightClick(field);
  await menuShown();
  await keys(display, 'Down', 'Down', 'Down');
  await keys(display, 'Return');
  await waitFor(async () => (await fieldState())[0] === 'abc', { what: 'pasted by the third entry' });
});

// The open list of a drop-down and how it looks.
const openListLook = (session) =>
  session.execute(`
    const control = document.activeElement;
    const list = document.getElementById(control.getAttribute('aria-controls'));
    const active = document.getElementById(control.getAttribute('aria-activedescendant'));
    const box = list.getBoundingClientRect();
    const style = (element) => getComputedStyle(element);
    return {
      role: control.getAttribute('role'),
      list: [style(list).backgroundColor, style(list).color, style(list).borderTopColor],
      active: style(active).backgroundColor,
      control: [style(control).outlineStyle, style(control).borderTopColor],
      inWindow: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
    };`);

// The dark theme's values of the page's colours.
const DARK = { card: 'rgb(36, 36, 40)', paper: 'rgb(28, 28, 32)', ink: 'rgb(228, 226, 222)', hairline: 'rgb(58, 58, 64)', thread: 'rgb(212, 90, 74)' };

test('drop-downs open lists in the page\'s colours in the dark theme and choose with clicks and keys', async (t) => {
  const { session, display, profile } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'secim@quorvane.test');
  await putAndReload(session, [entity(universeId, TWISTED, 'Bora'), entity(universeId, CIRCLE, 'Kızıl Çember', { type: 'faction', tags: ['liman', 'kuzey'] })], []);
  await clickText(session, 'Karanlık Tema', 'aside button');
  await waitFor(() => session.execute('return document.documentElement.classList.contains("dark")'), { what: 'the dark theme' });

  await openTypeGrid(session, 'Karakter');
  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") !== null'), { what: 'the editor' });
  await session.sendKeys(await session.findCss('[role=dialog] input[type=text]'), 'Ayla');

  // The status: a click opens the list, drawn by the page in the dark colours, no system menu.
  const status = Object.values(
    await session.execute('return document.getElementById([...document.querySelectorAll("[role=dialog] label")].find((l) => l.textContent === "Durum").htmlFor)'),
  )[0];
  assert.equal(await session.execute('return arguments[0].textContent', { [W3C_ELEMENT]: status }), 'Hayatta');
  await session.click(status);
  assert.deepEqual(await openListLook(session), {
    role: 'combobox',
    list: [DARK.card, DARK.ink, DARK.hairline],
    active: DARK.paper,
    control: ['none', DARK.thread],
    inWindow: true,
  });
  assert.deepEqual(await popupWindows(display), []);
  await session.click(await elementWithText(session, 'Ölü', '[role=listbox] [role=option]'));
  const statusText = () => session.execute('return arguments[0].textContent', { [W3C_ELEMENT]: status });
  assert.equal(await statusText(), 'Ölü');

  // Keys, with the focus on the control: Space opens, the arrow moves, Enter chooses; a typed
  // letter jumps to an option and Escape leaves the value as it was.
  await pressKeys(session, ' ');
  await pressKeys(session, ARROW_DOWN);
  await pressKeys(session, KEY.enter);
  assert.equal(await statusText(), 'Bilinmiyor');
  await pressKeys(session, 'h');
  assert.equal(await session.execute('return document.getElementById(document.activeElement.getAttribute("aria-activedescendant")).textContent'), 'Hayatta');
  await pressKeys(session, KEY.escape);
  assert.equal(await statusText(), 'Bilinmiyor');
  assert.equal(await session.execute('return document.querySelector("[role=listbox]")'), null);

  // The relationship type, by type-ahead and Enter; then the row's target.
  const relation = await session.findCss('[role=dialog] [role=combobox][aria-label="İlişkiler"]');
  await session.click(relation);
  assert.equal((await openListLook(session)).inWindow, true);
  await pressKeys(session, 'd');
  await pressKeys(session, KEY.enter);
  assert.equal(await session.execute('return arguments[0].textContent', { [W3C_ELEMENT]: relation }), 'Düşman');
  await session.sendKeys(await session.findCss('[role=dialog] input[placeholder="Bir kayıt ara..."]'), 'kız');
  await session.click(await elementWithText(session, 'Kızıl ÇemberFraksiyon', '[data-testid=relationship-matches] button'));
  await session.click(await elementWithText(session, 'Oluştur', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
  const [saved] = dbQuery(profile.database, "SELECT id, data FROM entities WHERE name = 'Ayla'");
  assert.equal(JSON.parse(saved.data).status, 'unknown');
  const [link] = dbQuery(profile.database, `SELECT relationship_type FROM links WHERE source_id = '${saved.id}'`);
  assert.equal(link.relationship_type, 'enemy');

  // The map's tag chooser: End and Enter choose the last tag, which filters the nodes.
  await clickText(session, '🕸İlişki Haritası', 'aside button');
  const tags = await waitFor(() => session.execute('return document.querySelector("[role=combobox]")'), { what: 'the tag chooser' });
  await session.click(Object.values(tags)[0]);
  assert.deepEqual(await session.execute('return [...document.querySelectorAll("[role=option]")].map((o) => o.textContent)'), ['Tüm etiketler', 'kuzey', 'liman']);
  assert.equal((await openListLook(session)).list[0], DARK.card);
  await pressKeys(session, END);
  await pressKeys(session, KEY.enter);
  await waitFor(() => session.execute('return document.querySelectorAll("[data-testid=map-layer] [data-id]").length === 1'), { what: 'the tagged record alone' });
  assert.equal(await session.execute('return document.querySelector("[role=combobox]").textContent'), 'liman');
});

test('names cannot reorder the text around them, long names stay inside the detail panel, and the sidebar keeps its width', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'isimler@quorvane.test');
  await putAndReload(
    session,
    [
      entity(universeId, AYLA, 'Ayla', { body: `Önce [[${TWISTED}|x]] sonra geldi.` }),
      entity(universeId, TWISTED, TWISTED_NAME),
      entity(universeId, LONG, LONG_NAME, { type: 'location' }),
    ],
    [
      [AYLA, [
        { targetId: LONG, relationshipType: 'ally', relationshipLabel: 'eski dostlar' },
        { targetId: TWISTED, relationshipType: 'enemy', relationshipLabel: null },
      ]],
      [LONG, [{ targetId: AYLA, relationshipType: 'mentor', relationshipLabel: 'öğretmen' }]],
    ],
  );

  // The sidebar's title keeps its width when the connections list opens.
  const titleWidth = () => session.execute('return document.querySelector("aside button.font-fraunces").getBoundingClientRect().width');
  const closedWidth = await titleWidth();
  await clickText(session, '🔗Bağlantılar (3)', 'aside button');
  await waitFor(() => session.execute('return document.querySelector("[data-testid=connections-list]") !== null'), { what: 'the list' });
  assert.equal(await titleWidth(), closedWidth);
  // Every source name takes its 60 px, so the arrows line up; no name runs past its box.
  const rows = await session.execute(`
    return [...document.querySelectorAll('[data-testid=connections-list] [data-testid=connection-source]')].map((source) => {
      const target = source.parentElement.querySelector('[data-testid=connection-target]');
      return [source.getBoundingClientRect().width, Math.round(source.nextElementSibling.getBoundingClientRect().left),
        source.scrollWidth > source.clientWidth || target.getBoundingClientRect().right <= source.parentElement.getBoundingClientRect().right];
    });`);
  assert.equal(rows.length, 3);
  assert.deepEqual(new Set(rows.map(([width]) => width)), new Set([60]));
  assert.equal(new Set(rows.map(([, arrow]) => arrow)).size, 1, JSON.stringify(rows));
  assert.ok(rows.every(([, , inside]) => inside));

  await openCard(session, 'Ayla');
  const layout = await session.execute(`
    const panel = document.querySelector('.detail-panel');
    const chip = panel.querySelector('.link-chip[data-entity-id]');
    const after = document.createRange();
    after.selectNodeContents(chip.nextSibling);
    const lines = [...panel.querySelectorAll('[data-testid=relationship-line]')].map((line) => {
      const badge = line.firstElementChild.getBoundingClientRect();
      const name = [...line.querySelector('[role=button]').getClientRects()];
      const label = line.querySelector('[role=button] + span')?.getClientRects()[0];
      const last = name[name.length - 1];
      return {
        chipOnBadgeLine: Math.abs(name[0].top - badge.top) < 6 && name[0].left > badge.right,
        wraps: name.length > 1,
        // The label follows the name on the name's last line (their bottoms meet at the baseline), or,
        // with no room left there, starts the next line of the same column.
        labelFollows:
          !label ||
          (label.left >= last.right && Math.abs(label.bottom - last.bottom) <= 2) ||
          (label.left >= name[0].left && label.left <= name[0].left + 9 && label.top >= last.bottom - 1),
      };
    });
    const panelBox = panel.getBoundingClientRect();
    const outside = [...panel.querySelectorAll('*')].filter((element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && (box.right > panelBox.right + 0.5 || box.left < panelBox.left - 0.5);
    }).length;
    return {
      textAfterChip: after.getClientRects()[0].left >= chip.getBoundingClientRect().right - 0.5,
      lines,
      sideways: panel.scrollWidth > panel.clientWidth,
      outside,
    };`);
  assert.deepEqual(layout, {
    textAfterChip: true,
    lines: [
      { chipOnBadgeLine: true, wraps: true, labelFollows: true },
      { chipOnBadgeLine: true, wraps: false, labelFollows: true },
      { chipOnBadgeLine: true, wraps: true, labelFollows: true },
    ],
    sideways: false,
    outside: 0,
  });

  // The long record's own panel: its name wraps in the header.
  await session.click(await elementWithText(session, `@${LONG_NAME}`, '.detail-panel [role=button]'));
  await waitFor(() => session.execute('return document.querySelector(".detail-panel h2")?.textContent === arguments[0]', LONG_NAME), { what: 'the long record' });
  assert.deepEqual(
    await session.execute('const panel = document.querySelector(".detail-panel"), name = panel.querySelector("h2"); return [panel.scrollWidth > panel.clientWidth, name.getClientRects().length > 0 && name.getBoundingClientRect().height > 60];'),
    [false, true],
  );
});

test('a picture that cannot be loaded shows a quiet placeholder; the file chooser row shows a button in the page\'s style', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'resim@quorvane.test');
  const gone = `${shared.standin.url}/storage/v1/object/public/images/gone/missing.png`;
  await putAndReload(session, [entity(universeId, AYLA, 'Ayla', { imagePaths: [gone] })], []);
  await openCard(session, 'Ayla');

  const look = (selector) =>
    session.execute(
      `const element = document.querySelector(arguments[0]);
       if (!element) return null;
       const box = element.getBoundingClientRect(), style = getComputedStyle(element);
       const img = element.parentElement.querySelector('img');
       return { shown: box.width > 20 && box.height > 20, background: style.backgroundColor, icon: style.color, img: img && getComputedStyle(img).display };`,
      selector,
    );
  const LIGHT = { paper: 'rgb(233, 226, 208)', card: 'rgb(246, 241, 228)', inkSoft: 'rgb(90, 86, 76)' };
  await waitFor(() => look('.detail-panel .grid [data-testid=image-placeholder]'), { what: 'the placeholder in the tile' });
  const tile = await look('.detail-panel .grid [data-testid=image-placeholder]');
  assert.deepEqual(tile, { shown: true, background: 'rgba(0, 0, 0, 0)', icon: LIGHT.inkSoft, img: 'none' });
  assert.equal(await session.execute('return getComputedStyle(document.querySelector(".detail-panel .grid button")).backgroundColor'), LIGHT.paper);

  await session.click(await session.findCss('.detail-panel .grid button'));
  await waitFor(() => look('[data-testid=image-viewer] [data-testid=image-placeholder]'), { what: 'the placeholder in the viewer' });
  assert.deepEqual(await look('[data-testid=image-viewer] [data-testid=image-placeholder]'), { shown: true, background: LIGHT.card, icon: LIGHT.inkSoft, img: 'none' });
  await clickAt(session, 5, 400);
  await waitFor(() => session.execute('return document.querySelector("[data-testid=image-viewer]") === null'), { what: 'the viewer closed' });

  // The row of the file chooser: the page's button, in the page's language; the engine's field is hidden.
  await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
  const row = await waitFor(
    () =>
      session.execute(`
        const button = document.querySelector('.detail-panel [data-testid=choose-image]');
        const field = document.querySelector('.detail-panel input[type=file]');
        return button && { text: button.textContent, background: getComputedStyle(button).backgroundColor, focused: document.activeElement === button, field: getComputedStyle(field).display };`),
    { what: 'the chooser row' },
  );
  assert.deepEqual(row, { text: 'Görsel Seç', background: LIGHT.paper, focused: true, field: 'none' });
});
