import { describe, expect, it } from 'vitest';
import { checkImportText } from '../../../src/screens/transfer/importFile';

const good = { id: 'e1', type: 'character', name: 'Aren' };
const file = (entities: unknown, links: unknown = []) => JSON.stringify({ entities, links });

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

  it.each([
    ['missing fields', { ...good }, { data: null, body: '', tags: [], imagePaths: [] }],
    ['null body and data', { ...good, body: null, data: null }, { data: null, body: '', tags: [], imagePaths: [] }],
    ['JSON texts as the host rows hold them', { ...good, data: '{"status":"alive"}', tags: '["a","b"]', imagePaths: '[]' }, { data: { status: 'alive' }, body: '', tags: ['a', 'b'], imagePaths: [] }],
    ['data text that is not JSON', { ...good, data: '{oops' }, { data: null, body: '', tags: [], imagePaths: [] }],
    ['tags of another kind', { ...good, tags: 5, imagePaths: '{"a":1}' }, { data: null, body: '', tags: [], imagePaths: [] }],
    ['a type that is not one of the eight', { ...good, type: 'spaceship' }, { data: null, body: '', tags: [], imagePaths: [] }],
  ])('a record with %s, completed', (_case, raw, completed) => {
    const result = checkImportText(file([raw]));
    expect(result.ok && result.entities).toEqual([{ ...raw, ...completed }]);
  });

  it('links, keeping type and label only when text', () => {
    const links = [
      { sourceId: 'e1', targetId: 'e2', relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: 'e1', targetId: 'e2' },
      { sourceId: 'x', targetId: 'y', relationshipType: null, relationshipLabel: 3, extra: true },
    ];
    const result = checkImportText(file([good], links));
    expect(result.ok && result.links).toEqual([
      { sourceId: 'e1', targetId: 'e2', relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: 'e1', targetId: 'e2' },
      { sourceId: 'x', targetId: 'y' },
    ]);
  });
});
