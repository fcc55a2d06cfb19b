// Any write the backend takes (a universe, an image, a link) says it is back:
// the changes that wait are sent after it, once for a burst of writes.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { forgetUnstoredChanges, loadSyncQueue, recordPayload, saveSyncQueue } from '../src/cloud';
import { backendTook } from '../src/cloud/backendTaken';
import { loadCloudApi } from '../src/cloud/loadCloudApi';
import { useAppStore } from '../src/store';
import { fakeBackend, record } from './fakeBackend';

vi.mock('../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  forgetUnstoredChanges();
  useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, syncStatus: 'offline', pendingCount: 1 });
});
afterEach(() => vi.useRealTimers());

it('a write the backend took sends the waiting changes soon after, once for many writes', async () => {
  const backend = fakeBackend();
  vi.mocked(loadCloudApi).mockResolvedValue(backend.api);
  saveSyncQueue([{ id: 'w1', entityId: 'x', action: 'update', payload: recordPayload(record('x', 'X')), retries: 0, createdAt: 'c', userId: 'usr' }]);
  for (let i = 0; i < 50; i += 1) backendTook(null);
  expect(backend.log).toEqual([]);
  await vi.advanceTimersByTimeAsync(1_000);
  await vi.waitFor(() => expect(loadSyncQueue()).toEqual([]));
  expect(backend.log).toEqual(['update x X', 'create x X']);
  expect(vi.mocked(loadCloudApi)).toHaveBeenCalledTimes(1);
  expect([useAppStore.getState().syncStatus, useAppStore.getState().pendingCount]).toEqual(['synced', 0]);
});
