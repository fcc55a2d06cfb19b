import type { Entity } from '../store';
import { nowIso } from '../util/ids';
import { compactJournal } from './journalCompaction';
import type { NewChange, QueuedChange, RecordPayload } from './journalTypes';

export const SYNC_QUEUE_KEY = 'sync_queue';

/** The payload of a "create" or "update": the record's fields in journal order. */
export function recordPayload(entity: Entity): RecordPayload {
  return {
    id: entity.id,
    universeId: entity.universeId,
    type: entity.type,
    name: entity.name,
    data: entity.data,
    body: entity.body,
    tags: entity.tags,
    imagePaths: entity.imagePaths,
    createdAt: entity.createdAt,
    updatedAt: entity.updatedAt,
  };
}

/** The journal; absent, unreadable or damaged (not JSON, not a list) counts as empty. */
export function loadSyncQueue(): QueuedChange[] {
  try {
    const text = window.localStorage.getItem(SYNC_QUEUE_KEY);
    if (!text) return [];
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as QueuedChange[]) : [];
  } catch {
    return [];
  }
}

/** Throws when local storage refuses the write; the caller's change then stops here. */
export function saveSyncQueue(queue: readonly QueuedChange[]): void {
  window.localStorage.setItem(SYNC_QUEUE_KEY, JSON.stringify(queue));
}

/** A change as the journal holds it: its members in order, then the account and the link rows when known. */
export function journalEntry(change: NewChange): QueuedChange {
  const entry: QueuedChange = {
    id: change.id,
    entityId: change.entityId,
    action: change.action,
    payload: change.payload,
    retries: 0,
    createdAt: nowIso(),
  };
  if (change.userId !== undefined) entry.userId = change.userId;
  if (change.links !== undefined && change.links.length > 0) entry.links = change.links;
  return entry;
}

/**
 * Appends a change, dropping the entries it supersedes (compactJournal), so
 * the journal grows with the records changed rather than with the saves.
 * Throws when local storage refuses the write; the journal then stays as it was.
 */
export function enqueueChange(change: NewChange): void {
  saveSyncQueue(compactJournal([...loadSyncQueue(), journalEntry(change)]));
}
