// Tab through the workspace with real key presses, in both themes: every
// control the focus reaches shows the page's focus mark (a 2 px line in the
// accent colour, or a field's accent border), drawn whole inside every box
// that clips it, and never the engine's own ring (outline style "auto").
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickText, KEY, pressKeys } from './lib/ui.mjs';
import { closePanel, entity, openCard, openTypeGrid, putAndReload, register, sharedScreenAndStandin } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const TAB = '\uE004';
const AYLA = 'f0c0f0c0-0000-4000-8000-000000000001';
const BORA = 'f0c0f0c0-0000-4000-8000-000000000002';
const KULE = 'f0c0f0c0-0000-4000-8000-000000000003';

// The focused element, what it is, and what is wrong with its focus mark
// (null when nothing is). The mark is the element's own outline, or, for a
// text field, the accent border of the field or of the box around it.
const FOCUS_NOW = `
  const element = document.activeElement;
  if (!element || element === document.body) return { what: 'nothing', fault: null };
  const name = element.getAttribute('aria-label') || element.getAttribute('title') || element.textContent || element.placeholder || '';
  const what = element.tagName + ' ' + JSON.stringify(name.trim().slice(0, 30));
  const accent = getComputedStyle(document.documentElement).getPropertyValue('--thread').trim();
  const probe = document.createElement('span');
  probe.style.color = accent;
  document.body.append(probe);
  const accentColour = getComputedStyle(probe).color;
  probe.remove();
  const style = getComputedStyle(element);
  if (style.outlineStyle === 'auto') return { what, fault: "the engine's ring" };
  let ring;
  if (style.outlineStyle !== 'none') {
    if (style.outlineStyle !== 'solid' || style.outlineWidth !== '2px' || style.outlineColor !== accentColour) {
      return { what, fault: 'outline ' + style.outlineStyle + ' ' + style.outlineWidth + ' ' + style.outlineColor };
    }
    const reach = parseFloat(style.outlineOffset) + 2;
    const box = element.getBoundingClientRect();
    ring = { left: box.left - reach, top: box.top - reach, right: box.right + reach, bottom: box.bottom + reach };
  } else {
    const framed = [element, element.closest('label')].find((box) => box && getComputedStyle(box).borderTopColor === accentColour && getComputedStyle(box).borderTopWidth !== '0px');
    if (!framed) return { what, fault: 'no mark' };
    const box = framed.getBoundingClientRect();
    ring = { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  }
  // Drawn whole: inside the window and inside every box around it that clips.
  const inside = (outer) => ring.left >= outer.left - 0.5 && ring.top >= outer.top - 0.5 && ring.right <= outer.right + 0.5 && ring.bottom <= outer.bottom + 0.5;
  if (!inside({ left: 0, top: 0, right: innerWidth, bottom: innerHeight })) return { what, fault: 'cut by the window' };
  for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
    const boxStyle = getComputedStyle(box);
    if (boxStyle.overflowX === 'visible' && boxStyle.overflowY === 'visible') continue;
    const rect = box.getBoundingClientRect();
    const clip = { left: rect.left + box.clientLeft, top: rect.top + box.clientTop };
    clip.right = clip.left + box.clientWidth;
    clip.bottom = clip.top + box.clientHeight;
    if (!inside(clip)) return { what, fault: 'cut by ' + box.tagName + '.' + String(box.className).split(' ').slice(0, 3).join('.') };
  }
  return { what, fault: null };`;

// Presses Tab until the focus comes back to where the round began, or until
// `stopAt` is reached, at most `limit` times; each control reached must show
// its mark (waited for: a colour may still be fading in). Answers what was
// reached, in order.
async function tabThrough(session, { limit, stopAt = null }) {
  const reached = [];
  for (let press = 0; press < limit; press += 1) {
    await pressKeys(session, TAB);
    let now = { what: 'nothing', fault: 'not read' };
    try {
      await waitFor(
        async () => {
          now = await session.execute(FOCUS_NOW);
          return now.fault === null;
        },
        { timeoutMs: 3_000, what: 'the focus mark' },
      );
    } catch {
      assert.fail(`${now.what}: ${now.fault} (after ${reached.join(' → ')})`);
    }
    if (stopAt === null && reached.length > 0 && now.what === reached[0]) break;
    reached.push(now.what);
    if (stopAt !== null && now.what.includes(stopAt)) break;
  }
  return reached.join(' | ');
}

