// @vitest-environment node
// The cloud module with the real client library, against the local stand-in
// of the hosted backend.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startStandin } from '../standin/server.mjs';
import { createCloudApi, type CloudApi } from '../src/cloud/client';
import { isLinkInsertDone, toCloudRow } from '../src/cloud';
import type { Entity } from '../src/store';

const KEY = 'sb_publishable_standinKey0123456789abcdefghi';
const UUID = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';
// Ids of the form the host and the page make.
const USER_ID = '3b9f2c1e-8d4a-4f6b-9e2d-7c1a5b3e9f04';
const RECORD_ID = 'a7e4d2c9-1b3f-4e8a-8c6d-2f9b0e7a4d11';

type LogEntry = {
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string>;
  body?: unknown;
  status?: number;
};

// The client looks for a WebSocket class when it is made (the page never
// opens one); Node 20 has none, browsers all do.
if (!('WebSocket' in globalThis)) {
  Object.assign(globalThis, {
    WebSocket: class {
      constructor() {
        throw new Error('no realtime connection expected');
      }
    },
  });
}

let standin: { url: string; close: () => Promise<void> };
let api: CloudApi;

const control = (path: string, init?: RequestInit) => fetch(standin.url + path, init);
const requests = async (): Promise<LogEntry[]> => (await control('/__log')).json();
const rows = async (table: string): Promise<Record<string, unknown>[]> => (await (await control('/__state')).json()).tables[table];
const failNext = (rules: unknown) =>
  control('/__fail', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(rules) });

const record: Entity = {
  id: '7d4c1f7e-1f57-4d53-9d43-1a1b2c3d4e5f',
  universeId: 'u1',
  userId: 'host-value',
  type: 'character',
  name: 'Ada',
  data: { status: 'alive', aliases: ['A'] },
  body: 'see [[x|X]]',
  tags: ['t1'],
  imagePaths: ['https://x/img.png'],
  createdAt: '2024-01-01T00:00:00.000Z',
  updatedAt: '2024-01-02T00:00:00.000Z',
};

beforeAll(async () => {
  standin = await startStandin({ port: 0, apiKey: KEY });
  api = createCloudApi({ url: standin.url, key: KEY });
});
afterAll(() => standin.close());
beforeEach(async () => {
  await control('/__reset', { method: 'POST' });
});

