// The editor and the new-universe dialog keep the keyboard while they are
// open: Tab and Shift+Tab go round their own controls, Ctrl+K leaves the
// focus where it is, and nothing behind them can be reached. An empty name
// brings its field into view below the editor's sticky header.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForTest, waitFor } from './lib/app.mjs';
import { clickText, elementWithText, KEY, pressKeys, wheelOver } from './lib/ui.mjs';
import { dbQuery, entity, openCard, putAndReload, register, sharedScreenAndStandin, signUp } from './lib/workspace.mjs';

const shared = sharedScreenAndStandin();

const TAB = '\uE004';

// Where the focus is: inside the open dialog or not, and what it shows.
const focusNow = (session) =>
  session.execute(`
    const focused = document.activeElement;
    const dialog = document.querySelector('[role=dialog]');
    return {
      inside: Boolean(dialog && focused && dialog.contains(focused)),
      tag: focused ? focused.tagName : null,
      text: focused ? (focused.value || focused.textContent || focused.placeholder || '').trim() : null,
      id: focused ? focused.id : null,
    };`);

const searchField = (session) => session.findCss('header input[placeholder="Kayıt ara... (⌘K)"]');
const searchText = async (session) => session.execute('return document.querySelector("header input").value');

async function newRecord(session) {
  await clickText(session, 'Yeni Öge');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Yeni Öge"'), { what: 'the editor' });
}

async function nameField(session) {
  const found = await session.execute(
    `const label = [...document.querySelectorAll('[role=dialog] label')].find((l) => l.textContent === 'İsim');
     return label ? document.getElementById(label.htmlFor) : null;`,
  );
  if (!found) throw new Error('no name field');
  return Object.values(found)[0];
}

// Presses the keys up to `limit` times; every focus on the way must stay in
// the dialog, and the focus must come back to where it started.
async function goRound(session, keys, limit = 40) {
  const start = await focusNow(session);
  assert.equal(start.inside, true, 'the round starts inside the dialog');
  const seen = [];
  for (let step = 0; step < limit; step += 1) {
    await pressKeys(session, ...keys);
    const now = await focusNow(session);
    seen.push(now.text || now.tag);
    assert.equal(now.inside, true, `step ${step + 1} left the dialog for ${JSON.stringify(now)} after ${JSON.stringify(seen)}`);
    if (now.tag === start.tag && now.id === start.id && now.text === start.text) return seen;
  }
  throw new Error(`the focus did not come back within ${limit} steps: ${JSON.stringify(seen)}`);
}

test('the editor keeps the keyboard: Tab and Shift+Tab go round its controls, Ctrl+K does nothing', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  await signUp(session, 'klavye@quorvane.test');
  await newRecord(session);
  const name = await nameField(session);
  await session.sendKeys(name, 'Ay');

  // Ctrl+K leaves the focus in the name field: what follows is typed there.
  await pressKeys(session, KEY.control, 'k');
  await pressKeys(session, 'l');
  await pressKeys(session, 'a');
  assert.equal(await searchText(session), '');
  assert.equal(await session.execute('return document.activeElement.value'), 'Ayla');

  const forward = await goRound(session, [TAB]);
  const backward = await goRound(session, [KEY.shift, TAB]);
  assert.ok(forward.length >= 10, `every control is on the way: ${JSON.stringify(forward)}`);
  assert.ok(forward.includes('Oluştur') && forward.includes('İptal') && forward.includes('✕'), JSON.stringify(forward));
  assert.deepEqual([...backward].reverse().slice(1), forward.slice(0, -1), 'Shift+Tab goes the same way back');

  // With the editor closed the shortcut works again.
  await clickText(session, 'İptal', '[role=dialog] button');
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
  await pressKeys(session, KEY.control, 'k');
  await waitFor(async () => session.execute('return document.activeElement === document.querySelector("header input")'), {
    what: 'the search field focused',
  });
  assert.ok(await searchField(session));
});

test('the new-universe dialog keeps the keyboard too', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  await signUp(session, 'evren-klavye@quorvane.test');
  await clickText(session, '＋ Yeni Evren');
  await waitFor(() => session.execute('return document.activeElement?.placeholder === "Evren adı..."'), { what: 'the dialog field' });
  await pressKeys(session, 'D');
  await pressKeys(session, 'e');
  await pressKeys(session, KEY.control, 'k');
  for (const letter of 'niz') await pressKeys(session, letter);
  assert.equal(await searchText(session), '');
  assert.equal(await session.execute('return document.activeElement.value'), 'Deniz');

  assert.deepEqual(await goRound(session, [TAB]), ['Oluştur', 'İptal', 'Deniz']);
  assert.deepEqual(await goRound(session, [KEY.shift, TAB]), ['İptal', 'Oluştur', 'Deniz']);

  await pressKeys(session, KEY.enter);
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the dialog closed' });
  await waitFor(async () => (await session.execute('return document.querySelector("aside button.font-fraunces").textContent')) === 'Deniz', {
    what: 'the new universe current',
  });
});

