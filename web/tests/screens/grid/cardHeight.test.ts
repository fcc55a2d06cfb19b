import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { cardHeight, estimateCardHeight, noteCardHeight, wrappedLines } from '../../../src/screens/grid/cardHeight';

function record(fields: Partial<Entity> = {}): Entity {
  return { id: 'a', universeId: 'u', type: 'character', name: 'Aren', data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '', ...fields };
}

describe('card heights', () => {
  it.each([
    ['', 100, 0],
    ['one line', 100, 1],
    ['two words', 5 * 10, 2],
    ['a b c d', 3 * 10, 2],
    ['abcdefghij', 4 * 10, 3],
  ])('wraps %j in %d px at 10 px a character into %d lines', (text, width, lines) => {
    expect(wrappedLines(text, width, 10)).toBe(lines);
  });

  it('grows with a longer name, an alias, more tags and a narrower column', () => {
    const plain = estimateCardHeight(record(), 280, 'en');
    const longName = estimateCardHeight(record({ name: 'Aren Vale of the Salt Marshes and the Iron Crown' }), 280, 'en');
    const alias = estimateCardHeight(record({ data: { aliases: ['Shade'] } }), 280, 'en');
    const tags = estimateCardHeight(record({ tags: ['north', 'exile'] }), 280, 'en');
    const manyTags = estimateCardHeight(record({ tags: Array.from({ length: 12 }, (_, i) => `tag number ${i}`) }), 280, 'en');
    expect(longName).toBeGreaterThan(plain);
    expect(alias).toBeGreaterThan(plain);
    expect(tags).toBeGreaterThan(plain);
    expect(manyTags).toBeGreaterThan(tags);
    expect(estimateCardHeight(record({ name: 'Aren Vale of the Salt Marshes' }), 240, 'en')).toBeGreaterThanOrEqual(
      estimateCardHeight(record({ name: 'Aren Vale of the Salt Marshes' }), 600, 'en'),
    );
  });

  it('counts at most three lines of a name and two of an alias line, as the card cuts them', () => {
    const threeLines = estimateCardHeight(record({ name: 'Aren Vale of the Salt Marshes and the Iron Crown of the North Sea' }), 240, 'en');
    const huge = estimateCardHeight(record({ name: 'X'.repeat(10_000), data: { aliases: ['Y'.repeat(5_000)] } }), 240, 'en');
    const plain = estimateCardHeight(record(), 240, 'en');
    expect(huge).toBeLessThan(plain + 2 * 23.75 + 2 * 18.75 + 1);
    expect(huge).toBeGreaterThanOrEqual(threeLines);
  });

  it('keeps a measured height per record, width and language', () => {
    const entity = record();
    const guess = cardHeight(entity, 280, 'en');
    expect(noteCardHeight(entity, 280, 'en', guess + 30)).toBe(true);
    expect(noteCardHeight(entity, 280, 'en', guess + 30)).toBe(false);
    expect(cardHeight(entity, 280, 'en')).toBe(guess + 30);
    expect(cardHeight(entity, 300, 'en')).not.toBe(guess + 30);
    expect(cardHeight(entity, 280, 'tr')).not.toBe(guess + 30);
    // An edited record is a new object, measured afresh.
    expect(cardHeight({ ...entity, name: 'Bryn' }, 280, 'en')).toBe(guess);
  });
});
