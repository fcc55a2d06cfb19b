// The pure parts of the page's drop-down: where its open list goes and how
// the keys move through it.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface ListPlace {
  left: number;
  top: number;
  minWidth: number;
  maxWidth: number;
  maxHeight: number;
}

/** Room kept free between the list and the window's edges, and between the list and its control. */
export const WINDOW_MARGIN = 8;
const GAP = 4;
/** A list longer than this scrolls, however much room the window has. */
export const LIST_MAX_HEIGHT = 280;

/**
 * The open list's place in the window: below its control, or above it when
 * the list does not fit below and there is more room above; never wider
 * or taller than the window allows, at least as wide as the control, and
 * moved left rather than past the window's right edge.
 */
export function placeList(control: Box, list: { width: number; height: number }, view: { width: number; height: number }): ListPlace {
  const below = view.height - control.bottom - GAP - WINDOW_MARGIN;
  const above = control.top - GAP - WINDOW_MARGIN;
  const goesBelow = list.height <= below || below >= above;
  const maxHeight = Math.max(0, Math.min(LIST_MAX_HEIGHT, goesBelow ? below : above));
  const height = Math.min(list.height, maxHeight);
  const maxWidth = Math.max(0, view.width - 2 * WINDOW_MARGIN);
  const minWidth = Math.min(control.right - control.left, maxWidth);
  const width = Math.min(Math.max(list.width, minWidth), maxWidth);
  const left = Math.max(WINDOW_MARGIN, Math.min(control.left, view.width - WINDOW_MARGIN - width));
  return {
    left,
    top: goesBelow ? control.bottom + GAP : control.top - GAP - height,
    minWidth,
    maxWidth,
    maxHeight,
  };
}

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
