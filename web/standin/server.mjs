// A local stand-in of the hosted backend for tests: the table interface
// (PostgREST style) and the file bucket, limited to the requests the page
// sends. Plain Node, loopback only, state in memory.
//
//   node standin/server.mjs [port]       (or QUORVANE_STANDIN_PORT; default 54987)
//   QUORVANE_STANDIN_KEY=<key>           requests must then carry this apikey
//
// Control: GET /__log (requests seen), GET /__state (rows and objects),
// POST /__reset (forget everything), POST /__fail (failure rules, see below),
// POST /__hold (hold rules: matching requests wait before they are handled),
// GET /__held (how many wait), POST /__release (let every held request go on
// in arrival order and drop the hold rules).
import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { pathToFileURL } from 'node:url';

export const DEFAULT_PORT = 54987;
export const PAGE_ORIGIN = 'quorvane://localhost';
const MAX_BODY = 64 * 1024 * 1024;

/** Columns of each table, as the service holds them. */
const TABLES = {
  universes: ['id', 'name', 'user_id', 'created_at'],
  entities: ['id', 'universe_id', 'user_id', 'type', 'name', 'data', 'body', 'tags', 'created_at', 'updated_at'],
  links: ['id', 'source_id', 'target_id', 'relationship_type', 'relationship_label', 'created_at'],
};

/** Unique keys: a second row with the same values is refused with "23505". */
const UNIQUE = {
  universes: { name: 'universes_pkey', columns: ['id'] },
  entities: { name: 'entities_pkey', columns: ['id'] },
  links: { name: 'links_source_id_target_id_key', columns: ['source_id', 'target_id'] },
};

const BUCKETS = ['images'];

class HttpError extends Error {
  /** @param {number} status @param {unknown} body */
  constructor(status, body) {
    super(typeof body === 'object' && body && 'message' in body ? String(body.message) : `status ${status}`);
    this.status = status;
    this.body = body;
  }
}

/** @param {string} code @param {string} message @param {string|null} [details] @param {string|null} [hint] */
const pgError = (code, message, details = null, hint = null) => ({ code, message, details, hint });

function emptyState() {
  return {
    /** @type {Record<string, Record<string, unknown>[]>} */
    tables: { universes: [], entities: [], links: [] },
    /** @type {Map<string, { bytes: Buffer, contentType: string, cacheControl: string }>} */
    objects: new Map(),
    /** @type {Record<string, unknown>[]} */
    log: [],
    /** @type {FailRule[]} */
    rules: [],
    /** @type {HoldRule[]} */
    holds: [],
    /** @type {(() => void)[]} */
    held: [],
  };
}

/**
 * A slow network: a matching request waits, then is handled as usual (a
 * failure rule still applies to it).
 * @typedef {object} HoldRule
 * @property {string} [method]  only requests with this method
 * @property {string} [path]    only requests whose path is this or lies below it
 * @property {number} [delayMs] wait this long; without it, wait for POST /__release
 * @property {number} [times]   how many requests it holds (default every one)
 */

/**
 * @typedef {object} FailRule
 * @property {string} [method]  only requests with this method
 * @property {string} [path]    only requests whose path is this or lies below it
 * @property {number} [status]  answer status (default 500)
 * @property {unknown} [body]   answer body (default a service error object)
 * @property {boolean} [drop]   close the connection without an answer instead
 * @property {number} [times]   how many requests it fails (default every one)
 */

/** @param {FailRule | HoldRule} rule @param {string} method @param {string} path */
function ruleMatches(rule, method, path) {
  if (rule.method && rule.method.toUpperCase() !== method) return false;
  if (rule.path && path !== rule.path && !path.startsWith(rule.path.replace(/\/$/, '') + '/')) return false;
  return rule.times === undefined || rule.times > 0;
}

