import { useAppStore, type AppStore, type SyncStatus } from '../store';
import { newUuid } from '../util/ids';
import type { CloudApi } from './client';
import { loadCloudApi } from './loadCloudApi';
import { enqueueChange, type ChangeAction, type ChangePayload } from './syncQueue';

export interface SyncState {
  syncStatus: SyncStatus;
  pendingCount: number;
}

/**
 * The status after one cloud record write. `latestPendingCount` must be read
 * from the store when the outcome is known, so overlapping failures each count.
 */
export function syncStateAfterWrite(succeeded: boolean, latestPendingCount: number): SyncState {
  return succeeded
    ? { syncStatus: 'synced', pendingCount: latestPendingCount }
    : { syncStatus: 'offline', pendingCount: latestPendingCount + 1 };
}

/** Lays the outcome of a cloud record write over the store's latest state. */
export function recordCloudWriteOutcome(succeeded: boolean, store: AppStore = useAppStore): void {
  const state = store.getState();
  const next = syncStateAfterWrite(succeeded, state.pendingCount);
  state.setSyncStatus(next.syncStatus);
  if (next.pendingCount !== state.pendingCount) state.setPendingCount(next.pendingCount);
}

export interface RecordWrite {
  entityId: string;
  action: ChangeAction;
  payload: ChangePayload;
}

export interface RecordWriteDeps {
  store?: AppStore;
  load?: () => Promise<CloudApi>;
}

/**
 * A record write to the hosted backend: journal it, then run `send` (the
 * record's request and, for the editor, its link rows) and set the status by
 * whether loading the module or `send` threw. The journal is the local record
 * of the change, not its gate: when local storage refuses the entry the write
 * still goes and its outcome still sets the status. Answers whether the write
 * succeeded; never rejects. Callers run it only while a user is signed in.
 */
export async function mirrorRecordWrite(
  write: RecordWrite,
  send: (api: CloudApi) => Promise<unknown>,
  deps: RecordWriteDeps = {},
): Promise<boolean> {
  try {
    enqueueChange({ id: newUuid(), entityId: write.entityId, action: write.action, payload: write.payload });
  } catch {
    // Local storage is full or unavailable; the journal stays as it was.
  }
  let succeeded = true;
  try {
    const api = await (deps.load ?? loadCloudApi)();
    await send(api);
  } catch {
    succeeded = false;
  }
  recordCloudWriteOutcome(succeeded, deps.store);
  return succeeded;
}
