// The import's backend writes beside the outbox: a record the import writes
// makes the changes of it that waited before needless, and waits for (and is
// followed by) the record's own writes.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetUnstoredChanges, loadSyncQueue, mirrorRecordWrite, recordPayload, replayOutbox, saveSyncQueue, toCloudRow } from '../../../src/cloud';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { sendImportToCloud } from '../../../src/screens/transfer/importCloudWrites';
import { useAppStore } from '../../../src/store';
import { fakeBackend, record } from '../../fakeBackend';

vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

const USER = { id: 'usr', email: 'a@b.c' };
let backend: ReturnType<typeof fakeBackend>;

const waiting = (id: string, entityId: string, name: string, userId = USER.id) => ({
  id,
  entityId,
  action: 'update' as const,
  payload: recordPayload(record(entityId, name)),
  retries: 0,
  createdAt: '2024-01-01T00:00:00.000Z',
  userId,
});

beforeEach(() => {
  localStorage.clear();
  forgetUnstoredChanges();
  backend = fakeBackend();
  vi.mocked(loadCloudApi).mockResolvedValue(backend.api);
  useAppStore.setState({ auth: { user: USER, loading: false }, syncStatus: 'synced', pendingCount: 0 });
});

describe('the import\'s backend writes', () => {
  it('write each record whole in the current universe, over the user\'s own row when it is there, and supersede its waiting changes', async () => {
    backend.rows.set('x', toCloudRow(record('x', 'X old', { universeId: 'elsewhere', type: 'lore' }), USER.id));
    saveSyncQueue([waiting('w1', 'x', 'X offline'), waiting('w2', 'y', 'Y offline'), waiting('w3', 'x', 'X theirs', 'other')]);
    useAppStore.setState({ syncStatus: 'offline', pendingCount: 2 });
    await sendImportToCloud([record('x', 'X file'), record('n', 'New')], [], USER.id, 'cur');
    await replayOutbox();
    expect(backend.log).toEqual(['create x X file', 'overwrite x X file', 'create n New', 'update y Y offline', 'create y Y offline']);
    expect(backend.rows.get('x')).toMatchObject({ universe_id: 'cur', type: 'character', name: 'X file' });
    // The other account's entry of the same id waits for that account.
    expect(loadSyncQueue().map((entry) => entry.id)).toEqual(['w3']);
    expect([useAppStore.getState().syncStatus, useAppStore.getState().pendingCount]).toEqual(['synced', 0]);
  });

  it('wait for the record\'s earlier writes, and leave a change made since the import began to go after it', async () => {
    backend.state.holding = ['create x'];
    const imported = sendImportToCloud([record('x', 'X file')], [], USER.id, 'cur');
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    const row = toCloudRow(record('x', 'X edited'), USER.id);
    const edited = mirrorRecordWrite({ entityId: 'x', action: 'update', payload: recordPayload(record('x', 'X edited')) }, (api) => api.updateEntity('x', row));
    backend.releaseAll();
    await Promise.all([imported, edited]);
    expect(backend.log).toEqual(['create x X file', 'update x X edited']);
    expect(backend.names()).toEqual({ x: 'X edited' });
    expect(loadSyncQueue()).toEqual([]);
  });

  it('leave what the backend did not take in the outbox as the host holds it, with its links, in place of what waited before', async () => {
    saveSyncQueue([waiting('w1', 'n', 'N offline'), waiting('w2', 'x', 'X offline')]);
    const links = [{ sourceId: 'x', targetId: 'n' }, { sourceId: 'n', targetId: 'x', relationshipType: 'ally' }];
    backend.state.holding = ['create n'];
    const imported = sendImportToCloud([record('x', 'X file'), record('n', 'New'), record('p', 'Plain')], links, USER.id, 'cur');
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    backend.state.down = true;
    backend.releaseAll();
    await imported;
    expect(backend.names()).toEqual({ x: 'X file' });
    expect(backend.api.insertCloudLink).not.toHaveBeenCalled();
    // x is on the backend but its link is not; n and p are not there at all.
    expect(loadSyncQueue().map(({ entityId, action, links: sent }) => [entityId, action, sent])).toEqual([
      ['x', 'update', [links[0]]],
      ['n', 'update', [links[1]]],
      ['p', 'update', undefined],
    ]);
    expect(loadSyncQueue().every((entry) => (entry.payload as { universeId: string }).universeId === 'cur')).toBe(true);
    expect([useAppStore.getState().syncStatus, useAppStore.getState().pendingCount]).toEqual(['offline', 3]);

    backend.state.down = false;
    await replayOutbox();
    expect(backend.names()).toEqual({ x: 'X file', n: 'New', p: 'Plain' });
    expect(vi.mocked(backend.api.insertCloudLink).mock.calls.map(([link]) => link)).toEqual(links);
    expect(backend.log.some((line) => line.includes('offline'))).toBe(false);
    expect(loadSyncQueue()).toEqual([]);
    expect([useAppStore.getState().syncStatus, useAppStore.getState().pendingCount]).toEqual(['synced', 0]);
  });
});
