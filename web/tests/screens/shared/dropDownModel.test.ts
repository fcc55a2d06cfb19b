import { describe, expect, it } from 'vitest';
import { movedIndex, typeAheadIndex, type MoveKey } from '../../../src/screens/shared/dropDownModel';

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