describe('requests', () => {
  it('carries the publishable key as API key and bearer token', async () => {
    await api.deleteEntity('x');
    const [entry] = await requests();
    expect(entry.headers.apikey).toBe(KEY);
    expect(entry.headers.authorization).toBe(`Bearer ${KEY}`);
  });

  it('createUniverse inserts name and user_id and answers the new row as one object', async () => {
    const row = await api.createUniverse('Evren', 'user-1');
    expect(row).toMatchObject({ name: 'Evren', user_id: 'user-1' });
    expect(Object.keys(row)).toEqual(['id', 'name', 'user_id', 'created_at']);
    const [entry] = await requests();
    expect(entry).toMatchObject({ method: 'POST', path: '/rest/v1/universes', body: { name: 'Evren', user_id: 'user-1' } });
    expect(entry.headers.prefer).toContain('return=representation');
    expect(entry.headers.accept).toBe('application/vnd.pgrst.object+json');
  });

  it('createEntity sends the cloud row and answers it; a second create of the id fails', async () => {
    const cloudRow = toCloudRow(record, 'user-1');
    expect(Object.keys(cloudRow)).toEqual(['id', 'universe_id', 'user_id', 'type', 'name', 'data', 'body', 'tags']);
    expect(cloudRow.user_id).toBe('user-1');
    const answer = await api.createEntity(cloudRow);
    expect(answer).toMatchObject(cloudRow);
    const [entry] = await requests();
    expect(entry).toMatchObject({ method: 'POST', path: '/rest/v1/entities', body: cloudRow, query: { select: '*' } });
    expect(entry.headers.accept).toBe('application/vnd.pgrst.object+json');
    await expect(api.createEntity(cloudRow)).rejects.toMatchObject({ code: '23505' });
  });

  it('the import names the current universe in the cloud row', () => {
    expect(toCloudRow(record, 'user-1', 'current').universe_id).toBe('current');
  });

  it('updateOwnEntity writes the whole row over this user\'s row, so one left in another universe or type is brought in line', async () => {
    const cloudRow = toCloudRow(record, USER_ID, 'current');
    await api.createEntity(cloudRow);
    const again = { ...cloudRow, name: 'Ada II', body: 'yeni', tags: ['t2'], data: { status: 'dead' }, type: 'lore', universe_id: 'elsewhere' };
    expect(await api.updateOwnEntity(again)).toMatchObject({ name: 'Ada II', type: 'lore', universe_id: 'elsewhere' });
    expect(await rows('entities')).toEqual([expect.objectContaining(again)]);
    const update = (await requests()).find((e) => e.method === 'PATCH')!;
    expect(update).toMatchObject({
      query: { id: `eq.${record.id}`, user_id: `eq.${USER_ID}`, select: '*' },
      body: { universe_id: 'elsewhere', type: 'lore', name: 'Ada II', data: { status: 'dead' }, body: 'yeni', tags: ['t2'] },
    });
    expect(Object.keys(update.body as object)).toEqual(['universe_id', 'type', 'name', 'data', 'body', 'tags']);
  });

  it('updateOwnEntity leaves another user\'s row alone and throws, as for a missing row', async () => {
    const theirs = toCloudRow(record, 'someone-else');
    await api.createEntity(theirs);
    await expect(api.updateOwnEntity({ ...toCloudRow(record, USER_ID), name: 'Mine now' })).rejects.toMatchObject({ code: 'PGRST116' });
    await expect(api.updateOwnEntity(toCloudRow({ ...record, id: 'never-sent' }, USER_ID))).rejects.toMatchObject({ code: 'PGRST116' });
    expect(await rows('entities')).toEqual([expect.objectContaining(theirs)]);
  });

  it('updateEntity changes the row by id; a missing row is an error', async () => {
    const cloudRow = toCloudRow(record, 'user-1');
    await expect(api.updateEntity(record.id, cloudRow)).rejects.toMatchObject({
      code: 'PGRST116',
      message: expect.any(String),
    });
    await api.createEntity(cloudRow);
    const changed = await api.updateEntity(record.id, { ...cloudRow, name: 'Ada II' });
    expect(changed).toMatchObject({ id: record.id, name: 'Ada II' });
    const update = (await requests()).find((e) => e.method === 'PATCH')!;
    expect(update).toMatchObject({ path: '/rest/v1/entities', query: { id: `eq.${record.id}`, select: '*' } });
    expect(update.headers.accept).toBe('application/vnd.pgrst.object+json');
    expect(await rows('entities')).toHaveLength(1);
  });

  it('deleteEntity deletes by id and succeeds when no row matches', async () => {
    await expect(api.deleteEntity('never-sent')).resolves.toBeUndefined();
    const [entry] = await requests();
    expect(entry).toMatchObject({ method: 'DELETE', path: '/rest/v1/entities', query: { id: 'eq.never-sent' }, status: 204 });
  });

  it('insertCloudLink asks for nothing back; a second row for the pair answers "23505"', async () => {
    const link = { sourceId: 'a', targetId: 'b', relationshipType: 'ally', relationshipLabel: '' };
    const first = await api.insertCloudLink(link);
    expect(first).toBeNull();
    const second = await api.insertCloudLink({ sourceId: 'a', targetId: 'b' });
    expect(second).toMatchObject({ code: '23505' });
    expect(isLinkInsertDone(first)).toBe(true);
    expect(isLinkInsertDone(second)).toBe(true);
    const [entry] = await requests();
    expect(entry.body).toEqual({ source_id: 'a', target_id: 'b', relationship_type: 'ally', relationship_label: null });
    expect(entry.headers.prefer ?? '').not.toContain('return=representation');
    // The reverse pair is a different link.
    expect(await api.insertCloudLink({ sourceId: 'b', targetId: 'a' })).toBeNull();
  });

  it('deleteCloudLink is sent without anybody waiting for it', async () => {
    await api.insertCloudLink({ sourceId: 'a', targetId: 'b' });
    api.deleteCloudLink('a', 'b');
    await vi.waitFor(async () => expect(await rows('links')).toEqual([]), { timeout: 2000 });
    const entry = (await requests()).find((e) => e.method === 'DELETE')!;
    expect(entry).toMatchObject({ path: '/rest/v1/links', query: { source_id: 'eq.a', target_id: 'eq.b' } });
  });

  it('deleteCloudLink never rejects, whatever the service answers', async () => {
    await failNext({ path: '/rest/v1/links', status: 500 });
    await expect(api.deleteCloudLink('a', 'b')).resolves.toBeUndefined();
    await failNext({ path: '/rest/v1/links', drop: true });
    await expect(api.deleteCloudLink('a', 'b')).resolves.toBeUndefined();
  });
});

