import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { recordGone, savedUniverseId } from '../../../src/screens/editor/saveRules';

const record = (id: string, universeId: string) => ({ id, universeId }) as Entity;
const loaded = [record('a', 'home'), record('b', 'home')];

describe('savedUniverseId', () => {
  it.each([
    ['an edited record keeps its own universe', record('a', 'home'), 'other', 'home'],
    ['a new record goes where its editor opened', null, 'other', 'other'],
    ['a new record opened without a universe', null, '', ''],
  ])('%s', (_, edited, openedIn, expected) => {
    expect(savedUniverseId(edited, openedIn)).toBe(expected);
  });
});

describe('recordGone', () => {
  it.each([
    ['loaded in the shown universe', 'a', 'home', 'home', false, false],
    ['its delete still waits for the backend', 'a', 'home', 'home', true, true],
    ['missing from the shown universe (deleted)', 'x', 'home', 'home', false, true],
    ['of another universe than the one shown', 'x', 'home', 'other', false, false],
    ['of another universe, being deleted', 'x', 'home', 'other', true, true],
    ['no universe shown and none of its own, not loaded', 'x', '', '', false, true],
  ])('a record %s', (_, id, universeId, shownUniverse, beingDeleted, gone) => {
    expect(recordGone({ id, universeId }, { currentUniverseId: shownUniverse, entities: loaded }, beingDeleted)).toBe(gone);
  });
});
