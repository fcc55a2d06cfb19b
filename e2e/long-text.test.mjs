// Long text stays inside its box: a 10,000-character name without a blank
// keeps its card (and its grid row) card-sized, cut with an ellipsis, while
// the detail panel shows it whole; no placeholder of the editor or the
// workspace is cut, in either language, at 960×600. The gallery's file button
// names its own act in both languages.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickText } from './lib/ui.mjs';
import { closePanel, entity, openCard, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const LONG = 'c0c0c0c0-0000-4000-8000-000000000001';
const SHORT = 'c0c0c0c0-0000-4000-8000-000000000002';
const LONG_NAME = 'Ş'.repeat(10_000);

// Every field with a placeholder in the page: whether its whole placeholder
// fits the field's text box (measured in the field's own font).
const PLACEHOLDERS = `
  const canvas = document.createElement('canvas').getContext('2d');
  return [...document.querySelectorAll('input[placeholder]')].filter((field) => field.offsetParent !== null).map((field) => {
    const style = getComputedStyle(field);
    canvas.font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
    const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return [field.placeholder, canvas.measureText(field.placeholder).width <= room + 0.5];
  });`;

async function setLanguage(session, lang) {
  await session.execute('localStorage.setItem("quorvane-lang", arguments[0])', lang);
  await session.command('POST', '/refresh', {});
  await waitFor(() => session.execute('return document.querySelectorAll("main article").length === 2'), { what: 'the cards' });
}

test('a 10,000-character name keeps its card and its row card-sized; the panel shows it whole', { timeout: 120_000 }, async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'uzun@quorvane.test');
  await putAndReload(session, [entity(universeId, SHORT, 'Ayla'), entity(universeId, LONG, LONG_NAME, { tags: ['T'.repeat(400)] })], []);

  const cards = await session.execute(`
    return [...document.querySelectorAll('main article')].map((card) => {
      const name = card.querySelector('h3');
      const tag = card.querySelector('span.truncate');
      return {
        height: card.getBoundingClientRect().height,
        row: card.closest('[data-row]').getBoundingClientRect().height,
        lines: Math.round(name.getBoundingClientRect().height / parseFloat(getComputedStyle(name).lineHeight)),
        cut: name.scrollHeight > name.clientHeight && getComputedStyle(name).webkitLineClamp === '3',
        tagInside: tag === null || tag.getBoundingClientRect().right <= card.getBoundingClientRect().right,
      };
    });`);
  const [short, long] = cards;
  assert.equal(long.lines, 3, 'the name shows three lines');
  assert.ok(long.cut, 'the rest of the name is cut with an ellipsis');
  assert.ok(long.tagInside, 'a long tag ends inside the card');
  assert.ok(long.height < short.height + 120, `the card stays card-sized (${long.height} px beside ${short.height} px)`);
  assert.ok(long.row < 300, `the grid row stays card-sized (${long.row} px)`);

  // The panel shows the whole name, inside the panel's width.
  await session.click(await session.findCss('main [data-row] > :nth-child(2) article h3'));
  await waitFor(() => session.execute('return document.querySelector(".detail-panel.open h2")?.textContent.length === 10000'), { what: 'the panel on the long name' });
  const panel = await session.execute(`
    const panel = document.querySelector('.detail-panel');
    const name = panel.querySelector('h2');
    return { inside: name.getBoundingClientRect().right <= panel.getBoundingClientRect().right, sideways: panel.scrollWidth > panel.clientWidth };`);
  assert.deepEqual(panel, { inside: true, sideways: false });
});

test('no placeholder is cut at 960×600, and the gallery\'s file button names its own act, in Turkish and in English', { timeout: 180_000 }, async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'yer@quorvane.test');
  await putAndReload(session, [entity(universeId, SHORT, 'Ayla'), entity(universeId, LONG, 'Bora')], []);
  await session.setWindowRect({ width: 960, height: 600 });
  await waitFor(() => session.execute('return innerWidth === 960 && innerHeight === 600'), { what: 'the small window' });

  for (const [lang, texts] of [
    ['tr', { newRecord: 'Yeni Öge', cancel: 'İptal', choose: 'Görsel Seç', import: 'İçe Aktar', newUniverse: '＋ Yeni Evren', map: '🕸İlişki Haritası', grid: 'Karakter' }],
    ['en', { newRecord: 'New Item', cancel: 'Cancel', choose: 'Choose Image', import: 'Import', newUniverse: '＋ New Universe', map: '🕸Relation Map', grid: 'Character' }],
  ]) {
    await setLanguage(session, lang);
    const cut = [];
    const look = async (where) => {
      for (const [text, fits] of await session.execute(PLACEHOLDERS)) if (!fits) cut.push(`${where}: ${text}`);
    };
    await look('workspace');
    await clickText(session, texts.newRecord);
    await waitFor(() => session.execute('return document.querySelector("[role=dialog] form") !== null'), { what: 'the editor' });
    await look('editor');
    await clickText(session, texts.cancel, '[role=dialog] button');
    await clickText(session, texts.newUniverse);
    await look('new-universe dialog');
    await clickText(session, texts.cancel, '[role=dialog] button');
    await clickText(session, texts.map);
    await waitFor(() => session.execute('return document.querySelector("main input[placeholder]") !== null'), { what: 'the map' });
    await look('map');
    assert.deepEqual(cut, [], `${lang}: cut placeholders`);

    // The gallery's button for an image file is not the sidebar's data import.
    await clickText(session, texts.grid, 'aside nav button span');
    await openCard(session, 'Ayla');
    await session.click(await session.findCss('.detail-panel [data-testid=add-image]'));
    const buttons = await waitFor(
      () =>
        session.execute(`
          const chooser = document.querySelector('.detail-panel [data-testid=choose-image]');
          const importEntry = [...document.querySelectorAll('aside button')].find((b) => b.textContent === arguments[0]);
          return chooser && { text: chooser.textContent, sameIcon: chooser.querySelector('svg').innerHTML === importEntry.querySelector('svg').innerHTML };`,
          texts.import,
        ),
      { what: 'the chooser row' },
    );
    assert.deepEqual(buttons, { text: texts.choose, sameIcon: false });
    await closePanel(session);
  }
});