test('while a record is edited, tabbing to "Yeni Öge" is impossible, so the form cannot turn into a new record', async (t) => {
  const { session, profile } = await launchForTest(t, shared.screen.display);
  const { universeId } = await register(session, 'kopya@quorvane.test');
  const R = 'f0f0f0f0-0000-4000-8000-000000000001';
  await putAndReload(session, [entity(universeId, R, 'Rüzgar')], []);
  await openCard(session, 'Rüzgar');
  await session.click(await elementWithText(session, '✎', '.detail-panel button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog] h3")?.textContent === "Kaydı Düzenle"'), { what: 'the editor' });
  await session.click(await nameField(session));

  // A user looking for the new-item button: the search shortcut, then Tab
  // until the button has the focus (or the focus has come round again).
  await pressKeys(session, KEY.control, 'k');
  let reached = false;
  for (let step = 0; step < 40 && !reached; step += 1) {
    await pressKeys(session, TAB);
    const now = await focusNow(session);
    if (now.text === 'Yeni Öge' && !now.inside) reached = true;
    else if (now.inside && now.text === 'Rüzgar') break;
  }
  if (reached) await pressKeys(session, KEY.enter);

  assert.equal(await session.execute('return document.querySelector("[role=dialog] h3").textContent'), 'Kaydı Düzenle');
  assert.equal(await session.execute('return document.querySelector("[role=dialog] button[type=submit]").textContent'), 'Güncelle');
  assert.equal(reached, false, 'the new-item button behind the editor took the focus');
  await session.click(await elementWithText(session, 'Güncelle', '[role=dialog] button'));
  await waitFor(() => session.execute('return document.querySelector("[role=dialog]") === null'), { what: 'the editor closed' });
  assert.deepEqual(dbQuery(profile.database, "SELECT id FROM entities WHERE name = 'Rüzgar'"), [{ id: R }]);
});

test('at 960×600 an empty name brings its field and label into view below the sticky header', async (t) => {
  const { session } = await launchForTest(t, shared.screen.display);
  await signUp(session, 'bos-isim@quorvane.test');
  await session.setWindowRect({ width: 960, height: 600 });
  await waitFor(async () => (await session.execute('return innerHeight')) === 600, { what: 'the small window' });
  await newRecord(session);

  const box = await session.findCss('[role=dialog]');
  assert.equal(await session.execute('const box = arguments[0]; return box.scrollHeight > box.clientHeight + 100', { 'element-6066-11e4-a52e-4f735466cecf': box }), true);
  // Down to the buttons with the wheel, as a user would.
  await wheelOver(session, box, 2000);
  await waitFor(
    () => session.execute('const box = document.querySelector("[role=dialog]"); return box.scrollTop + box.clientHeight >= box.scrollHeight - 1'),
    { what: 'the editor scrolled to its end' },
  );
  await session.click(await elementWithText(session, 'Oluştur', '[role=dialog] button'));

  const place = () =>
    session.execute(`
      const box = document.querySelector('[role=dialog]');
      const header = box.querySelector('header').getBoundingClientRect();
      const label = [...box.querySelectorAll('label')].find((l) => l.textContent === 'İsim');
      const field = document.getElementById(label.htmlFor);
      const view = box.getBoundingClientRect();
      const l = label.getBoundingClientRect();
      const f = field.getBoundingClientRect();
      return {
        focused: document.activeElement === field,
        headerBottom: header.bottom, labelTop: l.top, fieldBottom: f.bottom,
        viewBottom: Math.min(view.bottom, innerHeight), scrollTop: box.scrollTop,
      };`);
  const seen = await waitFor(async () => {
    const now = await place();
    return now.focused ? now : false;
  }, { what: 'the name field focused' });
  // The page may still be scrolling smoothly; wait until it rests.
  let last = seen;
  for (let i = 0; i < 10; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await place();
    if (now.scrollTop === last.scrollTop) break;
    last = now;
  }
  const final = await place();
  assert.ok(final.labelTop >= final.headerBottom, `the label lies below the header: ${JSON.stringify(final)}`);
  assert.ok(final.fieldBottom <= final.viewBottom, `the field lies inside the view: ${JSON.stringify(final)}`);
  assert.equal(await session.execute('return document.querySelector("[role=dialog] h3").textContent'), 'Yeni Öge');
});
