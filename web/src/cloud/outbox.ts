import { useAppStore, type AppStore } from '../store';
import { compactJournal } from './journalCompaction';
import type { NewChange, QueuedChange } from './journalTypes';
import {
  earlierOfRecord,
  entriesByRecord,
  idOf,
  replayOrder,
  startsOnFirstAttempt,
  waitingCount,
  withoutEntries,
  withoutLinkRows,
  withoutUnsendable,
  type SendableChange,
} from './outboxRules';
import { journalEntry, loadSyncQueue, saveSyncQueue } from './syncQueue';

// The journal is the outbox: a change stays in it until the backend has taken
// it. What local storage has no room for waits in memory behind it, for as
// long as the page runs.
let unstored: QueuedChange[] = [];
// Entries whose first send has not ended: being sent, not yet waiting.
const firstAttempt = new Set<string>();

/** Every entry, oldest first: the stored journal, then what did not fit into it. */
export function outboxEntries(): QueuedChange[] {
  const stored = loadSyncQueue();
  return unstored.length === 0 ? stored : [...stored, ...unstored];
}

// Stores the outbox as it is now. When local storage refuses, the entries it
// holds stay as they are (less those gone) and the rest waits in memory.
function keep(next: QueuedChange[]): void {
  try {
    saveSyncQueue(next);
    unstored = [];
    return;
  } catch {
    // No room: see below.
  }
  const stored = loadSyncQueue();
  const storedIds = new Set(stored.map(idOf));
  const stays = next.filter((entry) => storedIds.has(idOf(entry)));
  if (stays.length !== stored.length) {
    try {
      saveSyncQueue(stays);
    } catch {
      // Even the smaller list is refused; what is stored stays.
    }
  }
  unstored = next.filter((entry) => !storedIds.has(idOf(entry)));
}

export interface AddedChange {
  entry: QueuedChange;
  /** The account's entries of the record that stood before it: needless once it is taken. */
  earlier: string[];
}

/** Appends a change of the signed-in account, compacting the outbox. Never throws. */
export function addToOutbox(change: NewChange & { userId: string }): AddedChange {
  const before = outboxEntries();
  const entry = journalEntry(change);
  if (startsOnFirstAttempt(before, change, firstAttempt)) firstAttempt.add(entry.id);
  const next = compactJournal([...before, entry]);
  keep(next);
  return { entry, earlier: earlierOfRecord(next, entry.id) };
}

/**
 * Appends changes of the signed-in account in one go, after taking out the
 * entries they make needless, compacting once. Never throws.
 */
export function addAllToOutbox(changes: readonly (NewChange & { userId: string })[], superseded: Iterable<string> = []): void {
  const before = withoutEntries(outboxEntries(), new Set(superseded));
  keep(compactJournal([...before, ...changes.map(journalEntry)]));
}

export function isInOutbox(entryId: string): boolean {
  return outboxEntries().some((entry) => idOf(entry) === entryId);
}

// Removes the entries of those ids from the outbox as read.
function removeFrom(entries: QueuedChange[], ids: Iterable<string>): void {
  const next = withoutEntries(entries, new Set(ids));
  if (next.length !== entries.length) keep(next);
}

/** Removes the entries of those ids. */
export function removeFromOutbox(ids: Iterable<string>): void {
  removeFrom(outboxEntries(), ids);
}

/** The backend has taken the change: it leaves, and with it the earlier entries of its record. */
export function takeFromOutbox(entryId: string, earlier: Iterable<string> = []): void {
  firstAttempt.delete(entryId);
  const entries = outboxEntries();
  removeFrom(entries, [entryId, ...earlier, ...earlierOfRecord(entries, entryId)]);
}

/** The host no longer holds the pair's link: the waiting changes stop carrying it. */
export function dropLinkFromOutbox(sourceId: string, targetId: string): void {
  const entries = outboxEntries();
  const next = withoutLinkRows(entries, sourceId, targetId);
  if (next !== entries) keep(next);
}

/** A first send failed: from now on the change counts as waiting. */
export function endFirstAttempt(entryId: string): void {
  firstAttempt.delete(entryId);
}

/** Drops the entries no replay can send (written before entries named their account, or damaged). */
export function dropUnsendable(): void {
  const entries = outboxEntries();
  const sendable = withoutUnsendable(entries);
  if (sendable.length !== entries.length) keep(sendable);
}

/** A user's waiting entries, oldest first, for a replay. */
export function waitingEntries(userId: string): SendableChange[] {
  return replayOrder(outboxEntries(), userId, firstAttempt);
}

/** Each record's entries of a user, by id. */
export function outboxByRecord(userId: string): Map<string, string[]> {
  return entriesByRecord(outboxEntries(), userId);
}

/**
 * Sets the status line from the signed-in user's waiting changes: synced only
 * when none waits, otherwise offline with their number.
 */
export function showOutboxState(store: AppStore = useAppStore): void {
  const state = store.getState();
  const user = state.auth.user;
  if (!user) return;
  const waiting = waitingCount(outboxEntries(), user.id, firstAttempt);
  const status = waiting > 0 ? 'offline' : 'synced';
  if (state.syncStatus !== status) state.setSyncStatus(status);
  if (state.pendingCount !== waiting) state.setPendingCount(waiting);
}

/** Forgets what only memory held, as a new page would (for tests). */
export function forgetUnstoredChanges(): void {
  unstored = [];
  firstAttempt.clear();
}
