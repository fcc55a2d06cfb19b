import { describe, expect, it } from 'vitest';
import {
  LIST_MAX_HEIGHT,
  MENU_MAX_WIDTH,
  WINDOW_MARGIN,
  menuBounds,
  placeAlong,
  placeAtPointer,
  placeBelow,
  type AxisRule,
} from '../../../src/screens/shared/popupPlace';

describe('one axis', () => {
  const slide: AxisRule = { gap: 0, flip: true, tight: 'slide' };
  const shrink: AxisRule = { gap: 4, flip: true, tight: 'shrink', maxLength: 280 };
  const noFlip: AxisRule = { gap: 0, flip: false, tight: 'slide' };
  // A window 600 long: pop-ups live between 8 and 592.
  it.each<[string, { start: number; end: number }, number, AxisRule, { start: number; room: number }]>([
    ['fits after the anchor: there, the whole window as room', { start: 100, end: 100 }, 150, slide, { start: 100, room: 584 }],
    ['not after but before: flips', { start: 500, end: 500 }, 150, slide, { start: 350, room: 584 }],
    ['neither: slides against the far margin', { start: 300, end: 300 }, 500, slide, { start: 92, room: 584 }],
    ['longer than the window: at the near margin, cut to the window', { start: 300, end: 300 }, 900, slide, { start: 8, room: 584 }],
    ['may not flip: slides back from the far edge', { start: 500, end: 500 }, 150, noFlip, { start: 442, room: 584 }],
    ['an anchor inside the near margin opens at the margin', { start: 2, end: 2 }, 150, slide, { start: 8, room: 584 }],
    ['shrink, fits after: the room after, capped', { start: 100, end: 130 }, 200, shrink, { start: 134, room: 280 }],
    ['shrink, fits before: the room before', { start: 500, end: 530 }, 200, shrink, { start: 296, room: 280 }],
    ['shrink, neither, more room after: cut to it', { start: 250, end: 280 }, 400, shrink, { start: 284, room: 280 }],
    ['shrink, neither, more room before: cut to it', { start: 200, end: 580 }, 400, shrink, { start: 8, room: 188 }],
  ])('%s', (_what, anchor, length, rule, expected) => {
    expect(placeAlong(anchor, length, 600, rule)).toEqual(expected);
  });
});

const WINDOW = { width: 1200, height: 800 };

describe('context menu at the pointer', () => {
  it.each([
    ['room below and to the right: at the pointer', { x: 300, y: 200 }, { width: 200, height: 150 }, { left: 300, top: 200 }],
    ['at the right edge: to the left of the pointer', { x: 1100, y: 200 }, { width: 200, height: 150 }, { left: 900, top: 200 }],
    ['at the bottom edge: above the pointer', { x: 300, y: 700 }, { width: 200, height: 150 }, { left: 300, top: 550 }],
    ['in the bottom right corner: above and to the left', { x: 1190, y: 790 }, { width: 200, height: 150 }, { left: 990, top: 640 }],
    ['just fits below, with the margin', { x: 300, y: 642 }, { width: 200, height: 150 }, { left: 300, top: 642 }],
    ['one pixel more: above', { x: 300, y: 643 }, { width: 200, height: 150 }, { left: 300, top: 493 }],
    // Neither below nor above: as low as the window allows.
    ['taller than either side: held against the bottom margin', { x: 300, y: 400 }, { width: 200, height: 600 }, { left: 300, top: 192 }],
    ['as tall as the window allows: at the top margin', { x: 300, y: 700 }, { width: 200, height: 784 }, { left: 300, top: WINDOW_MARGIN }],
    ['pointer inside the margin: the margin', { x: 2, y: 3 }, { width: 200, height: 150 }, { left: WINDOW_MARGIN, top: WINDOW_MARGIN }],
    ['pointer inside the far margin: against it', { x: 1197, y: 798 }, { width: 200, height: 150 }, { left: 992, top: 642 }],
  ])('%s', (_case, pointer, size, place) => {
    expect(placeAtPointer(pointer, size, WINDOW)).toMatchObject(place);
  });

  it('always lies inside the window less its margin when no larger than the bounds', () => {
    for (const window of [WINDOW, { width: 960, height: 600 }]) {
      const { maxWidth, maxHeight } = menuBounds(window);
      for (const width of [180, maxWidth]) {
        for (const height of [40, 300, maxHeight]) {
          for (let x = 0; x <= window.width; x += 40) {
            for (let y = 0; y <= window.height; y += 40) {
              const { left, top } = placeAtPointer({ x, y }, { width, height }, window);
              expect(left).toBeGreaterThanOrEqual(WINDOW_MARGIN);
              expect(top).toBeGreaterThanOrEqual(WINDOW_MARGIN);
              expect(left + width).toBeLessThanOrEqual(window.width - WINDOW_MARGIN);
              expect(top + height).toBeLessThanOrEqual(window.height - WINDOW_MARGIN);
            }
          }
        }
      }
    }
  });

  it('is never taller than the window less a margin on each side, nor wider than its cap, wherever it lies', () => {
    expect(menuBounds({ width: 1200, height: 800 })).toEqual({ maxWidth: MENU_MAX_WIDTH, maxHeight: 784 });
    expect(menuBounds({ width: 960, height: 600 })).toEqual({ maxWidth: MENU_MAX_WIDTH, maxHeight: 584 });
    expect(menuBounds({ width: 200, height: 10 })).toEqual({ maxWidth: 184, maxHeight: 0 });
    expect(placeAtPointer({ x: 1100, y: 700 }, { width: 200, height: 150 }, WINDOW)).toMatchObject(menuBounds(WINDOW));
  });
});

