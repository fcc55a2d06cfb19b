import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { directionMark, mergeRows, searchMatches, type RelationshipRow } from '../../../src/screens/editor/relationshipRows';

const row = (targetId: string, direction: RelationshipRow['direction'], relationshipType = 'custom', relationshipLabel = '', targetName = targetId.toUpperCase()): RelationshipRow => ({
  targetId,
  targetName,
  relationshipType,
  relationshipLabel,
  direction,
});
const out = (id: string, type?: string, label?: string, name?: string) => row(id, 'outgoing', type, label, name);
const inc = (id: string, type?: string, label?: string, name?: string) => row(id, 'incoming', type, label, name);

const loaded = new Set(['x', 'y', 'z', 'w']);

describe('rows merged after the store changed while the editor is open', () => {
  // base: the store's rows before the change; current: the user's rows; fresh: the store's rows now.
  it.each<[string, RelationshipRow[], RelationshipRow[], RelationshipRow[], RelationshipRow[]]>([
    ['nothing changed anywhere', [out('x', 'ally')], [out('x', 'ally')], [out('x', 'ally')], [out('x', 'ally')]],
    ['a row the user added survives a change of records only (an upload ending)', [out('x')], [out('x'), out('y', 'enemy', 'feud')], [out('x')], [out('x'), out('y', 'enemy', 'feud')]],
    ['a row the user removed stays removed', [out('x'), inc('y')], [out('x')], [out('x'), inc('y')], [out('x')]],
    ['a row the user removed stays removed though its link changed outside', [inc('y', 'ally')], [], [inc('y', 'rival')], []],
    ['a row the user changed (removed and added again) keeps the user\'s type', [out('x', 'ally')], [out('x', 'mentor', 'old')], [out('x', 'rival')], [out('x', 'mentor', 'old')]],
    ['an untouched row follows a link changed outside', [out('x', 'ally'), out('y')], [out('x', 'ally'), out('y'), out('z')], [out('x', 'enemy', 'now'), out('y')], [out('x', 'enemy', 'now'), out('y'), out('z')]],
    ['an untouched row goes with a link severed outside', [out('x'), inc('y')], [out('x'), inc('y'), out('z')], [out('x')], [out('x'), out('z')]],
    ['a link made outside adds its row at the end', [out('x')], [out('z'), out('x')], [out('x'), inc('w', 'child')], [out('z'), out('x'), inc('w', 'child')]],
    ['a link made outside for a relationship the user added: the user\'s row stays', [], [out('y', 'ally', 'mine')], [out('y', 'enemy')], [out('y', 'ally', 'mine')]],
    ['an untouched row takes a name changed outside', [out('x', 'ally', '', 'Old')], [out('x', 'ally', '', 'Old')], [out('x', 'ally', '', 'New')], [out('x', 'ally', '', 'New')]],
    ['the two directions of one record are two relationships', [out('x', 'ally'), inc('x', 'enemy')], [out('x', 'ally')], [out('x', 'rival'), inc('x', 'enemy')], [out('x', 'rival')]],
    ['a repeated link keeps its two rows while untouched', [inc('y'), inc('y', 'ally')], [inc('y'), inc('y', 'ally')], [inc('y'), inc('y', 'ally'), out('x')], [inc('y'), inc('y', 'ally'), out('x')]],
    ['a row the user added for a record no longer loaded goes', [], [out('gone'), out('x')], [], [out('x')]],
    ['a new record: no store rows, the user\'s rows stay', [], [out('x'), out('y')], [], [out('x'), out('y')]],
  ])('%s', (_, base, current, fresh, expected) => {
    expect(mergeRows(base, current, fresh, loaded)).toEqual(expected);
  });

  it('the rows merged again with no further change stay as they are', () => {
    const fresh = [out('x', 'enemy'), inc('y')];
    const once = mergeRows([out('x')], [out('x'), out('z')], fresh, loaded);
    expect(mergeRows(fresh, once, fresh, loaded)).toEqual(once);
  });
});

describe('both directions of a link', () => {
  const entity = (id: string, name: string): Entity => ({ id, universeId: 'u', type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '' });
  const entities = [entity('r', 'Rüzgar'), entity('x', 'Xan'), entity('y', 'Yara'), entity('z', 'Zara')];
  const offered = (rows: RelationshipRow[]) => searchMatches(entities, 'a', 'r', rows).map((match) => match.id);

  it.each<[string, RelationshipRow[], string[]]>([
    ['no rows: every match but the edited record', [], ['x', 'y', 'z']],
    ['an outgoing row takes its record out of the search', [out('x')], ['y', 'z']],
    ['an incoming row leaves its record in the search, for the other way', [inc('x')], ['x', 'y', 'z']],
    ['both ways present: the record is not offered again', [inc('x'), out('x')], ['y', 'z']],
  ])('%s', (_, rows, expected) => {
    expect(offered(rows)).toEqual(expected);
  });

  it('marks which way a row runs', () => {
    expect([directionMark(out('x')), directionMark(inc('x'))]).toEqual(['→', '←']);
  });
});
