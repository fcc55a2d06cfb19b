// Signing in and reading the workspace the way a user sees it.
import { waitFor } from './app.mjs';
import { query } from './database.mjs';
import { clickText } from './ui.mjs';

// The test build's hosted backend (scripts/test.sh builds with this address).
export const STANDIN_PORT = 54987;

// Fills the sign-in card and submits it with its button, in the mode asked for.
export async function submitCard(session, { email, password, register }) {
  await waitFor(() => session.execute('return document.querySelector("form input[type=email]") !== null'), { what: 'the card' });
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

export { clickText };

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
