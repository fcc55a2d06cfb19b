import { describe, expect, it } from 'vitest';
import { LIST_MAX_HEIGHT, movedIndex, placeList, typeAheadIndex, type MoveKey } from '../../../src/screens/shared/dropDownModel';

const VIEW = { width: 960, height: 600 };
const control = (left: number, top: number, width = 120, height = 30) => ({ left, top, right: left + width, bottom: top + height });

describe('placeList', () => {
  it.each([
    ['below when it fits', control(100, 100), { width: 80, height: 200 }, { left: 100, top: 134, minWidth: 120, maxHeight: LIST_MAX_HEIGHT }],
    ['above when it does not fit below and there is more room above', control(100, 500), { width: 80, height: 200 }, { left: 100, top: 296, maxHeight: LIST_MAX_HEIGHT }],
    ['below, scrolling, when below has more room than above', control(100, 250), { width: 80, height: 400 }, { top: 284, maxHeight: LIST_MAX_HEIGHT }],
    ['above, cut to the room above, near the bottom edge', control(100, 200, 120, 380), { width: 80, height: 400 }, { top: 8, maxHeight: 188 }],
    ['moved left instead of past the right edge', control(900, 100, 50), { width: 200, height: 50 }, { left: 752, minWidth: 50 }],
    ['never wider than the window', control(20, 100), { width: 2000, height: 50 }, { left: 8, maxWidth: 944 }],
  ])('%s', (_what, box, list, expected) => {
    expect(placeList(box, list, VIEW)).toMatchObject(expected);
  });

  it('keeps a list inside a window barely taller than its control', () => {
    const place = placeList(control(10, 5, 100, 20), { width: 50, height: 300 }, { width: 300, height: 40 });
    expect(place.top).toBeGreaterThanOrEqual(0);
    expect(place.top + place.maxHeight).toBeLessThanOrEqual(40);
  });
});

describe('movedIndex', () => {
  it.each<[MoveKey, number, number]>([
    ['ArrowDown', 0, 1],
    ['ArrowDown', 4, 4],
    ['ArrowUp', 3, 2],
    ['ArrowUp', 0, 0],
    ['ArrowUp', -1, 4],
    ['Home', 3, 0],
    ['End', 0, 4],
    ['PageDown', 1, 4],
    ['PageUp', 4, 0],
  ])('%s from %i goes to %i of five', (key, from, to) => {
    expect(movedIndex(key, from, 5)).toBe(to);
  });

  it('has nowhere to go in an empty list', () => {
    expect(movedIndex('ArrowDown', -1, 0)).toBe(-1);
  });
});

describe('typeAheadIndex', () => {
  const labels = ['Ebeveyn', 'Çocuk', 'Kardeş', 'Eş', 'Müttefik', 'Düşman', 'Mentor', 'Rakip'];
  it.each([
    ['the first label with that letter after the active one', 'm', 0, 4],
    ['the same letter again steps on', 'm', 4, 6],
    ['and round to the start', 'm', 6, 4],
    ['letters typed together search as a word', 'men', 4, 6],
    ['a word keeps the active label when it still fits', 'mü', 4, 4],
    ['case and accents aside', 'c', 0, 1],
    ['a repeated letter steps like one', 'ee', 0, 3],
    ['no label begins so', 'x', 2, -1],
  ])('%s', (_what, typed, active, expected) => {
    expect(typeAheadIndex(labels, typed, active)).toBe(expected);
  });
});