/** @param {http.IncomingMessage} req @returns {Promise<Buffer>} */
function readBody(req) {
  return new Promise((resolve, reject) => {
    /** @type {Buffer[]} */
    const parts = [];
    let size = 0;
    req.on('data', (/** @type {Buffer} */ chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reject(new HttpError(413, { message: 'Payload too large' }));
        req.destroy();
        return;
      }
      parts.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(parts)));
    req.on('error', reject);
  });
}

/** A control request's rules: one rule or a list of them, each copied. @param {Buffer} raw */
function rulesOf(raw) {
  const rules = parseJson(raw) ?? [];
  return (Array.isArray(rules) ? rules : [rules]).map((rule) => ({ ...rule }));
}

/** Lets held requests go on, in the order they arrived. @param {(() => void)[]} held */
const releaseAll = (held) => held.forEach((release) => release());

/** @param {Buffer} raw */
function parseJson(raw) {
  if (raw.length === 0) return undefined;
  try {
    return JSON.parse(raw.toString('utf8'));
  } catch {
    throw new HttpError(400, pgError('PGRST102', 'Empty or invalid json'));
  }
}

/** PostgREST filters: only `column=eq.value` is used by the page. */
function filtersOf(/** @type {URLSearchParams} */ query, /** @type {string} */ table) {
  /** @type {[string, string][]} */
  const filters = [];
  for (const [column, expr] of query) {
    if (column === 'select' || column === 'columns') continue;
    if (!TABLES[/** @type {keyof typeof TABLES} */ (table)].includes(column)) {
      throw new HttpError(400, pgError('42703', `column ${table}.${column} does not exist`));
    }
    if (!expr.startsWith('eq.')) {
      throw new HttpError(400, pgError('PGRST100', `"failed to parse filter (${expr})" (line 1, column 1)`));
    }
    filters.push([column, expr.slice(3)]);
  }
  return filters;
}

/** @param {Record<string, unknown>} row @param {[string, string][]} filters */
const rowMatches = (row, filters) => filters.every(([column, value]) => row[column] !== null && String(row[column]) === value);

/** @param {string} table @param {Record<string, unknown>} values */
function checkColumns(table, values) {
  for (const column of Object.keys(values)) {
    if (!TABLES[/** @type {keyof typeof TABLES} */ (table)].includes(column)) {
      throw new HttpError(400, pgError('PGRST204', `Could not find the '${column}' column of '${table}' in the schema cache`));
    }
  }
}

/** @param {string} table @param {Record<string, unknown>} values */
function newRow(table, values) {
  const now = new Date().toISOString();
  /** @type {Record<string, unknown>} */
  const row = {};
  for (const column of TABLES[/** @type {keyof typeof TABLES} */ (table)]) {
    if (column in values) row[column] = values[column];
    else if (column === 'id' && table !== 'entities') row[column] = randomUUID();
    else if (column === 'created_at' || column === 'updated_at') row[column] = now;
    else row[column] = null;
  }
  if (row.id === null || row.id === undefined) {
    throw new HttpError(400, pgError('23502', `null value in column "id" of relation "${table}" violates not-null constraint`));
  }
  return row;
}

/** @param {string} table @param {Record<string, unknown>[]} rows @param {Record<string, unknown>} row */
function checkUnique(table, rows, row) {
  const key = UNIQUE[/** @type {keyof typeof UNIQUE} */ (table)];
  const clash = rows.some((other) => key.columns.every((column) => other[column] === row[column]));
  if (clash) {
    const names = key.columns.join(', ');
    const values = key.columns.map((column) => String(row[column])).join(', ');
    throw new HttpError(
      409,
      pgError('23505', `duplicate key value violates unique constraint "${key.name}"`, `Key (${names})=(${values}) already exists.`),
    );
  }
}

/**
 * The answer of a write: nothing unless the request asks for the rows back;
 * the single-object Accept header wants exactly one row.
 * @param {http.IncomingMessage} req @param {Record<string, unknown>[]} rows @param {number} status
 */
