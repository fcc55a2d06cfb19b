import { describe, expect, it } from 'vitest';
import type { Entity } from '../../../src/store';
import { BLANK_FIELDS, buildData, fieldsOf, parseList } from '../../../src/screens/editor/editorFields';

const withData = (data: unknown): Entity =>
  ({ id: 'r', universeId: 'u', type: 'character', name: 'n', data, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '' }) as Entity;

describe('lists typed with commas', () => {
  it.each([
    [' a, ,b ,a,', ['a', 'b', 'a']],
    ['', []],
    [' , ,', []],
    ['one', ['one']],
    ['  spaced  words , x', ['spaced  words', 'x']],
  ])('%j', (text, list) => expect(parseList(text)).toEqual(list));
});

describe('data written per type', () => {
  const fields = { status: 'dead', aliases: 'Kara, ,Gölge', hierarchyNotes: 'top', category: 'magic', weaknesses: 'iron' };
  it.each([
    ['character', { status: 'dead', aliases: ['Kara', 'Gölge'], affiliationIds: [] }],
    ['faction', { leaderIds: [], memberIds: [], rivalFactionIds: [], hierarchyNotes: 'top' }],
    ['lore', { category: 'magic', relatedEntityIds: [], weaknessesOrLimits: 'iron' }],
    ['family', {}],
    ['location', {}],
    ['item', {}],
    ['event', {}],
    ['organization', {}],
  ])('%s', (type, data) => {
    expect(buildData(type, fields)).toEqual(data);
    expect(Object.keys(buildData(type, fields))).toEqual(Object.keys(data));
  });
});

describe('inputs of an edited record', () => {
  it.each([
    ['no status gives "alive"', { aliases: ['a', 'b'] }, { ...BLANK_FIELDS, aliases: 'a, b' }],
    ['a status stays', { status: 'unknown', hierarchyNotes: 'h', category: 'c', weaknessesOrLimits: 'w' }, { status: 'unknown', aliases: '', hierarchyNotes: 'h', category: 'c', weaknesses: 'w' }],
    ['data null', null, BLANK_FIELDS],
    ['data a list', ['status'], BLANK_FIELDS],
    ['fields of the wrong kind', { status: 3, aliases: 'x', category: ['c'] }, BLANK_FIELDS],
  ])('%s', (_, data, fields) => expect(fieldsOf(withData(data))).toEqual(fields));
});
