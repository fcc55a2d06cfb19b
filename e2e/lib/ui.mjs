// Driving the page's screens: fields, buttons by their text, real key presses
// and clicks, the page's alert texts, and the two GTK file dialogs.
import { setTimeout as sleep } from 'node:timers/promises';

import { waitFor } from './app.mjs';
import { FILE_CHOOSER_ROLE, findWindows, findWindowsWithRole, focus, keys, type, waitForFileChooser } from './x11.mjs';

// The W3C web element identifier key.
const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Sets a React-controlled field the way typing does: the native value setter,
// then an input event.
export function setField(session, selector, value) {
  return session.execute(
    `const [selector, value] = arguments;
     const field = document.querySelector(selector);
     if (!field) throw new Error('no field ' + selector);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    selector,
    value,
  );
}

// The WebDriver id of the first element matching the selector whose whole text is `text`.
export async function elementWithText(session, text, selector = 'button') {
  const found = await session.execute(
    `const [text, selector] = arguments;
     return [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text) || null;`,
    text,
    selector,
  );
  if (!found) throw new Error(`no ${selector} with the text ${JSON.stringify(text)}`);
  return found[W3C_ELEMENT];
}

// A real pointer click (WebDriver element click) on the element with that text.
export async function clickText(session, text, selector = 'button') {
  await session.click(await elementWithText(session, text, selector));
}

// Scrolls the element to the middle of its scrolling box the way a user would
// bring it into sight, then clicks it for real. The driver itself does not
// scroll a box inside the page, so an element below a dialog's fold is
// otherwise reported as covered.
export async function revealAndClick(session, elementId) {
  await session.execute('arguments[0].scrollIntoView({ block: "center" })', { [W3C_ELEMENT]: elementId });
  await session.click(elementId);
}

// Turns the mouse wheel over the middle of an element: the box under the
// pointer scrolls as it would for a user.
export async function wheelOver(session, elementId, deltaY) {
  // The driver takes a wheel's delta as its new position and sends the way
  // back when the actions are released: a fresh wheel for each turn, never
  // released, scrolls by exactly `deltaY`.
  wheels += 1;
  await session.command('POST', '/actions', {
    actions: [
      {
        type: 'wheel',
        id: `wheel-${wheels}`,
        actions: [{ type: 'scroll', x: 0, y: 0, deltaX: 0, deltaY, origin: { [W3C_ELEMENT]: elementId } }],
      },
    ],
  });
}
let wheels = 0;

// A real click at a point of the page's viewport.
export async function clickAt(session, x, y) {
  await session.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', x, y, origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
  await session.command('DELETE', '/actions');
}

export function pageText(session) {
  return session.execute('return document.body.innerText');
}

export function waitForText(session, text, timeoutMs = 15_000) {
  return waitFor(() => session.execute('return document.body.innerText.includes(arguments[0])', text), {
    timeoutMs,
    what: JSON.stringify(text),
  });
}

// The program's main window: the one window named "Quorvane" right after start
// (the page's message boxes carry the same name).
export async function mainWindow(app) {
  const [windowId] = await findWindows(app.display, '^Quorvane$');
  return windowId;
}

// WebDriver key codes of the modifier and special keys the tests press.
export const KEY = { control: '\uE009', shift: '\uE008', escape: '\uE00C', enter: '\uE007' };

// Presses a chord through WebDriver's input actions, which reach the page as
// real key events wherever its focus is: every key down in order, then up in reverse.
export async function pressKeys(session, ...keyValues) {
  const down = keyValues.map((value) => ({ type: 'keyDown', value }));
  const up = [...keyValues].reverse().map((value) => ({ type: 'keyUp', value }));
  await session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
  await session.command('DELETE', '/actions');
}

// Keeps every text the page hands to alert() in window.__qvAlerts; the native
// message box still opens.
export function recordAlerts(session) {
  return session.execute(`
    window.__qvAlerts = [];
    const shown = window.alert;
    window.alert = (message) => { window.__qvAlerts.push(String(message)); shown(message); };`);
}

export function alertsShown(session) {
  return session.execute('return window.__qvAlerts');
}

// The native message boxes that are open: windows named like the main one,
// other than a file chooser (which has no title of its own either).
export async function messageBoxes(display, mainWindowId) {
  const choosers = await findWindowsWithRole(display, FILE_CHOOSER_ROLE);
  return (await findWindows(display, '^Quorvane$')).filter((id) => id !== mainWindowId && !choosers.includes(id));
}

export async function closeMessageBoxes(display, mainWindowId) {
  for (const id of await messageBoxes(display, mainWindowId)) {
    await focus(display, id);
    await keys(display, 'Return');
  }
  await waitFor(async () => (await messageBoxes(display, mainWindowId)).length === 0, { what: 'message boxes closed' });
}

// WebDriver's file upload: the file field takes the path as if chosen in the
// web view's file chooser (under automation WebKit answers the chooser itself).
export async function chooseFileFor(session, selector, absolutePath) {
  const found = await session.execute('return document.querySelector(arguments[0])', selector);
  if (!found) throw new Error(`no ${selector}`);
  await session.command('POST', `/element/${found[W3C_ELEMENT]}/value`, { text: absolutePath });
}

// Presses Return on a dialog until it has gone (the name field's completion
// pop-up can take the first one).
async function confirmUntilClosed(display, windowId) {
  const deadline = Date.now() + 15_000;
  while ((await findWindows(display, '.*')).includes(windowId)) {
    if (Date.now() > deadline) throw new Error('the dialog did not close');
    await focus(display, windowId);
    await keys(display, 'Return');
    await sleep(700);
  }
}

// The export's save dialog: keeps the suggested name and saves it in `folder`
// (typed in front of the name), so the written file's name is the suggestion.
export async function saveWithSuggestedName(display, folder) {
  const windowId = await waitForFileChooser(display);
  await focus(display, windowId);
  await keys(display, 'Home');
  await type(display, folder.endsWith('/') ? folder : `${folder}/`);
  await confirmUntilClosed(display, windowId);
}

// Chooses an option of the page's own drop-down as a user does: a click on
// the control, then a click on the option with that text in the list it opens.
export async function chooseOption(session, controlId, text) {
  await session.click(controlId);
  const option = await waitFor(
    () =>
      session.execute(
        `const [control, text] = arguments;
         const list = control.getAttribute('aria-expanded') === 'true' ? document.getElementById(control.getAttribute('aria-controls')) : null;
         return list ? [...list.querySelectorAll('[role=option]')].find((option) => option.textContent === text) ?? null : null;`,
        { [W3C_ELEMENT]: controlId },
        text,
      ),
    { what: `the option ${text}` },
  );
  await session.click(option[W3C_ELEMENT]);
}