function writeAnswer(req, rows, status) {
  const prefer = String(req.headers.prefer ?? '');
  if (!prefer.includes('return=representation')) return { status: status === 200 ? 204 : status, body: undefined };
  if (String(req.headers.accept ?? '').startsWith('application/vnd.pgrst.object+json')) {
    if (rows.length !== 1) {
      throw new HttpError(
        406,
        pgError('PGRST116', 'Cannot coerce the result to a single JSON object', `The result contains ${rows.length} rows`),
      );
    }
    return { status, body: rows[0] };
  }
  return { status, body: rows };
}

/** @param {ReturnType<typeof emptyState>} state */
function restRoute(state, /** @type {http.IncomingMessage} */ req, /** @type {string} */ table, /** @type {URLSearchParams} */ query, /** @type {unknown} */ body) {
  if (!(table in TABLES)) {
    throw new HttpError(404, pgError('PGRST205', `Could not find the table 'public.${table}' in the schema cache`));
  }
  const rows = state.tables[table];
  switch (req.method) {
    case 'POST': {
      const list = Array.isArray(body) ? body : [body];
      if (list.some((item) => typeof item !== 'object' || item === null)) {
        throw new HttpError(400, pgError('PGRST102', 'All object keys must match'));
      }
      const added = [];
      for (const values of /** @type {Record<string, unknown>[]} */ (list)) {
        checkColumns(table, values);
        const row = newRow(table, values);
        checkUnique(table, [...rows, ...added], row);
        added.push(row);
      }
      // Checked before anything is kept: a refused request changes nothing.
      const answer = writeAnswer(req, added, 201);
      rows.push(...added);
      return answer;
    }
    case 'PATCH': {
      if (typeof body !== 'object' || body === null || Array.isArray(body)) {
        throw new HttpError(400, pgError('PGRST102', 'Empty or invalid json'));
      }
      checkColumns(table, /** @type {Record<string, unknown>} */ (body));
      const filters = filtersOf(query, table);
      const hits = rows.filter((row) => rowMatches(row, filters));
      const changed = hits.map((row) => ({ ...row, ...body }));
      for (const row of changed) checkUnique(table, rows.filter((other) => !hits.includes(other)), row);
      const answer = writeAnswer(req, changed, 200);
      hits.forEach((row, i) => rows.splice(rows.indexOf(row), 1, changed[i]));
      return answer;
    }
    case 'DELETE': {
      const filters = filtersOf(query, table);
      const removed = rows.filter((row) => rowMatches(row, filters));
      const answer = writeAnswer(req, removed, 200);
      state.tables[table] = rows.filter((row) => !removed.includes(row));
      return answer;
    }
    default:
      throw new HttpError(405, pgError('PGRST117', `Unsupported HTTP method: ${req.method}`));
  }
}

/** @param {http.IncomingMessage} req @param {Buffer} raw */
async function uploadedFile(req, raw) {
  const type = String(req.headers['content-type'] ?? '');
  if (type.startsWith('multipart/form-data')) {
    const form = await new Response(raw, { headers: { 'content-type': type } }).formData();
    const file = [...form.values()].find((value) => typeof value !== 'string');
    if (!file || typeof file === 'string') throw new HttpError(400, { statusCode: '400', error: 'Bad Request', message: 'No file' });
    return {
      bytes: Buffer.from(await file.arrayBuffer()),
      contentType: file.type || 'application/octet-stream',
      cacheControl: String(form.get('cacheControl') ?? ''),
      name: file.name,
    };
  }
  return {
    bytes: raw,
    contentType: type || 'application/octet-stream',
    cacheControl: String(req.headers['cache-control'] ?? ''),
    name: '',
  };
}

const storageError = (/** @type {number} */ status, /** @type {string} */ error, /** @type {string} */ message) =>
  new HttpError(status, { statusCode: String(status), error, message });

