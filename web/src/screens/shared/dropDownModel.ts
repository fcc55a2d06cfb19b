// The pure parts of the page's drop-down: how the keys move through its open
// list. Where the list goes is the page's one pop-up placement (popupPlace).

/** Keys that move the active entry of an open list. */
export type MoveKey = 'ArrowDown' | 'ArrowUp' | 'Home' | 'End' | 'PageDown' | 'PageUp';

const PAGE = 10;

export function isMoveKey(key: string): key is MoveKey {
  return key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End' || key === 'PageDown' || key === 'PageUp';
}

/** The entry a key moves to, from `active` among `count` entries; it stops at either end. */
export function movedIndex(key: MoveKey, active: number, count: number): number {
  if (count === 0) return -1;
  const last = count - 1;
  switch (key) {
    case 'Home':
      return 0;
    case 'End':
      return last;
    case 'ArrowDown':
      return Math.min(last, active + 1);
    case 'ArrowUp':
      return active < 0 ? last : Math.max(0, active - 1);
    case 'PageDown':
      return Math.min(last, Math.max(0, active) + PAGE);
    case 'PageUp':
      return Math.max(0, active - PAGE);
  }
}

// A named locale: the web view's default here is the POSIX one, which tells
// "H" from "h". English order treats letters alike apart from case and accents.
const sameLetters = new Intl.Collator('en', { sensitivity: 'base' });
const startsWith = (label: string, typed: string) => sameLetters.compare(label.slice(0, typed.length), typed) === 0;

/**
 * The entry that typed letters lead to: the first label, from the active
 * entry on and round to the start, that begins with the typed text (case
 * and accents aside). The same letter typed again steps to the next label
 * beginning with it. -1 when none begins so.
 */
export function typeAheadIndex(labels: readonly string[], typed: string, active: number): number {
  if (typed === '' || labels.length === 0) return -1;
  const chars = [...typed];
  const repeated = chars.length > 1 && chars.every((char) => char === chars[0]);
  const wanted = repeated ? chars[0]! : typed;
  // A fresh search keeps the active entry when it still fits; a repeated letter moves on.
  const first = repeated || chars.length === 1 ? active + 1 : Math.max(0, active);
  for (let step = 0; step < labels.length; step += 1) {
    const index = (((first + step) % labels.length) + labels.length) % labels.length;
    if (startsWith(labels[index]!, wanted)) return index;
  }
  return -1;
}
