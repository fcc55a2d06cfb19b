// Taking back on screen a change the host refused: what the change removed
// goes back where it stood, among whatever the list holds by then.

/** An element a change removed, with its place in the list it was removed from. */
export interface Removed<T> {
  item: T;
  index: number;
}

/** The elements that `keeps` does not keep, each with its place; the list itself is not changed. */
export function removedFrom<T>(list: readonly T[], keeps: (item: T) => boolean): Removed<T>[] {
  const removed: Removed<T>[] = [];
  list.forEach((item, index) => {
    if (!keeps(item)) removed.push({ item, index });
  });
  return removed;
}

/**
 * The list with the removed elements back at their places (at the end when
 * the list has meanwhile grown shorter). An element whose key the list holds
 * by then (a load brought it back) is not added again.
 */
export function putBack<T>(list: readonly T[], removed: readonly Removed<T>[], key: (item: T) => string): T[] {
  if (removed.length === 0) return [...list];
  const held = new Set(list.map(key));
  const result = [...list];
  for (const { item, index } of removed) {
    if (held.has(key(item))) continue;
    result.splice(Math.min(index, result.length), 0, item);
  }
  return result;
}
