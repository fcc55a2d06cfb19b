import { describe, expect, it } from 'vitest';
import { scrollToReveal, spanOf } from '../../../src/screens/shared/reveal';

// A dialog from 30 to 570 in the window whose sticky header ends at 94, with a gap of 12.
const view = { top: 30, bottom: 570 };
const header = { coveredTo: 94, gap: 12 };

describe('scrolling something into view below a sticky header', () => {
  it.each<[string, { top: number; bottom: number }, number]>([
    ['under the header: up until it lies below it with a gap', { top: -1, bottom: 59 }, -1 - 106],
    ['above the dialog: up the same way', { top: -400, bottom: -340 }, -400 - 106],
    ['already in view below the header: no scroll', { top: 120, bottom: 180 }, 0],
    ['below the view: down until its bottom is in view with a gap', { top: 600, bottom: 660 }, 660 - 558],
    ['taller than the room: its top is shown below the header', { top: 300, bottom: 1000 }, 300 - 106],
  ])('%s', (_, target, expected) => {
    expect(scrollToReveal(view, target, header)).toBe(expected);
  });

  it('without a header the top of the view is the limit', () => {
    expect(scrollToReveal(view, { top: 10, bottom: 40 }, { gap: 12 })).toBe(10 - 42);
  });
});

describe("scrolling a list's entry into view", () => {
  // A list showing its content from 100 to 300.
  const list = { top: 100, bottom: 300 };
  it.each<[string, { top: number; bottom: number }, number]>([
    ['inside: no scroll', { top: 150, bottom: 180 }, 0],
    ['touching both edges: no scroll', { top: 100, bottom: 300 }, 0],
    ['above: up to its top', { top: 60, bottom: 90 }, -40],
    ['below: down to its bottom', { top: 290, bottom: 320 }, 20],
    ['half above: up to its top', { top: 90, bottom: 120 }, -10],
  ])('%s', (_, entry, expected) => {
    expect(scrollToReveal(list, entry)).toBe(expected);
  });
});

describe('the span of several boxes', () => {
  it('runs from the highest top to the lowest bottom', () => {
    expect(spanOf([{ top: 40, bottom: 60 }, { top: 10, bottom: 30 }, { top: 50, bottom: 90 }])).toEqual({ top: 10, bottom: 90 });
  });
});
