import { describe, expect, it } from 'vitest';
import { checkImportText, hostConflict, type StoredRecord } from '../../../src/screens/transfer/importFile';
import { MAX_DATA_DEPTH } from '../../../src/screens/transfer/hostAcceptance';
import type { Entity } from '../../../src/store';

const good = { id: 'e1', type: 'character', name: 'Aren' };
const file = (entities: unknown, links: unknown = []) => JSON.stringify({ entities, links });

// A value nested `levels` arrays/objects deep, alternating, with text at the bottom.
function nested(levels: number): unknown {
  let value: unknown = 'bottom';
  for (let level = 0; level < levels; level += 1) value = level % 2 ? [value] : { deeper: value };
  return value;
}
// Half of a surrogate pair; JSON.stringify writes it as an escape the host's parser refuses.
const LONE_HIGH = '\uD83D';
const LONE_LOW = '\uDE00';

describe('checkImportText refuses', () => {
  it.each([
    ['text that is not JSON', '{"entities": [', 'sidebar.fileError'],
    ['the JSON null', 'null', 'sidebar.fileError'],
    ['an empty file', '', 'sidebar.fileError'],
    ['a list', '[]', 'sidebar.invalidFile'],
    ['a number', '7', 'sidebar.invalidFile'],
    ['no links', JSON.stringify({ entities: [] }), 'sidebar.invalidFile'],
    ['no entities', JSON.stringify({ links: [] }), 'sidebar.invalidFile'],
    ['entities null', file(null), 'sidebar.invalidFile'],
    ['entities an object', file({ 0: good }), 'sidebar.invalidFile'],
    ['links false', file([], false), 'sidebar.invalidFile'],
    ['links a text', file([], ''), 'sidebar.invalidFile'],
    ['a record that is null', file([good, null]), 'sidebar.invalidFile'],
    ['a record that is a list', file([[good]]), 'sidebar.invalidFile'],
    ['a record without id', file([{ type: 'lore', name: 'x' }]), 'sidebar.invalidFile'],
    ['an empty id', file([{ ...good, id: '' }]), 'sidebar.invalidFile'],
    ['a numeric id', file([{ ...good, id: 5 }]), 'sidebar.invalidFile'],
    ['no type', file([{ id: 'e', name: 'x' }]), 'sidebar.invalidFile'],
    ['a name that is not text', file([{ ...good, name: null }]), 'sidebar.invalidFile'],
    ['tags holding a number', file([{ ...good, tags: ['a', 1] }]), 'sidebar.invalidFile'],
    ['image paths holding an object', file([{ ...good, imagePaths: [{}] }]), 'sidebar.invalidFile'],
    ['a link that is a text', file([good], ['e1>e2']), 'sidebar.invalidFile'],
    ['a link without target', file([good], [{ sourceId: 'e1' }]), 'sidebar.invalidFile'],
    ['a numeric source', file([good], [{ sourceId: 1, targetId: 'e1' }]), 'sidebar.invalidFile'],
    ['data nested deeper than the host reads', file([{ ...good, data: nested(MAX_DATA_DEPTH + 1) }]), 'sidebar.invalidFile'],
    ['data text nested deeper than the host reads', file([{ ...good, data: JSON.stringify(nested(MAX_DATA_DEPTH + 1)) }]), 'sidebar.invalidFile'],
    ['the same id twice', file([good, { ...good, name: 'Again' }]), 'sidebar.invalidFile'],
    ['the same link twice', file([good], [{ sourceId: 'e1', targetId: 'e2', relationshipType: 'ally' }, { sourceId: 'e1', targetId: 'e2' }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a name', file([{ ...good, name: `A${LONE_HIGH}` }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a body', file([{ ...good, body: `${LONE_LOW}b` }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a tag', file([{ ...good, tags: ['ok', LONE_HIGH] }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a data key', file([{ ...good, data: { [`k${LONE_HIGH}`]: 1 } }]), 'sidebar.invalidFile'],
    ['half a surrogate pair deep in data', file([{ ...good, data: { a: [{ b: LONE_LOW }] } }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a creation time', file([{ ...good, createdAt: LONE_LOW }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a link label', file([good], [{ sourceId: 'e1', targetId: 'e2', relationshipType: 'ally', relationshipLabel: LONE_HIGH }]), 'sidebar.invalidFile'],
    ['half a surrogate pair in a link target', file([good], [{ sourceId: 'e1', targetId: LONE_LOW }]), 'sidebar.invalidFile'],
  ])('%s', (_case, text, alertKey) => {
    expect(checkImportText(text)).toEqual({ ok: false, alertKey });
  });
});

describe('checkImportText accepts', () => {
  it('empty lists, ignoring other members', () => {
    expect(checkImportText(JSON.stringify({ entities: [], links: [], exportedAt: 5, extra: {} }))).toEqual({
      ok: true,
      entities: [],
      links: [],
    });
  });

  it('an exported record unchanged, members in their order', () => {
    const exported = {
      id: 'e1',
      universeId: 'old',
      type: 'character',
      userId: 'usr',
      name: 'Aren',
      data: { status: 'dead' },
      body: 'b',
      tags: ['t'],
      imagePaths: ['https://x/a.png'],
      createdAt: 'c',
      updatedAt: 'u',
    };
    const result = checkImportText(file([exported]));
    expect(result.ok && result.entities).toEqual([exported]);
    expect(result.ok && Object.keys(result.entities[0]!)).toEqual(Object.keys(exported));
  });

  // Completed as the host stores them: a timestamp that is not text is the empty text.
  const EMPTY = { data: null, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '' };
  it.each([
    ['missing fields', { ...good }, EMPTY],
    ['null body and data', { ...good, body: null, data: null }, EMPTY],
    ['JSON texts as the host rows hold them', { ...good, data: '{"status":"alive"}', tags: '["a","b"]', imagePaths: '[]' }, { ...EMPTY, data: { status: 'alive' }, tags: ['a', 'b'] }],
    ['data text that is not JSON', { ...good, data: '{oops' }, EMPTY],
    ['data text holding only text', { ...good, data: '"status"' }, EMPTY],
    ['tags of another kind', { ...good, tags: 5, imagePaths: '{"a":1}' }, EMPTY],
    ['a type that is not one of the eight', { ...good, type: 'spaceship' }, EMPTY],
    ['timestamps that are not text', { ...good, createdAt: 5, updatedAt: { deep: [[[]]] } }, EMPTY],
    ['data exactly as deep as the host reads', { ...good, data: nested(MAX_DATA_DEPTH) }, { ...EMPTY, data: nested(MAX_DATA_DEPTH) }],
    ['whole surrogate pairs (emoji)', { ...good, name: 'Kor 🔥', data: { '🗝': '😀' } }, { ...EMPTY, data: { '🗝': '😀' } }],
  ])('a record with %s, completed', (_case, raw, completed) => {
    const result = checkImportText(file([raw]));
    expect(result.ok && result.entities).toEqual([{ ...raw, ...completed }]);
  });

  it('links with type and label as the host stores them: only non-empty text, a label only with a type', () => {
    const links = [
      { sourceId: 'e1', targetId: 'a', relationshipType: 'ally', relationshipLabel: 'eski dost' },
      { sourceId: 'e1', targetId: 'b', relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: 'e1', targetId: 'c', relationshipType: '', relationshipLabel: 'orphan label' },
      { sourceId: 'e1', targetId: 'd', relationshipLabel: 'orphan label' },
      { sourceId: 'x', targetId: 'y', relationshipType: null, relationshipLabel: 3, extra: true },
      { sourceId: 'y', targetId: 'x', relationshipType: 'wizardry' },
    ];
    const result = checkImportText(file([good], links));
    expect(result.ok && result.links).toEqual([
      { sourceId: 'e1', targetId: 'a', relationshipType: 'ally', relationshipLabel: 'eski dost' },
      { sourceId: 'e1', targetId: 'b', relationshipType: 'ally' },
      { sourceId: 'e1', targetId: 'c' },
      { sourceId: 'e1', targetId: 'd' },
      { sourceId: 'x', targetId: 'y' },
      { sourceId: 'y', targetId: 'x', relationshipType: 'wizardry' },
    ]);
  });

  it('links whose pairs differ only in where the ends are split', () => {
    const links = [
      { sourceId: 'a\u0000b', targetId: 'c' },
      { sourceId: 'a', targetId: 'b\u0000c' },
      { sourceId: 'a', targetId: 'b' },
      { sourceId: 'b', targetId: 'a' },
    ];
    const result = checkImportText(file([good], links));
    expect(result.ok && result.links).toEqual(links);
  });
});

describe('hostConflict', () => {
  const record = (id: string, type = 'character', createdAt = 'c') => ({ id, type, createdAt }) as Entity;
  const held = (id: string, universeId: string, type = 'character', createdAt = 'c'): StoredRecord => ({ id, universeId, type, createdAt });

  it.each([
    ['no records, no universe', [], [], null, null],
    ['records, no universe (the host refuses new ones)', [record('a')], [], null, 'noUniverse'],
    ['new ids', [record('a'), record('b')], [held('z', 'cur')], 'cur', null],
    ['an id held here, same type and creation time (updated in place)', [record('a')], [held('a', 'cur')], 'cur', null],
    ['an id held in another universe (it stays there)', [record('a'), record('b')], [held('b', 'other')], 'cur', 'elsewhere'],
    ['an id held here with another type (the first type stays)', [record('a', 'lore')], [held('a', 'cur')], 'cur', 'altered'],
    ['an id held here with another creation time (the first stays)', [record('a', 'character', 'later')], [held('a', 'cur')], 'cur', 'altered'],
    ['the first conflict in file order decides', [record('a', 'lore'), record('b')], [held('a', 'cur'), held('b', 'other')], 'cur', 'altered'],
  ] as const)('%s', (_case, entities, stored, universeId, conflict) => {
    expect(hostConflict(entities, stored, universeId)).toBe(conflict);
  });
});