describe('failures', () => {
  it('a refused record write throws the service error', async () => {
    await failNext({ method: 'POST', path: '/rest/v1/entities', status: 503, body: { code: 'X1', message: 'down', details: null, hint: null }, times: 1 });
    await expect(api.createEntity(toCloudRow(record, 'u'))).rejects.toMatchObject({ code: 'X1', message: 'down' });
    // Writes are not retried.
    expect((await requests()).filter((e) => e.method === 'POST')).toHaveLength(1);
    await expect(api.createEntity(toCloudRow(record, 'u'))).resolves.toMatchObject({ id: record.id });
  });

  it('a service that cannot be reached fails with an empty code', async () => {
    await failNext({ path: '/rest/v1', drop: true });
    await expect(api.deleteEntity('e')).rejects.toMatchObject({ code: '' });
    const linkError = await api.insertCloudLink({ sourceId: 'a', targetId: 'b' });
    expect(linkError).toMatchObject({ code: '' });
    expect(isLinkInsertDone(linkError)).toBe(false);
  });

  it('a failed universe create or upload throws', async () => {
    await failNext([{ path: '/rest/v1/universes', status: 500 }, { path: '/storage/v1/object/images', status: 500 }]);
    await expect(api.createUniverse('x', 'u')).rejects.toBeTruthy();
    await expect(api.uploadImage(new File([new Uint8Array([1])], 'a.png', { type: 'image/png' }), USER_ID, RECORD_ID)).rejects.toMatchObject({
      message: 'injected failure',
    });
  });
});