/** @param {ReturnType<typeof emptyState>} state */
async function storageRoute(state, /** @type {http.IncomingMessage} */ req, /** @type {string} */ rest, /** @type {Buffer} */ raw) {
  const publicPrefix = 'public/';
  const isPublic = rest.startsWith(publicPrefix);
  const [bucket, ...pathParts] = (isPublic ? rest.slice(publicPrefix.length) : rest).split('/');
  const objectPath = pathParts.join('/');
  if (!BUCKETS.includes(bucket)) throw storageError(404, 'Bucket not found', 'Bucket not found');
  const key = `${bucket}/${objectPath}`;

  if (isPublic && (req.method === 'GET' || req.method === 'HEAD')) {
    const object = state.objects.get(key);
    if (!object) throw storageError(404, 'not_found', 'Object not found');
    return { status: 200, raw: object.bytes, contentType: object.contentType, cacheControl: object.cacheControl };
  }
  if (!isPublic && req.method === 'POST' && objectPath !== '') {
    const file = await uploadedFile(req, raw);
    // Uploads never replace an existing object.
    if (state.objects.has(key)) throw storageError(409, 'Duplicate', 'The resource already exists');
    const cacheControl = /^\d+$/.test(file.cacheControl) ? `max-age=${file.cacheControl}` : file.cacheControl;
    state.objects.set(key, { bytes: file.bytes, contentType: file.contentType, cacheControl });
    return { status: 200, body: { Key: key, Id: randomUUID() }, upload: { name: file.name, type: file.contentType, size: file.bytes.length, cacheControl: file.cacheControl } };
  }
  throw storageError(404, 'not_found', 'Route not found');
}

/**
 * Starts the stand-in. Port 0 picks a free port.
 * @param {{ port?: number, apiKey?: string, allowOrigin?: string }} [options]
 */
