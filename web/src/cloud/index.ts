// The cloud module itself (supabase.ts) is only ever loaded through loadCloudApi.
export { loadCloudApi } from './loadCloudApi';
export type { CloudApi } from './client';
export { compactJournal } from './journalCompaction';
export type { ChangeAction, ChangePayload, JournalEntry, NewChange, QueuedChange, RecordPayload } from './journalTypes';
export { encodeObjectPath, imageObjectPath, isLinkInsertDone, toCloudLinkRow, toCloudRow } from './rows';
export { SYNC_QUEUE_KEY, enqueueChange, loadSyncQueue, recordPayload, saveSyncQueue } from './syncQueue';
export { addAllToOutbox, dropLinkFromOutbox, forgetUnstoredChanges, outboxByRecord, removeFromOutbox, showOutboxState } from './outbox';
export { inRecordOrder } from './recordOrder';
export { createOrOverwrite } from './recordRequests';
export { REPLAY_INTERVAL_MS, replayOutbox } from './replay';
export { mirrorRecordWrite } from './syncStatus';
export type { RecordWrite } from './syncStatus';
export type { CloudConfig, CloudEntityRow, CloudError, CloudLinkRow, CloudUniverseRow } from './types';
