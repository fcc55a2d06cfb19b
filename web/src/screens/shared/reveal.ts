// Scrolling a box just enough that something inside it can be seen whole:
// a drop-down's active option in its list, a field or an open list in the
// editor below its sticky header, a box that has just opened.

/** Vertical extent, in one coordinate system for all spans of a call. */
export interface Span {
  top: number;
  bottom: number;
}

export interface RevealOptions {
  /** The visible part ends above this (a sticky header's bottom edge). */
  coveredTo?: number;
  /** Room kept between the target and the visible part's edges. */
  gap?: number;
}

/**
 * How far a scrolling box must scroll so that `target` lies fully in its
 * visible part `view` (below `coveredTo`, with the gap); 0 when it already
 * does. A target taller than the room shows its top.
 */
export function scrollToReveal(view: Span, target: Span, { coveredTo = -Infinity, gap = 0 }: RevealOptions = {}): number {
  const roomTop = Math.max(view.top, coveredTo) + gap;
  const roomBottom = view.bottom - gap;
  if (target.top < roomTop) return target.top - roomTop;
  if (target.bottom > roomBottom) return Math.min(target.bottom - roomBottom, target.top - roomTop);
  return 0;
}

/** The smallest span holding all of the given boxes. */
export function spanOf(boxes: readonly Span[]): Span {
  return { top: Math.min(...boxes.map((box) => box.top)), bottom: Math.max(...boxes.map((box) => box.bottom)) };
}

/**
 * Scrolls `box` so that `target` (a span in the window's coordinates) lies in
 * the part of it that the window shows, below a sticky `header` inside it.
 */
export function revealInBox(box: HTMLElement, target: Span, { header, gap }: { header?: Element | null; gap?: number } = {}): void {
  const outer = box.getBoundingClientRect();
  const top = outer.top + box.clientTop;
  const view = { top: Math.max(top, 0), bottom: Math.min(top + box.clientHeight, window.innerHeight) };
  const delta = scrollToReveal(view, target, { coveredTo: header?.getBoundingClientRect().bottom, gap });
  if (delta !== 0) box.scrollTop += delta;
}

/** Scrolls a list so that one of its entries shows whole; the list alone moves. */
export function revealEntry(list: HTMLElement, entry: HTMLElement): void {
  // In the list's own content coordinates: the entry's offset parent is the list.
  const view = { top: list.scrollTop, bottom: list.scrollTop + list.clientHeight };
  const delta = scrollToReveal(view, { top: entry.offsetTop, bottom: entry.offsetTop + entry.offsetHeight });
  if (delta !== 0) list.scrollTop += delta;
}

/** A ref callback: the element, once it appears, scrolls into view just enough to show whole. */
export const revealWhenShown = (element: HTMLElement | null): void => element?.scrollIntoView?.({ block: 'nearest' });
