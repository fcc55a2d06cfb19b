import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { matchingRecords, recordMatches } from '../../../src/screens/grid/recordMatch';

function record(fields: Partial<Entity>): Entity {
  return {
    id: 'id-1',
    universeId: 'u',
    type: 'character',
    name: '',
    data: null,
    body: '',
    tags: [],
    imagePaths: [],
    createdAt: '',
    updatedAt: '',
    ...fields,
  };
}

const MENTION_ID = '3f2a9c1e-7b4d-4e8a-9c2f-1a2b3c4d5e6f';

describe('recordMatches', () => {
  it.each([
    ['empty query shows every record of the type', record({ name: 'Aren' }), ''],
    ['name, case-insensitive', record({ name: 'Aren Vale' }), 'aren v'],
    ['upper-case query', record({ name: 'aren' }), 'AREN'],
    ['one tag', record({ tags: ['north', 'Exile'] }), 'exil'],
    ['body', record({ body: 'Born in the Salt Marshes.' }), 'salt marsh'],
    ['a mentioned name inside a token', record({ body: `Sworn to [[${MENTION_ID}|Queen Ysolde]].` }), 'ysolde'],
    ['a piece of a mentioned id', record({ body: `See [[${MENTION_ID}|Ysolde]]` }), '7b4d-4e8a'],
    ['the token brackets themselves', record({ body: `[[${MENTION_ID}|Y]]` }), '|y]]'],
    ['a blank matches a name with a blank', record({ name: 'Old Tom' }), ' '],
    ['the Turkish İ lower-cases to i plus a combining dot', record({ name: 'İstanbul' }), 'i̇stanbul'],
    ['capital I lower-cases to the plain i', record({ name: 'IRMAK' }), 'irmak'],
    ['dotless ı matches itself', record({ name: 'Kılıç' }), 'kılıç'],
  ])('matches: %s', (_case, entity, query) => {
    expect(recordMatches(entity, 'character', query)).toBe(true);
  });

  it.each([
    ['another type, even with an empty query', record({ type: 'faction', name: 'Aren' }), ''],
    ['text in no field', record({ name: 'Aren', tags: ['north'], body: 'x' }), 'south'],
    ['the query is not trimmed', record({ name: 'Aren' }), 'aren '],
    ['a blank with no blank anywhere', record({ name: 'Aren', tags: ['a'], body: 'b' }), ' '],
    ['plain i does not match İ (i plus a combining dot)', record({ name: 'İzmir' }), 'izmir'],
    ['dotless ı does not match a capital I', record({ name: 'IRMAK' }), 'ırmak'],
    ['data and image paths are not searched', record({ data: { aliases: ['Shade'] }, imagePaths: ['https://x/shade.png'] }), 'shade'],
  ])('does not match: %s', (_case, entity, query) => {
    expect(recordMatches(entity, 'character', query)).toBe(false);
  });

  it('keeps the order of the records and sees a replaced record afresh', () => {
    const a = record({ id: 'a', name: 'Alpha' });
    const b = record({ id: 'b', name: 'Beta' });
    const c = record({ id: 'c', name: 'Alphard', type: 'location' });
    const d = record({ id: 'd', name: 'alpine' });
    expect(matchingRecords([d, a, b, c], 'character', 'alp').map((e) => e.id)).toEqual(['d', 'a']);
    const renamed = { ...a, name: 'Gamma' };
    expect(matchingRecords([d, renamed, b], 'character', 'alp').map((e) => e.id)).toEqual(['d']);
  });

  it('gives what a fresh search gives while the text grows, shrinks and the type changes', () => {
    const entities = [
      record({ id: '1', name: 'Storm Warden', tags: ['sea'] }),
      record({ id: '2', name: 'Stone', body: 'a storm of ash' }),
      record({ id: '3', name: 'Keel', tags: ['Stormborn'] }),
      record({ id: '4', name: 'Stormhold', type: 'location' }),
      record({ id: '5', name: 'Warden of the storm', body: 'keel' }),
    ];
    const steps: [string, string][] = [
      ['character', 's'], ['character', 'sto'], ['character', 'storm'], ['character', 'storm w'],
      ['character', 'storm'], ['character', 'k'], ['character', 'ke'], ['location', 'ke'],
      ['location', 'storm'], ['character', 'storm'], ['character', ''], ['character', 'STORM'],
    ];
    for (const [type, query] of steps) {
      const fresh = entities.filter((entity) => recordMatches(entity, type, query)).map((e) => e.id);
      expect(matchingRecords(entities, type, query).map((e) => e.id), `${type} ${JSON.stringify(query)}`).toEqual(fresh);
    }
  });
});
