// @vitest-environment jsdom
// The signed-in workspace's side of the outbox: the status line tells the
// waiting changes at once, they are sent at sign-in and again every 30 s
// while any wait.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { REPLAY_INTERVAL_MS, loadSyncQueue, saveSyncQueue } from '../../../src/cloud';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { useOutbox } from '../../../src/screens/workspace/useOutbox';
import { useAppStore } from '../../../src/store';
import { fakeBackend } from '../../fakeBackend';
import { cleanup, render, settle } from '../dom';

vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

const USER = { id: 'usr', email: 'a@b.c' };
let backend: ReturnType<typeof fakeBackend>;

const deletion = (id: string, entityId: string, userId: string) => ({ id, entityId, action: 'delete' as const, payload: { id: entityId }, retries: 0, createdAt: 'c', userId });

function Workspace() {
  useOutbox();
  return null;
}

const status = () => [useAppStore.getState().syncStatus, useAppStore.getState().pendingCount];

beforeEach(() => {
  localStorage.clear();
  backend = fakeBackend();
  vi.mocked(loadCloudApi).mockResolvedValue(backend.api);
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  saveSyncQueue([deletion('mine', 'x', USER.id), deletion('theirs', 'y', 'other')]);
});

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

describe('the outbox in the workspace', () => {
  it('tells this user\'s waiting changes at sign-in, sends them, and tries again every 30 s until none waits', async () => {
    backend.state.down = true;
    useAppStore.setState({ auth: { user: USER, loading: false } });
    await render(<Workspace />);
    expect(status()).toEqual(['offline', 1]);
    await settle();
    expect(backend.log).toEqual(['delete x']);

    backend.state.down = false;
    await act(async () => vi.advanceTimersByTime(REPLAY_INTERVAL_MS - 1_000));
    await settle();
    expect(backend.log).toEqual(['delete x']);
    await act(async () => vi.advanceTimersByTime(1_000));
    await settle();
    expect(backend.log).toEqual(['delete x', 'delete x']);
    expect(status()).toEqual(['synced', 0]);
    expect(loadSyncQueue().map((entry) => entry.id)).toEqual(['theirs']);

    await act(async () => vi.advanceTimersByTime(3 * REPLAY_INTERVAL_MS));
    await settle();
    expect(backend.log).toHaveLength(2);
  });

  it('tries no more once the user has logged out', async () => {
    backend.state.down = true;
    useAppStore.setState({ auth: { user: USER, loading: false } });
    await render(<Workspace />);
    await settle();
    await act(async () => useAppStore.getState().logout());
    await act(async () => vi.advanceTimersByTime(2 * REPLAY_INTERVAL_MS));
    await settle();
    expect(backend.log).toEqual(['delete x']);
    expect(status()).toEqual(['synced', 0]);
  });
});
