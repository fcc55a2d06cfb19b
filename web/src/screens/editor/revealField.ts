/** Vertical extent in window coordinates. */
export interface Span {
  top: number;
  bottom: number;
}

const GAP = 12;

/**
 * How far a scrolling box must scroll so that `target` lies fully in its
 * visible part `view`, below `coveredTo` (the bottom of its sticky header),
 * with a small gap; 0 when it already does. A target taller than the room
 * shows its top.
 */
export function scrollToReveal(view: Span, coveredTo: number, target: Span): number {
  const roomTop = Math.max(view.top, coveredTo) + GAP;
  const roomBottom = view.bottom - GAP;
  if (target.top < roomTop) return target.top - roomTop;
  if (target.bottom > roomBottom) return Math.min(target.bottom - roomBottom, target.top - roomTop);
  return 0;
}

/**
 * Before the engine points its "fill out this field" notice at an invalid
 * field, scrolls the dialog so that the field and its label lie below the
 * dialog's sticky header; the engine's own scrolling would leave them under it.
 */
export function revealBelowHeader(field: HTMLInputElement): void {
  const box = field.closest<HTMLElement>('[role=dialog]');
  const header = box?.querySelector('header');
  if (!box || !header) return;
  const label = field.labels?.[0];
  const own = field.getBoundingClientRect();
  const caption = label ? label.getBoundingClientRect() : own;
  const view = box.getBoundingClientRect();
  const delta = scrollToReveal(
    { top: view.top, bottom: Math.min(view.bottom, window.innerHeight) },
    header.getBoundingClientRect().bottom,
    { top: Math.min(own.top, caption.top), bottom: Math.max(own.bottom, caption.bottom) },
  );
  if (delta !== 0) box.scrollTop += delta;
}
