import { describe, expect, it } from 'vitest';
import { scrollToReveal } from '../../../src/screens/editor/revealField';

// A dialog from 30 to 570 in the window whose sticky header ends at 94.
const view = { top: 30, bottom: 570 };
const header = 94;

describe('scrolling an invalid field and its label into view below the sticky header', () => {
  it.each<[string, { top: number; bottom: number }, number]>([
    ['under the header: up until it lies below it with a gap', { top: -1, bottom: 59 }, -1 - 106],
    ['above the dialog: up the same way', { top: -400, bottom: -340 }, -400 - 106],
    ['already in view below the header: no scroll', { top: 120, bottom: 180 }, 0],
    ['below the view: down until its bottom is in view with a gap', { top: 600, bottom: 660 }, 660 - 558],
    ['taller than the room: its top is shown below the header', { top: 300, bottom: 1000 }, 300 - 106],
  ])('%s', (_, target, expected) => {
    expect(scrollToReveal(view, header, target)).toBe(expected);
  });

  it('without a header the top of the view is the limit', () => {
    expect(scrollToReveal(view, 0, { top: 10, bottom: 40 })).toBe(10 - 42);
  });
});
