import { isJournalEntry as isEntry, type JournalEntry } from './journalTypes';

/**
 * Drops every entry whose effect a later entry of the same record makes
 * invisible, keeping the others unchanged and in order.
 *
 * Replaying a journal means applying its entries in order to what the backend
 * held before the first one, skipping an entry that fails as the page does: a
 * "create" fails when the row exists, an "update" when it does not, a "delete"
 * never. The journal cannot know whether a record existed before, so the rule
 * keeps the end state of every record for both starts:
 * - a "delete" supersedes every earlier entry of its record (the row is gone
 *   whatever came before);
 * - an "update" supersedes every earlier "update" of its record (updates never
 *   change whether the row exists, and the later one writes over the content);
 * - a "create" that follows a "create" of its record with no "delete" between
 *   can never succeed (the row exists by then, or existed all along).
 * So a record keeps at most three entries: "delete", "create", "update".
 * The outbox sends a create whose row exists as an update and an update whose
 * row is missing as a create, so each entry it takes leaves the record's whole
 * state; the rule keeps every record's last entry (but for a create after a
 * create of the record, which the page never writes), so it holds there too.
 */
export function compactJournal<T extends JournalEntry>(journal: readonly T[]): T[] {
  const keep = new Array<boolean>(journal.length).fill(false);
  // Per record: whether a later delete or update has been seen, walking back.
  const laterDelete = new Set<string>();
  const laterUpdate = new Set<string>();
  for (let index = journal.length - 1; index >= 0; index -= 1) {
    const entry = journal[index];
    // An element of a damaged journal that is no entry is kept as it is.
    if (!isEntry(entry)) {
      keep[index] = true;
      continue;
    }
    const { entityId, action } = entry;
    if (laterDelete.has(entityId)) continue;
    if (action === 'delete') {
      laterDelete.add(entityId);
      keep[index] = true;
    } else if (action === 'update') {
      if (!laterUpdate.has(entityId)) keep[index] = true;
      laterUpdate.add(entityId);
    } else {
      keep[index] = true;
    }
  }
  // Walking forward: a create after a kept create of the record (no delete between) goes.
  const created = new Set<string>();
  return journal.filter((entry, index) => {
    if (!keep[index]) return false;
    if (!isEntry(entry)) return true;
    if (entry.action === 'delete') created.delete(entry.entityId);
    if (entry.action !== 'create') return true;
    if (created.has(entry.entityId)) return false;
    created.add(entry.entityId);
    return true;
  });
}
