import type { Entity } from '../store';
import { nowIso } from '../util/ids';
import { compactJournal } from './journalCompaction';

export const SYNC_QUEUE_KEY = 'sync_queue';

export type ChangeAction = 'create' | 'update' | 'delete';

/** The record as the editor saved it, without `userId`. */
export interface RecordPayload {
  id: string;
  universeId: string;
  type: string;
  name: string;
  data: Entity['data'];
  body: string;
  tags: string[];
  imagePaths: string[];
  createdAt: string;
  updatedAt: string;
}

export type ChangePayload = RecordPayload | { id: string };

/** One journal entry, keys in this order. */
export interface QueuedChange {
  id: string;
  entityId: string;
  action: ChangeAction;
  payload: ChangePayload;
  retries: number;
  createdAt: string;
}

export type NewChange = Pick<QueuedChange, 'id' | 'entityId' | 'action' | 'payload'>;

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

/**
 * Appends a change, dropping the entries it supersedes (compactJournal), so
 * the journal grows with the records changed rather than with the saves.
 * Throws when local storage refuses the write; the journal then stays as it was.
 */
export function enqueueChange(change: NewChange): void {
  const queue = loadSyncQueue();
  queue.push({
    id: change.id,
    entityId: change.entityId,
    action: change.action,
    payload: change.payload,
    retries: 0,
    createdAt: nowIso(),
  });
  saveSyncQueue(compactJournal(queue));
}
