// A small W3C WebDriver client over fetch: just the commands the tests use.

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(command, status, value) {
    super(`${command}: ${status} ${value?.error ?? ''} ${value?.message ?? ''}`.trim());
    this.status = status;
    this.value = value;
  }
}

async function request(base, method, path, body, timeoutMs) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    // A driver whose browser never allows automation hangs on New Session.
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(`${method} ${path}`, response.status, parsed.value);
  return parsed.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.commandTimeoutMs = 60_000;
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body, this.commandTimeoutMs);
  }

  title() {
    return this.command('GET', '/title');
  }

  url() {
    return this.command('GET', '/url');
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  // Runs a function body in the page; arguments arrive as `arguments`.
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // The last argument is the callback that ends the script.
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  async findCss(selector) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return found[W3C_ELEMENT];
  }

  click(elementId) {
    return this.command('POST', `/element/${elementId}/click`, {});
  }

  clear(elementId) {
    return this.command('POST', `/element/${elementId}/clear`, {});
  }

  // Types into the element as key presses, after WebDriver has focused it.
  sendKeys(elementId, text) {
    return this.command('POST', `/element/${elementId}/value`, { text });
  }

  switchToFrame(elementId) {
    return this.command('POST', '/frame', { id: elementId === null ? null : { [W3C_ELEMENT]: elementId } });
  }

  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`, undefined, 30_000);
  }
}

export async function driverReady(base) {
  try {
    const status = await request(base, 'GET', '/status', undefined, 2_000);
    return status?.ready !== false;
  } catch {
    return false;
  }
}

export async function newSession(base, capabilities, timeoutMs = 30_000) {
  const value = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
  return new Session(base, value.sessionId);
}
