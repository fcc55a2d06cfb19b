// Signing in, putting records in place and reading the workspace the way a user sees it.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';

import { startStandin } from '../../web/standin/server.mjs';
import { startDisplay, waitFor } from './app.mjs';
import { query } from './database.mjs';
import { invokeInPage } from './page.mjs';
import { clickAt, elementWithText } from './ui.mjs';

// A one-pixel PNG, for uploads.
export const ONE_PIXEL_PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

// The test build's hosted backend (scripts/test.sh builds with this address).
export const STANDIN_PORT = 54987;

// One X screen and one hosted-backend stand-in for the tests of a file; their
// fields are filled once the file's tests start.
export function sharedScreenAndStandin() {
  const shared = { screen: null, standin: null };
  before(async () => {
    shared.screen = await startDisplay();
    shared.standin = await startStandin({ port: STANDIN_PORT });
  });
  after(async () => {
    await shared.standin?.close();
    await shared.screen?.stop();
  });
  return shared;
}

// The sign-in card is shown once the page has asked for a stored session and
// found none; from then on the page starts no session work of its own.
export const waitForSignInCard = (session) =>
  waitFor(() => session.execute('return document.querySelector("form input[type=email]") !== null'), { what: 'the card' });

// Fills the sign-in card and submits it with its button, in the mode asked for.
export async function submitCard(session, { email, password, register }) {
  await waitForSignInCard(session);
  const registering = await session.execute('return document.querySelector("input[name=password]").autocomplete === "new-password"');
  if (registering !== register) await session.click(await session.findCss('form + div button'));
  for (const [selector, text] of [['input[type=email]', email], ['input[name=password]', password]]) {
    const field = await session.findCss(selector);
    await session.clear(field);
    await session.sendKeys(field, text);
  }
  await session.click(await session.findCss('form button[type=submit]'));
}

export const universeTitle = (session) =>
  session.execute('return document.querySelector("aside button.font-fraunces")?.textContent ?? null');

export const statusLine = (session) => session.execute('return document.querySelector("[data-testid=sync-status]")?.textContent ?? null');

// Registers a new account and waits for its workspace with the default universe.
export async function signUp(session, email, password = 'pw') {
  await submitCard(session, { email, password, register: true });
  await waitFor(async () => (await universeTitle(session)) !== null, { what: 'the workspace' });
}

// Opens the grid of a record type from the sidebar (its caption, e.g. "Fraksiyon").
export async function openTypeGrid(session, caption) {
  const row = await session.execute(
    'return [...document.querySelectorAll("aside nav button")].find((b) => b.textContent.startsWith(arguments[0])) ?? null',
    caption,
  );
  if (!row) throw new Error(`no sidebar entry ${caption}`);
  await session.click(Object.values(row)[0]);
}

/** Registers on the card; answers the signed-in user and the universe's id. */
export async function register(session, email) {
  await signUp(session, email);
  const user = (await invokeInPage(session, 'get_session')).value;
  const universeId = await waitFor(async () => (await invokeInPage(session, 'get_universes')).value?.[0]?.id, { what: 'the universe' });
  return { user, universeId };
}

// A record as upsert_entity takes it.
export function entity(universeId, id, name, fields = {}) {
  return {
    id,
    universeId,
    userId: '',
    type: 'character',
    name,
    data: {},
    body: '',
    tags: [],
    imagePaths: [],
    createdAt: '2024-05-01T10:00:00.000Z',
    updatedAt: '2024-05-02T10:00:00.000Z',
    ...fields,
  };
}

export async function put(session, record) {
  assert.equal((await invokeInPage(session, 'upsert_entity', { entity: record })).fulfilled, true);
}

// Puts the records in place on the host, then reloads the page so the
// restored session loads them.
export async function putAndReload(session, records, links) {
  for (const record of records) await put(session, record);
  for (const [sourceId, targets] of links) {
    assert.equal((await invokeInPage(session, 'set_links', { sourceId, targets })).fulfilled, true);
  }
  await session.command('POST', '/refresh', {});
  await waitFor(() => session.execute('return document.querySelectorAll("main article").length'), { what: 'the cards' });
}

// The panel once it has slid fully in. The card may still be on its way (a
// universe just chosen is loading).
export async function openCard(session, name) {
  await waitFor(
    () => session.execute('return [...document.querySelectorAll("main article h3")].some((h) => h.textContent === arguments[0])', name),
    { what: `the card ${name}` },
  );
  await session.click(await elementWithText(session, name, 'main article h3'));
  await panelShows(session, name);
}

export function panelShows(session, name) {
  return waitFor(
    () =>
      session.execute(
        `const panel = document.querySelector('.detail-panel.open');
         if (!panel || panel.querySelector('h2')?.textContent !== arguments[0]) return false;
         return Math.abs(panel.getBoundingClientRect().right - window.innerWidth) < 1;`,
        name,
      ),
    { what: `the panel on ${name}` },
  );
}

export async function closePanel(session) {
  await clickAt(session, 200, 400);
  await waitFor(() => session.execute('return document.querySelector(".scrim") === null'), { what: 'the panel closed' });
}

// The program may hold the database busy while it writes; the reader waits.
export function dbQuery(database, sql) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      return query(database, sql);
    } catch (error) {
      if (!String(error.message).includes('locked') || attempt === 50) throw error;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 100);
    }
  }
}

// A slow hosted backend: requests matching the rules (method, path, times,
// delayMs) wait in the stand-in until released.
export async function holdStandin(standin, rules) {
  const answer = await fetch(`${standin.url}/__hold`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(rules) });
  assert.equal(answer.status, 204);
}

export const heldRequests = async (standin) => (await (await fetch(`${standin.url}/__held`)).json()).held;

// Waits until the page's request has arrived and is held.
export const waitForHeld = (standin, count = 1) =>
  waitFor(async () => (await heldRequests(standin)) >= count, { what: `${count} held request(s)` });

export async function releaseStandin(standin) {
  assert.equal((await fetch(`${standin.url}/__release`, { method: 'POST' })).status, 204);
}
