import { describe, expect, it } from 'vitest';
import type { Entity, Link, Universe } from '../../../src/store';
import { linkStillShown, popupsMustClose, recordsStillShown, type ShownData } from '../../../src/screens/map/core/popupRules';

const record = (id: string): Entity =>
  ({ id, universeId: 'u', type: 'character', name: id.toUpperCase(), data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '' });
const HERE: Universe = { id: 'u', name: 'Burası', createdAt: '' };
const THERE: Universe = { id: 'v', name: 'Orası', createdAt: '' };
const A = record('a');
const B = record('b');
const entities = [A, B];
const links: Link[] = [{ sourceId: 'a', targetId: 'b' }];
const shown: ShownData = { currentUniverse: HERE, entities, links };

describe('when the map pop-ups must close', () => {
  it.each<[string, ShownData, boolean, boolean]>([
    ['nothing the map shows changed (another field did)', { ...shown }, false, false],
    ['the same universe chosen again as a new object', { ...shown, currentUniverse: { ...HERE } }, false, false],
    ['the records replaced from outside (an import, a reload)', { ...shown, entities: [A] }, false, true],
    ['the links replaced from outside (a delete in the sidebar)', { ...shown, links: [] }, false, true],
    ['both emptied (a sign-out)', { currentUniverse: null, entities: [], links: [] }, false, true],
    ['the records changed by the map itself', { ...shown, entities: [A] }, true, false],
    ['the links changed by the map itself', { ...shown, links: [] }, true, false],
    ['another universe, whoever chose it', { ...shown, currentUniverse: THERE }, true, true],
  ])('%s: %s', (_what, after, byMap, expected) => {
    expect(popupsMustClose(shown, after, byMap)).toBe(expected);
  });
});

describe('what a pop-up may still act on at the press', () => {
  const renamed = { ...B, name: 'Bastion' };
  it.each<[string, readonly string[], string | null, ShownData, Entity[] | null]>([
    ['its record, as the store holds it now', ['b'], 'u', { ...shown, entities: [A, renamed] }, [renamed]],
    ['both ends of a link to be made', ['a', 'b'], 'u', shown, [A, B]],
    ['a record no longer loaded (an import without it)', ['b'], 'u', { ...shown, entities: [A] }, null],
    ['one end gone', ['a', 'b'], 'u', { ...shown, entities: [B] }, null],
    ['another universe shown since', ['a'], 'u', { ...shown, currentUniverse: THERE }, null],
    ['signed out', ['a'], 'u', { currentUniverse: null, entities: [], links: [] }, null],
  ])('%s', (_what, ids, openedIn, now, expected) => {
    expect(recordsStillShown(ids, openedIn, now)).toEqual(expected);
  });

  it.each<[string, ShownData, boolean]>([
    ['a link still held between shown records', shown, true],
    ['a link deleted meanwhile', { ...shown, links: [] }, false],
    ['the link the other way only', { ...shown, links: [{ sourceId: 'b', targetId: 'a' }] }, false],
    ['an end no longer shown', { ...shown, entities: [A] }, false],
    ['another universe shown', { ...shown, currentUniverse: THERE }, false],
  ])('sever: %s', (_what, now, expected) => {
    expect(linkStillShown('a', 'b', 'u', now)).toBe(expected);
  });
});