export function startStandin(options = {}) {
  const port = options.port ?? DEFAULT_PORT;
  const apiKey = options.apiKey;
  const allowOrigin = options.allowOrigin ?? PAGE_ORIGIN;
  let state = emptyState();

  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    let path = url.pathname;
    const method = req.method ?? 'GET';
    /** @type {Record<string, unknown> | null} */
    let entry = null;
    const origin = req.headers.origin;
    /** @type {Record<string, string>} */
    const cors = {};
    if (origin && origin === allowOrigin) {
      cors['Access-Control-Allow-Origin'] = origin;
      cors['Access-Control-Expose-Headers'] = 'Content-Range, Content-Location, Location';
      cors.Vary = 'Origin';
    }

    /** @param {number} status @param {unknown} [body] @param {Record<string, string>} [headers] */
    const send = (status, body, headers = {}) => {
      const text = body === undefined ? '' : JSON.stringify(body);
      res.writeHead(status, { ...cors, ...(body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' }), ...headers });
      res.end(text);
    };

    try {
      try {
        path = decodeURIComponent(url.pathname);
      } catch {
        throw new HttpError(400, { message: 'Malformed path' });
      }
      if (method === 'OPTIONS') {
        const requested = req.headers['access-control-request-headers'];
        state.log.push({ method, path, query: Object.fromEntries(url.searchParams), headers: { ...req.headers }, status: 204 });
        res.writeHead(204, {
          ...cors,
          'Access-Control-Allow-Methods': 'GET, HEAD, POST, PATCH, PUT, DELETE, OPTIONS',
          ...(requested ? { 'Access-Control-Allow-Headers': String(requested) } : {}),
          'Access-Control-Max-Age': '600',
        });
        res.end();
        return;
      }

      const raw = await readBody(req);

      if (path.startsWith('/__')) {
        if (path === '/__log' && method === 'GET') return send(200, state.log);
        if (path === '/__state' && method === 'GET') {
          const objects = Object.fromEntries(
            [...state.objects].map(([key, object]) => [key, { contentType: object.contentType, cacheControl: object.cacheControl, size: object.bytes.length }]),
          );
          return send(200, { tables: state.tables, objects });
        }
        if (path === '/__reset' && method === 'POST') {
          const { held } = state;
          state = emptyState();
          releaseAll(held);
          return send(204);
        }
        if (path === '/__hold' && method === 'POST') {
          state.holds = rulesOf(raw);
          return send(204);
        }
        if (path === '/__held' && method === 'GET') return send(200, { held: state.held.length });
        if (path === '/__release' && method === 'POST') {
          const { held } = state;
          state.holds = [];
          state.held = [];
          releaseAll(held);
          return send(204);
        }
        if (path === '/__fail' && method === 'POST') {
          state.rules = rulesOf(raw);
          return send(204);
        }
        return send(404, { message: 'Unknown control request' });
      }

      const contentType = String(req.headers['content-type'] ?? '');
      entry = { method, path, query: Object.fromEntries(url.searchParams), headers: { ...req.headers } };
      state.log.push(entry);

      const hold = state.holds.find((candidate) => ruleMatches(candidate, method, path));
      if (hold) {
        if (hold.times !== undefined) hold.times -= 1;
        entry.held = true;
        const waiting = state;
        await new Promise((resolve) => {
          if (hold.delayMs !== undefined) setTimeout(resolve, hold.delayMs);
          else waiting.held.push(() => resolve(undefined));
        });
      }

      const rule = state.rules.find((candidate) => ruleMatches(candidate, method, path));
      if (rule) {
        if (rule.times !== undefined) rule.times -= 1;
        entry.failed = true;
        if (rule.drop) {
          entry.status = 0;
          req.socket.destroy();
          return;
        }
        const status = rule.status ?? 500;
        entry.status = status;
        return send(status, rule.body ?? pgError('XX000', 'injected failure'));
      }

      // Public objects are read by anybody (an image element sends no key).
      const isPublicRead = path.startsWith('/storage/v1/object/public/') && (method === 'GET' || method === 'HEAD');
      if (apiKey !== undefined && !isPublicRead && req.headers.apikey !== apiKey) {
        entry.status = 401;
        return send(401, { message: 'Invalid API key', hint: 'Double check the provided API key.' });
      }

      if (path.startsWith('/rest/v1/')) {
        const body = contentType.startsWith('application/json') ? parseJson(raw) : undefined;
        entry.body = body;
        const answer = restRoute(state, req, path.slice('/rest/v1/'.length), url.searchParams, body);
        entry.status = answer.status;
        return send(answer.status, answer.body);
      }
      if (path.startsWith('/storage/v1/object/')) {
        const answer = await storageRoute(state, req, path.slice('/storage/v1/object/'.length), raw);
        entry.status = answer.status;
        if ('upload' in answer) entry.body = answer.upload;
        if ('raw' in answer && answer.raw) {
          res.writeHead(200, { ...cors, 'Content-Type': answer.contentType, 'Cache-Control': answer.cacheControl });
          res.end(method === 'HEAD' ? undefined : answer.raw);
          return;
        }
        return send(answer.status, answer.body);
      }
      entry.status = 404;
      return send(404, { message: 'no Route matched with those values' });
    } catch (error) {
      const failure = error instanceof HttpError ? error : new HttpError(500, pgError('XX000', String(error)));
      if (entry) entry.status = failure.status;
      if (!res.headersSent) send(failure.status, failure.body);
    }
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const address = server.address();
      const actualPort = typeof address === 'object' && address ? address.port : port;
      resolve({
        port: actualPort,
        url: `http://127.0.0.1:${actualPort}`,
        /** @returns {Promise<void>} */
        close: () =>
          new Promise((done) => {
            server.closeAllConnections();
            server.close(() => done());
          }),
      });
    });
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const port = Number(process.argv[2] ?? process.env.QUORVANE_STANDIN_PORT ?? DEFAULT_PORT);
  const apiKey = process.env.QUORVANE_STANDIN_KEY || undefined;
  const standin = await startStandin({ port, apiKey });
  console.log(`hosted-backend stand-in listening on ${standin.url}`);
  const stop = () => standin.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
