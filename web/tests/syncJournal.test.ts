import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  enqueueChange,
  forgetUnstoredChanges,
  loadSyncQueue,
  mirrorRecordWrite,
  recordPayload,
  saveSyncQueue,
  SYNC_QUEUE_KEY,
  type CloudApi,
} from '../src/cloud';
import { createAppStore, type Entity } from '../src/store';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const ISO_MS_Z = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

const record: Entity = {
  id: 'e1',
  universeId: 'u1',
  userId: 'loaded',
  type: 'character',
  name: 'Ada',
  data: { status: 'alive' },
  body: '',
  tags: [],
  imagePaths: [],
  createdAt: '2024-01-01T00:00:00.000Z',
  updatedAt: '2024-01-01T00:00:00.000Z',
};

beforeEach(() => localStorage.clear());

describe('journal', () => {
  it('appends entries with their keys in order, a fresh id, retries 0 and a UTC time', () => {
    enqueueChange({ id: 'c1', entityId: 'e1', action: 'create', payload: recordPayload(record) });
    // Another record's: a delete of e1 would supersede its create.
    enqueueChange({ id: 'c2', entityId: 'e2', action: 'delete', payload: { id: 'e2' } });
    const queue = loadSyncQueue();
    expect(queue).toHaveLength(2);
    expect(Object.keys(queue[0])).toEqual(['id', 'entityId', 'action', 'payload', 'retries', 'createdAt']);
    expect(Object.keys(queue[0].payload)).toEqual([
      'id', 'universeId', 'type', 'name', 'data', 'body', 'tags', 'imagePaths', 'createdAt', 'updatedAt',
    ]);
    expect(queue[1]).toMatchObject({ id: 'c2', action: 'delete', payload: { id: 'e2' }, retries: 0 });
    expect(queue[1].createdAt).toMatch(ISO_MS_Z);
    // Stored as the plain JSON text of the list.
    expect(JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY)!)).toEqual(queue);
  });

  it.each([
    ['absent', null],
    ['empty', ''],
    ['not JSON', '[{"id":'],
    ['JSON but not a list', '{"id":"x"}'],
    ['JSON null', 'null'],
    ['a JSON number', '42'],
  ])('a journal that is %s counts as empty and is replaced at the next append', (_name, text) => {
    if (text !== null) localStorage.setItem(SYNC_QUEUE_KEY, text);
    expect(loadSyncQueue()).toEqual([]);
    enqueueChange({ id: 'c1', entityId: 'e1', action: 'update', payload: recordPayload(record) });
    expect(loadSyncQueue().map((c) => c.id)).toEqual(['c1']);
  });

  it('a refused write throws from saveSyncQueue and enqueueChange', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => saveSyncQueue([])).toThrow('full');
    expect(() => enqueueChange({ id: 'c', entityId: 'e', action: 'delete', payload: { id: 'e' } })).toThrow('full');
  });
});

/** A cloud client whose record requests settle when the test says so. */
function controllableApi() {
  const pending: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  const wait = () => new Promise<void>((resolve, reject) => pending.push({ resolve, reject }));
  const api = {
    createEntity: vi.fn(wait),
    updateEntity: vi.fn(wait),
    deleteEntity: vi.fn(wait),
  } as unknown as CloudApi;
  return { api, pending };
}

function signedInStore() {
  const store = createAppStore();
  store.getState().setAuth({ user: { id: 'usr', email: 'a@b.c' }, loading: false });
  return store;
}

describe('record write to the hosted backend', () => {
  beforeEach(() => forgetUnstoredChanges());

  it('journals first, then sends; the change leaves the journal once taken, and the status is synced', async () => {
    const store = signedInStore();
    const { api, pending } = controllableApi();
    const done = mirrorRecordWrite(
      { entityId: 'e1', action: 'create', payload: recordPayload(record) },
      (cloud) => cloud.createEntity({} as never),
      { store, load: async () => api },
    );
    // The journal entry exists before the request is answered, naming its account.
    expect(loadSyncQueue()).toHaveLength(1);
    expect(loadSyncQueue()[0]).toMatchObject({ id: expect.stringMatching(UUID_V4), userId: 'usr' });
    expect(store.getState()).toMatchObject({ syncStatus: 'synced', pendingCount: 0 });
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0].resolve();
    await expect(done).resolves.toBe(true);
    expect(store.getState()).toMatchObject({ syncStatus: 'synced', pendingCount: 0 });
    expect(loadSyncQueue()).toEqual([]);
  });

  it('two overlapping failures count two', async () => {
    const store = signedInStore();
    const { api, pending } = controllableApi();
    const deps = { store, load: async () => api };
    const first = mirrorRecordWrite({ entityId: 'a', action: 'update', payload: recordPayload(record) }, (c) => c.updateEntity('a', {} as never), deps);
    const second = mirrorRecordWrite({ entityId: 'b', action: 'delete', payload: { id: 'b' } }, (c) => c.deleteEntity('b'), deps);
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1].reject({ code: '', message: 'TypeError: Failed to fetch' });
    pending[0].reject({ code: '42501', message: 'denied' });
    await Promise.all([first, second]);
    expect(store.getState()).toMatchObject({ syncStatus: 'offline', pendingCount: 2 });
    expect(loadSyncQueue().map((c) => c.action)).toEqual(['update', 'delete']);
  });

  it('a journal that cannot be written still sends the write; the change waits in memory until a later write of the record is taken', async () => {
    const store = signedInStore();
    const { api, pending } = controllableApi();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const deps = { store, load: async () => api };
    const failed = mirrorRecordWrite({ entityId: 'e', action: 'delete', payload: { id: 'e' } }, (c) => c.deleteEntity('e'), deps);
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0]!.reject({ code: '', message: 'TypeError: Failed to fetch' });
    await expect(failed).resolves.toBe(false);
    expect(store.getState()).toMatchObject({ syncStatus: 'offline', pendingCount: 1 });

    const sent = mirrorRecordWrite({ entityId: 'e', action: 'update', payload: recordPayload(record) }, (c) => c.updateEntity('e', {} as never), deps);
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1]!.resolve();
    await expect(sent).resolves.toBe(true);
    expect(store.getState()).toMatchObject({ syncStatus: 'synced', pendingCount: 0 });
    expect(loadSyncQueue()).toEqual([]);
  });

  it('an unconfigured build cannot load the cloud module, so the change waits', async () => {
    vi.stubEnv('VITE_QUORVANE_CLOUD_URL', '');
    vi.stubEnv('VITE_QUORVANE_CLOUD_KEY', '');
    vi.resetModules();
    const cloud = await import('../src/cloud');
    await expect(cloud.loadCloudApi()).rejects.toThrow(/not configured.*VITE_QUORVANE_CLOUD_URL/);
    const store = signedInStore();
    const send = vi.fn();
    const ok = await cloud.mirrorRecordWrite({ entityId: 'e1', action: 'create', payload: recordPayload(record) }, send, { store });
    expect(ok).toBe(false);
    expect(send).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ syncStatus: 'offline', pendingCount: 1 });
    expect(cloud.loadSyncQueue()).toHaveLength(1);
  });
});
