import { revealInBox, spanOf } from '../shared/reveal';

// Room kept between what is revealed and the dialog's edges.
const GAP = 12;

/**
 * Scrolls the dialog that holds `elements` so that all of them lie in view
 * below its sticky header; the engine's own scrolling would leave them under
 * the header, or below the dialog's bottom edge.
 */
export function revealInDialog(...elements: Element[]): void {
  const box = elements[0]?.closest<HTMLElement>('[role=dialog]');
  if (!box) return;
  revealInBox(box, spanOf(elements.map((element) => element.getBoundingClientRect())), { header: box.querySelector('header'), gap: GAP });
}

/**
 * Before the engine points its "fill out this field" notice at an invalid
 * field, brings the field and its label into view below the dialog's header.
 */
export function revealBelowHeader(field: HTMLInputElement): void {
  const label = field.labels?.[0];
  revealInDialog(field, ...(label ? [label] : []));
}
