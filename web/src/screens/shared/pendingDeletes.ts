// Records whose delete still waits for the hosted backend. The panel goes on
// showing such a record meanwhile; nothing may write it back (an edit, an
// image) or the host would hold it again and it would return at the next load.
// Both deletes (the panel's, the map's) mark their record here.

const pending = new Map<string, number>();

/** Marks the record as being deleted; the answer takes the mark away again. */
export function markBeingDeleted(id: string): () => void {
  pending.set(id, (pending.get(id) ?? 0) + 1);
  let marked = true;
  return () => {
    if (!marked) return;
    marked = false;
    const left = (pending.get(id) ?? 1) - 1;
    if (left > 0) pending.set(id, left);
    else pending.delete(id);
  };
}

export function isBeingDeleted(id: string): boolean {
  return pending.has(id);
}
