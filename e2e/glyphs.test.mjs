// Every character the screens show is drawn with a glyph, in both languages:
// no box where a font lacks the character ("＋ Yeni Evren" showed one on a
// fresh machine).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickText, waitForText } from './lib/ui.mjs';
import { entity, openCard, putAndReload, register, sharedScreenAndStandin, submitCard, universeTitle } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const AYLA = 'a1a1a1a1-0000-4000-8000-00000000000a';
const BILGE = 'b2b2b2b2-0000-4000-8000-00000000000b';
const svg = (fill) =>
  `data:image/svg+xml;base64,${Buffer.from(`<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><rect width="30" height="20" fill="${fill}"/></svg>`).toString('base64')}`;

// Draws each character of the page's text (not plain ASCII) in the font of the
// element that shows it, and compares it with what that font draws for a code
// point nobody has a glyph for: the same picture means a box is shown.
const SHOWN_GLYPHS = `
  const canvas = document.createElement('canvas');
  canvas.width = 96; canvas.height = 64;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const picture = (text, font) => {
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.font = font;
    context.textBaseline = 'top';
    context.fillText(text, 8, 8);
    return context.getImageData(0, 0, canvas.width, canvas.height).data.join();
  };
  const seen = new Map();
  const add = (text, element) => {
    const style = getComputedStyle(element);
    const font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
    for (const char of text) {
      if (!/[\\s\\x21-\\x7e]/.test(char)) seen.set(char + '|' + font, [char, font]);
    }
  };
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) add(node.data, node.parentElement);
  // Placeholders are drawn in their field's font.
  for (const field of document.querySelectorAll('[placeholder]')) add(field.placeholder, field);
  const result = { shown: [], missing: [] };
  for (const [char, font] of seen.values()) {
    result.shown.push(char);
    const drawn = picture(char, font);
    if (drawn === picture('\\u0378', font) || drawn === picture('', font)) result.missing.push(char + ' U+' + char.codePointAt(0).toString(16) + ' in ' + font);
  }
  return result;`;

test('every character of the screens has a glyph, in Turkish and in English', { timeout: 180_000 }, async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'glif@quorvane.test');
  await putAndReload(
    session,
    [
      entity(universeId, AYLA, 'Ayla Şölen', { data: { status: 'alive', aliases: ['Kor'] }, imagePaths: [svg('#b8653f'), svg('#4a7c7c')] }),
      entity(universeId, BILGE, 'Bilge İğdır', { body: `Eski dostu [[${AYLA}|Ayla]]` }),
    ],
    [[AYLA, [{ targetId: BILGE, relationshipType: 'ally', relationshipLabel: 'eski dost' }]]],
  );

  const shown = new Set();
  const missing = [];
  const look = async (what) => {
    const result = await session.execute(SHOWN_GLYPHS);
    result.shown.forEach((char) => shown.add(char));
    for (const entry of result.missing) if (!missing.some((seen) => seen.endsWith(entry))) missing.push(`${what}: ${entry}`);
  };

  await look('workspace');
  await openCard(session, 'Ayla Şölen');
  await look('detail panel');
  await session.click(await session.findCss('.detail-panel .grid img'));
  await waitFor(() => session.execute('return document.querySelector("[data-testid=image-viewer]") !== null'), { what: 'the viewer' });
  await look('image viewer');
  await clickText(session, '✕', '[data-testid=image-viewer] button');
  await clickText(session, '✎', '.detail-panel button');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Kaydı Düzenle"'), { what: 'the editor' });
  await look('editor');
  await clickText(session, '✕', '[role=dialog] button');
  await clickText(session, '🕸İlişki Haritası');
  await waitFor(() => session.execute('return document.querySelectorAll("[data-id]").length === 2'), { what: 'the map' });
  await look('relation map');
  await clickText(session, '🧶 Bağlantı Ekle');
  await waitForText(session, '🔴 Bağlantı Modu');
  await look('relation map in link mode');

  await clickText(session, 'Çıkış Yap');
  await waitForText(session, 'Giriş Yap');
  await clickText(session, 'EN');
  await look('sign-in card');
  await submitCard(session, { email: 'glif@quorvane.test', password: 'pw', register: false });
  await waitFor(async () => (await universeTitle(session)) !== null, { what: 'the workspace in English' });
  await waitForText(session, '＋ New Universe');
  await look('workspace in English');

  for (const char of ['＋', '⌘', '✓', '●', '·', '→', '—', '✎', '✕', '‹', '›', '🕸', '🔗', '🧶', '🔴', '−', 'Ş', 'İ', 'ı', 'ğ']) {
    assert.ok(shown.has(char), `${char} was on a screen`);
  }
  assert.deepEqual(missing, []);
});