test('every control Tab reaches in the workspace, the panel and the map shows the page\'s focus mark, whole, in both themes', { timeout: 240_000 }, async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'odak@quorvane.test');
  await putAndReload(
    session,
    [
      entity(universeId, AYLA, 'Ayla', { tags: ['kuzey'], body: `Bora'nın dostu [[${BORA}|Bora]]` }),
      entity(universeId, BORA, 'Bora'),
      entity(universeId, KULE, 'Kara Kule', { type: 'location' }),
    ],
    [[AYLA, [{ targetId: BORA, relationshipType: 'ally', relationshipLabel: null }, { targetId: KULE, relationshipType: null, relationshipLabel: null }]]],
  );
  // The connections list open, so its delete buttons are in the round too.
  await clickText(session, '🔗Bağlantılar (2)');
  await waitFor(() => session.execute('return document.querySelector("[data-testid=connections-list]") !== null'), { what: 'the list' });

  for (const theme of ['light', 'dark']) {
    await session.execute('document.activeElement?.blur()');
    // From the top: the sidebar, the top bar, the cards and round again.
    const seen = await tabThrough(session, { limit: 40 });
    for (const control of ['Benim Evrenim', 'Karakter', 'İlişki Haritası', 'sil', 'Dışa Aktar', 'Yeni Evren', 'Çıkış Yap', 'Kayıt ara', 'Yeni Öge', 'Ayla', 'Bora']) {
      assert.ok(seen.includes(control), `${theme}: Tab reaches ${control} (${seen})`);
    }

    // A card opens from the keyboard; the panel's controls are in the round.
    await session.execute(
      'return [...document.querySelectorAll("main [role=button]")].find((card) => card.textContent.includes("Ayla")).focus()',
    );
    await pressKeys(session, KEY.enter);
    await waitFor(() => session.execute('return document.querySelector(".detail-panel.open h2")?.textContent === "Ayla"'), { what: 'the panel' });
    const panel = await tabThrough(session, { limit: 12, stopAt: 'Görsel ekle' });
    for (const control of ['Kaydı Düzenle', 'Sil', '@Bora', 'Görsel ekle']) assert.ok(panel.includes(control), `${theme}: the panel's ${control} (${panel})`);
    await closePanel(session);

    // The map's controls.
    await clickText(session, '🕸İlişki Haritası');
    await waitFor(() => session.execute('return document.querySelector("main input[placeholder=\'Node ara...\']") !== null'), { what: 'the map' });
    await session.execute('document.querySelector("header button").focus()');
    const map = await tabThrough(session, { limit: 20, stopAt: 'Haritayı sığdır' });
    for (const control of ['Tümü', 'Konum', 'Tüm etiketler', 'Node ara', 'Bağlantı Ekle', 'Yakınlaş', 'Haritayı sığdır']) {
      assert.ok(map.includes(control), `${theme}: the map's ${control} (${map})`);
    }
    await openTypeGrid(session, 'Karakter');

    if (theme === 'light') await clickText(session, 'Karanlık Tema');
  }

  // After a card opened with the pointer, Shift+Tab goes back through the
  // page from that card, and Tab on into the panel.
  const focused = () =>
    session.execute('const e = document.activeElement; return e.getAttribute("aria-label") || e.placeholder || e.textContent.trim().slice(0, 20)');
  await openCard(session, 'Bora');
  const back = [];
  for (let press = 0; press < 3; press += 1) {
    await pressKeys(session, KEY.shift, TAB);
    back.push(await focused());
  }
  assert.deepEqual(back, ['KarakterAylakuzey', 'Yeni Öge', 'Kayıt ara... (⌘K)']);
  await closePanel(session);
  await openCard(session, 'Bora');
  await pressKeys(session, TAB);
  assert.equal(await focused(), 'Kaydı Düzenle');
});
