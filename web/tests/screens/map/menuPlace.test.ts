import { describe, expect, it } from 'vitest';
import { MENU_MARGIN, MENU_MAX_WIDTH, menuBounds, placeMenu } from '../../../src/screens/map/core/menuPlace';

const WINDOW = { width: 1200, height: 800 };

describe('context menu placement', () => {
  it.each([
    ['room below and to the right: at the pointer', { x: 300, y: 200 }, { width: 200, height: 150 }, { left: 300, top: 200 }],
    ['at the right edge: to the left of the pointer', { x: 1100, y: 200 }, { width: 200, height: 150 }, { left: 900, top: 200 }],
    ['at the bottom edge: above the pointer', { x: 300, y: 700 }, { width: 200, height: 150 }, { left: 300, top: 550 }],
    ['in the bottom right corner: above and to the left', { x: 1190, y: 790 }, { width: 200, height: 150 }, { left: 990, top: 640 }],
    ['just fits below, with the margin', { x: 300, y: 642 }, { width: 200, height: 150 }, { left: 300, top: 642 }],
    ['one pixel more: above', { x: 300, y: 643 }, { width: 200, height: 150 }, { left: 300, top: 493 }],
    // Neither below nor above: as low as the window allows.
    ['taller than either side: held against the bottom margin', { x: 300, y: 400 }, { width: 200, height: 600 }, { left: 300, top: 192 }],
    ['as tall as the window allows: at the top margin', { x: 300, y: 700 }, { width: 200, height: 784 }, { left: 300, top: MENU_MARGIN }],
    ['pointer inside the margin: the margin', { x: 2, y: 3 }, { width: 200, height: 150 }, { left: MENU_MARGIN, top: MENU_MARGIN }],
    ['pointer inside the far margin: against it', { x: 1197, y: 798 }, { width: 200, height: 150 }, { left: 992, top: 642 }],
  ])('%s', (_case, pointer, size, place) => {
    expect(placeMenu(pointer, size, WINDOW)).toEqual(place);
  });

  it('always lies inside the window less its margin when no larger than the bounds', () => {
    for (const window of [WINDOW, { width: 960, height: 600 }]) {
      const { maxWidth, maxHeight } = menuBounds(window);
      for (const width of [180, maxWidth]) {
        for (const height of [40, 300, maxHeight]) {
          for (let x = 0; x <= window.width; x += 40) {
            for (let y = 0; y <= window.height; y += 40) {
              const { left, top } = placeMenu({ x, y }, { width, height }, window);
              expect(left).toBeGreaterThanOrEqual(MENU_MARGIN);
              expect(top).toBeGreaterThanOrEqual(MENU_MARGIN);
              expect(left + width).toBeLessThanOrEqual(window.width - MENU_MARGIN);
              expect(top + height).toBeLessThanOrEqual(window.height - MENU_MARGIN);
            }
          }
        }
      }
    }
  });

  it('is never taller than the window less a margin on each side, nor wider than its cap', () => {
    expect(menuBounds({ width: 1200, height: 800 })).toEqual({ maxWidth: MENU_MAX_WIDTH, maxHeight: 784 });
    expect(menuBounds({ width: 960, height: 600 })).toEqual({ maxWidth: MENU_MAX_WIDTH, maxHeight: 584 });
    expect(menuBounds({ width: 200, height: 10 })).toEqual({ maxWidth: 184, maxHeight: 0 });
  });
});
