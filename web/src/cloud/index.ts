// The cloud module itself (supabase.ts) is only ever loaded through loadCloudApi.
export { loadCloudApi } from './loadCloudApi';
export type { CloudApi } from './client';
export { compactJournal } from './journalCompaction';
export type { JournalEntry } from './journalCompaction';
export { encodeObjectPath, imageObjectPath, isLinkInsertDone, toCloudLinkRow, toCloudRow } from './rows';
export {
  SYNC_QUEUE_KEY,
  enqueueChange,
  loadSyncQueue,
  recordPayload,
  saveSyncQueue,
} from './syncQueue';
export type { ChangeAction, ChangePayload, NewChange, QueuedChange, RecordPayload } from './syncQueue';
export { mirrorRecordWrite, recordCloudWriteOutcome, syncStateAfterWrite } from './syncStatus';
export type { RecordWrite, SyncState } from './syncStatus';
export type { CloudConfig, CloudEntityRow, CloudError, CloudLinkRow, CloudUniverseRow } from './types';