describe('uploadImage', () => {
  const png = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'portrait.final.png', { type: 'image/png' });
  const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const storedKeys = async () => Object.keys((await (await control('/__state')).json()).objects);

  it('stores the file under user/record/uuid.extension with its type and answers its public address', async () => {
    const address = await api.uploadImage(png(), USER_ID, RECORD_ID);
    const match = new RegExp(`^${standin.url}/storage/v1/object/public/images/${USER_ID}/${RECORD_ID}/(${UUID})\\.png$`).exec(address);
    expect(match, address).not.toBeNull();
    const [entry] = await requests();
    expect(entry).toMatchObject({ method: 'POST', path: `/storage/v1/object/images/${USER_ID}/${RECORD_ID}/${match![1]}.png`, status: 200 });
    expect(entry.headers['x-upsert']).toBe('false');
    expect(entry.body).toMatchObject({ cacheControl: '3600', size: 4, type: 'image/png' });
    // The public address serves the bytes.
    const served = await fetch(address);
    expect(served.status).toBe(200);
    expect(served.headers.get('content-type')).toBe('image/png');
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  });

  it.each([
    ['README', 'README'],
    ['arşiv.tar.gz', 'gz'],
    ['.hidden', 'hidden'],
    ['kedi fotoğrafı.jpeğ', 'jpeğ'],
    ['ad soyad', 'ad soyad'],
    ['a.p#ng', 'p#ng'],
    ['a.p?ng=1', 'p?ng=1'],
    ['a.p%41ng', 'p%41ng'],
    ['a.p&n+g;', 'p&n+g;'],
  ])('file %j gets the extension %j, percent-encoded in both addresses', async (name, extension) => {
    const address = await api.uploadImage(new File(['x'], name, { type: 'image/webp' }), USER_ID, RECORD_ID);
    const tail = `/images/${USER_ID}/${RECORD_ID}/(${UUID})\\.${escaped(encodeURIComponent(extension))}$`;
    const object = new RegExp(tail).exec(address);
    expect(object, address).not.toBeNull();
    expect(address).not.toMatch(/[\s#?\u0080-\uffff]/);
    // The upload went to the same object, and its name holds the extension as typed.
    const [entry] = await requests();
    expect(entry.path).toBe(`/storage/v1/object/images/${USER_ID}/${RECORD_ID}/${object![1]}.${extension}`);
    expect(entry.query).toEqual({});
    expect(await storedKeys()).toEqual([`images/${USER_ID}/${RECORD_ID}/${object![1]}.${extension}`]);
    expect((await fetch(address)).status).toBe(200);
  });

  it.each([
    ['a user id that is not hexadecimal', 'user-1', RECORD_ID],
    ['a record id that climbs out of its folder', USER_ID, '../x'],
    ['a record id with a slash', USER_ID, 'abc/def'],
    ['an empty record id', USER_ID, ''],
    ['an upper-case id', USER_ID.toUpperCase(), RECORD_ID],
  ])('refuses %s and sends nothing', async (_, userId, recordId) => {
    await expect(api.uploadImage(png(), userId, recordId)).rejects.toThrow(/hexadecimal/);
    expect(await requests()).toEqual([]);
  });

  it.each([
    ['no type', ''],
    ['a text file', 'text/plain'],
    ['markup', 'text/html'],
    ['a type that only ends in image', 'application/x-image/'],
  ])('refuses a file with %s and sends nothing', async (_, type) => {
    await expect(api.uploadImage(new File(['<b>x</b>'], 'x.png', { type }), USER_ID, RECORD_ID)).rejects.toThrow(/Not an image/);
    expect(await requests()).toEqual([]);
  });

  it('a file without a type whose bytes are an image goes with the type its bytes show, under the whole name', async () => {
    const bytes = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46]);
    const address = await api.uploadImage(new File([bytes], 'kroki'), USER_ID, RECORD_ID);
    const object = new RegExp(`/images/${USER_ID}/${RECORD_ID}/(${UUID})\\.kroki$`).exec(address);
    expect(object, address).not.toBeNull();
    const [entry] = await requests();
    expect(entry.body).toMatchObject({ type: 'image/jpeg', size: bytes.length, name: 'kroki' });
    const served = await fetch(address);
    expect(served.headers.get('content-type')).toBe('image/jpeg');
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(bytes);
  });

  it('never replaces an existing object', async () => {
    const path = '/storage/v1/object/images/u/r/same.png';
    const upload = () =>
      fetch(standin.url + path, { method: 'POST', headers: { apikey: KEY, 'x-upsert': 'false' }, body: 'bytes' });
    expect((await upload()).status).toBe(200);
    const second = await upload();
    expect(second.status).toBe(409);
    expect(await second.json()).toMatchObject({ error: 'Duplicate' });
  });
});

