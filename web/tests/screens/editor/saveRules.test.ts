import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { savedUniverseId } from '../../../src/screens/editor/saveRules';

const record = (id: string, universeId: string) => ({ id, universeId }) as Entity;

describe('savedUniverseId', () => {
  it.each([
    ['an edited record keeps its own universe', record('a', 'home'), 'other', 'home'],
    ['a new record goes where its editor opened', null, 'other', 'other'],
    ['a new record opened without a universe', null, '', ''],
  ])('%s', (_, edited, openedIn, expected) => {
    expect(savedUniverseId(edited, openedIn)).toBe(expected);
  });
});
