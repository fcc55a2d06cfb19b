import type { Entity, Link } from '../store';

// The change journal's shapes, shared by the storage, the compaction and the
// outbox that sends it.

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

/**
 * One journal entry, keys in this order. `userId` names the account that made
 * the change, which alone may send it; entries written before it was kept
 * have none. `links` are the link rows the change sends after the record (a
 * save's mentions and rows), so that a replay sends them too.
 */
export interface QueuedChange {
  id: string;
  entityId: string;
  action: ChangeAction;
  payload: ChangePayload;
  retries: number;
  createdAt: string;
  userId?: string;
  links?: Link[];
}

export type NewChange = Pick<QueuedChange, 'id' | 'entityId' | 'action' | 'payload' | 'userId' | 'links'>;

/** What the compaction reads of an entry. */
export interface JournalEntry {
  entityId: string;
  action: ChangeAction;
}

const CHANGE_ACTIONS: ReadonlySet<string> = new Set<ChangeAction>(['create', 'update', 'delete']);

/** Whether an element of a (possibly damaged) journal is an entry at all. */
export function isJournalEntry(value: unknown): value is JournalEntry {
  const entry = value as Partial<JournalEntry> | null;
  return typeof entry === 'object' && entry !== null && typeof entry.entityId === 'string' && CHANGE_ACTIONS.has(String(entry.action));
}
