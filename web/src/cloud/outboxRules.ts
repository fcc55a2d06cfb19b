import { isJournalEntry, type ChangeAction, type QueuedChange } from './journalTypes';

// The rules of the outbox, on the journal as a list: which entries a replay
// sends, in which order and for whom; which entries a write that the backend
// took makes needless; how many changes wait; and what a refused record
// request is sent as instead.

/** An entry that names the account that made it. */
export type SendableChange = QueuedChange & { userId: string };

/** The id of an element of the journal, which may be damaged. */
export const idOf = (element: unknown): unknown => (element as { id?: unknown } | null)?.id;

/**
 * Whether a replay can send an element of the journal: a whole entry that
 * names its account. Entries written before entries named their account
 * cannot be sent (nor told whether they reached the backend), and count as sent.
 */
export function isSendable(element: unknown): element is SendableChange {
  if (!isJournalEntry(element)) return false;
  const entry = element as Partial<QueuedChange>;
  return (
    typeof entry.id === 'string' &&
    typeof entry.userId === 'string' &&
    entry.userId !== '' &&
    typeof entry.payload === 'object' &&
    entry.payload !== null
  );
}

/** The journal without what no replay can send (see isSendable). */
export function withoutUnsendable<T>(journal: readonly T[]): T[] {
  return journal.filter(isSendable);
}

/**
 * What a replay sends for a user, in this order: that account's entries,
 * oldest first, so each record's go in the order they were made. Entries on
 * their first attempt are being sent by their own write; other accounts'
 * entries wait for them.
 */
export function replayOrder(journal: readonly unknown[], userId: string, firstAttempt: ReadonlySet<string>): SendableChange[] {
  return journal.filter((entry): entry is SendableChange => isSendable(entry) && entry.userId === userId && !firstAttempt.has(entry.id));
}

/** How many of a user's changes wait for the backend (those on their first attempt aside). */
export function waitingCount(journal: readonly unknown[], userId: string, firstAttempt: ReadonlySet<string>): number {
  return replayOrder(journal, userId, firstAttempt).length;
}

/**
 * Whether a new entry starts on its first attempt, not counted as waiting
 * until that fails. Not when an entry of the user's record waits already: its
 * change has not reached the backend, and the compaction may fold it into the
 * new one.
 */
export function startsOnFirstAttempt(
  journal: readonly unknown[],
  change: Pick<SendableChange, 'entityId' | 'userId'>,
  firstAttempt: ReadonlySet<string>,
): boolean {
  return !replayOrder(journal, change.userId, firstAttempt).some((entry) => entry.entityId === change.entityId);
}

/**
 * The ids of the entries of the same account's record that stand before the
 * given entry: each write carries the record's whole state (or its removal),
 * so once the backend has taken a change, the earlier ones are needless.
 */
export function earlierOfRecord(journal: readonly unknown[], entryId: string): string[] {
  const at = journal.findIndex((entry) => idOf(entry) === entryId);
  const taken = journal[at];
  if (!isSendable(taken)) return [];
  return journal
    .slice(0, at)
    .filter((entry): entry is SendableChange => isSendable(entry) && entry.entityId === taken.entityId && entry.userId === taken.userId)
    .map((entry) => entry.id);
}

/** Each record's entries of a user, by id: what a write of the record made outside the journal supersedes. */
export function entriesByRecord(journal: readonly unknown[], userId: string): Map<string, string[]> {
  const byRecord = new Map<string, string[]>();
  for (const entry of journal) {
    if (!isSendable(entry) || entry.userId !== userId) continue;
    const ids = byRecord.get(entry.entityId);
    if (ids) ids.push(entry.id);
    else byRecord.set(entry.entityId, [entry.id]);
  }
  return byRecord;
}

/** The journal without the entries of those ids. */
export function withoutEntries<T>(journal: readonly T[], ids: ReadonlySet<string>): T[] {
  return journal.filter((entry) => !ids.has(idOf(entry) as string));
}

const errorCode = (error: unknown): unknown => (error as { code?: unknown } | null)?.code;

/**
 * The request that a refused record request is sent as instead, by what the
 * refusal says: a create whose row the backend holds already ("23505")
 * overwrites this user's row; an update that found no row ("PGRST116", none
 * answered) creates it. Anything else stays refused. A delete that matches no
 * row is no refusal at all.
 */
export function fallbackRequest(action: ChangeAction, error: unknown): 'updateOwnEntity' | 'createEntity' | null {
  const code = errorCode(error);
  if (action === 'create' && code === '23505') return 'updateOwnEntity';
  if (action === 'update' && code === 'PGRST116') return 'createEntity';
  return null;
}

/** A request that never reached the service fails with an empty code (or none). */
export function neverReached(error: unknown): boolean {
  const code = errorCode(error);
  return code === undefined || code === null || code === '';
}

/**
 * The journal without the pair's link rows: the host no longer holds the
 * link, so no replay may send it again. The same list when no entry carries it.
 */
export function withoutLinkRows(journal: QueuedChange[], sourceId: string, targetId: string): QueuedChange[] {
  const isPair = (link: unknown) => {
    const row = link as { sourceId?: unknown; targetId?: unknown } | null;
    return row?.sourceId === sourceId && row?.targetId === targetId;
  };
  let changed = false;
  const next = journal.map((entry) => {
    const links: unknown = (entry as Partial<QueuedChange> | null)?.links;
    if (!Array.isArray(links) || !links.some(isPair)) return entry;
    changed = true;
    return { ...entry, links: links.filter((link) => !isPair(link)) as QueuedChange['links'] };
  });
  return changed ? next : journal;
}