describe('the cloud module', () => {
  it('is built from the build settings and loaded once', async () => {
    vi.stubEnv('VITE_QUORVANE_CLOUD_URL', standin.url);
    vi.stubEnv('VITE_QUORVANE_CLOUD_KEY', KEY);
    vi.resetModules();
    const { loadCloudApi } = await import('../src/cloud/loadCloudApi');
    const cloud = await loadCloudApi();
    expect(await loadCloudApi()).toBe(cloud);
    await cloud.createEntity(toCloudRow(record, 'user-1'));
    expect(await rows('entities')).toHaveLength(1);
  });

  it('tells of every write the backend takes, of any kind, and of no refused one', async () => {
    vi.stubEnv('VITE_QUORVANE_CLOUD_URL', standin.url);
    vi.stubEnv('VITE_QUORVANE_CLOUD_KEY', KEY);
    vi.resetModules();
    const { whenBackendTakesAWrite } = await import('../src/cloud/backendTaken');
    const { loadCloudApi } = await import('../src/cloud/loadCloudApi');
    const cloud = await loadCloudApi();
    const told = vi.fn();
    whenBackendTakesAWrite(told);
    await cloud.createUniverse('World', USER_ID);
    await cloud.createEntity(toCloudRow(record, USER_ID));
    await expect(cloud.createEntity(toCloudRow(record, USER_ID))).rejects.toMatchObject({ code: '23505' });
    const link = { sourceId: record.id, targetId: RECORD_ID };
    expect(await cloud.insertCloudLink(link)).toBeNull();
    expect(await cloud.insertCloudLink(link)).toMatchObject({ code: '23505' }); // the pair is there: done
    await failNext([{ method: 'POST', path: '/rest/v1/links', times: 1 }]);
    expect(await cloud.insertCloudLink({ sourceId: record.id, targetId: USER_ID })).not.toBeNull();
    await cloud.deleteEntity(record.id);
    expect(told).toHaveBeenCalledTimes(5);
  });
});

describe('stand-in', () => {
  it('answers the preflight of the page origin and no other', async () => {
    const preflight = (origin: string) =>
      control('/rest/v1/entities', {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'PATCH', 'Access-Control-Request-Headers': 'apikey,authorization,content-type,prefer' },
      });
    const own = await preflight('quorvane://localhost');
    expect(own.status).toBe(204);
    expect(own.headers.get('access-control-allow-origin')).toBe('quorvane://localhost');
    expect(own.headers.get('access-control-allow-methods')).toContain('PATCH');
    expect(own.headers.get('access-control-allow-headers')).toBe('apikey,authorization,content-type,prefer');
    expect((await preflight('https://evil.example')).headers.get('access-control-allow-origin')).toBeNull();
  });

  it('holds matching requests until released, in arrival order; a delay rule answers by itself', async () => {
    const post = (body: unknown) =>
      control('/__hold', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    await post({ method: 'PATCH', path: '/rest/v1/entities' });
    await api.createEntity(toCloudRow(record, 'u'));
    const order: string[] = [];
    const first = api.updateEntity(record.id, toCloudRow({ ...record, name: 'B' }, 'u')).then(() => order.push('B'));
    const second = api.updateEntity(record.id, toCloudRow({ ...record, name: 'C' }, 'u')).then(() => order.push('C'));
    await vi.waitFor(async () => expect((await (await control('/__held')).json()).held).toBe(2));
    expect((await rows('entities'))[0].name).toBe('Ada');
    await control('/__release', { method: 'POST' });
    await Promise.all([first, second]);
    expect(order).toEqual(['B', 'C']);
    expect((await rows('entities'))[0].name).toBe('C');

    await post({ path: '/rest/v1/entities', delayMs: 150, times: 1 });
    const started = Date.now();
    await api.deleteEntity(record.id);
    expect(Date.now() - started).toBeGreaterThanOrEqual(140);
    expect(await rows('entities')).toEqual([]);
  });

  it('refuses a column the table does not have', async () => {
    await expect(api.createEntity({ ...toCloudRow(record, 'u'), imagePaths: [] } as never)).rejects.toMatchObject({
      code: 'PGRST204',
    });
  });
});