const VIEW = { width: 960, height: 600 };
const control = (left: number, top: number, width = 120, height = 30) => ({ left, top, right: left + width, bottom: top + height });

describe("a drop-down's list at its control", () => {
  it.each([
    ['below when it fits', control(100, 100), { width: 80, height: 200 }, { left: 100, top: 134, minWidth: 120, maxHeight: LIST_MAX_HEIGHT }],
    ['above when it does not fit below and there is more room above', control(100, 500), { width: 80, height: 200 }, { left: 100, top: 296, maxHeight: LIST_MAX_HEIGHT }],
    ['below, scrolling, when below has more room than above', control(100, 250), { width: 80, height: 400 }, { top: 284, maxHeight: LIST_MAX_HEIGHT }],
    ['above, cut to the room above, near the bottom edge', control(100, 200, 120, 380), { width: 80, height: 400 }, { top: 8, maxHeight: 188 }],
    ['moved left instead of past the right edge', control(900, 100, 50), { width: 200, height: 50 }, { left: 752, minWidth: 50 }],
    ['never wider than the window', control(20, 100), { width: 2000, height: 50 }, { left: 8, maxWidth: 944 }],
  ])('%s', (_what, box, list, expected) => {
    expect(placeBelow(box, list, VIEW)).toMatchObject(expected);
  });

  it('keeps a list inside a window barely taller than its control', () => {
    const place = placeBelow(control(10, 5, 100, 20), { width: 50, height: 300 }, { width: 300, height: 40 });
    expect(place.top).toBeGreaterThanOrEqual(0);
    expect(place.top + place.maxHeight).toBeLessThanOrEqual(40);
  });

  it('never reaches past the window less its margin, wherever its control lies', () => {
    for (let top = 0; top <= VIEW.height - 30; top += 25) {
      for (let left = 0; left <= VIEW.width - 120; left += 60) {
        for (const list of [{ width: 80, height: 60 }, { width: 400, height: 500 }]) {
          const place = placeBelow(control(left, top), list, VIEW);
          const height = Math.min(list.height, place.maxHeight);
          const width = Math.min(Math.max(list.width, place.minWidth), place.maxWidth);
          expect(place.top).toBeGreaterThanOrEqual(WINDOW_MARGIN);
          expect(place.top + height).toBeLessThanOrEqual(VIEW.height - WINDOW_MARGIN);
          expect(place.left + width).toBeLessThanOrEqual(VIEW.width - WINDOW_MARGIN);
          // Never over its control.
          expect(place.top >= top + 30 || place.top + height <= top).toBe(true);
        }
      }
    }
  });
});
