// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Entity, Link } from '../../../src/store';
import { detailBlocks, statusKey, type DetailBlock } from '../../../src/screens/detail/detailBlocks';
import { relationBadgeColor } from '../../../src/texts';
import { viewerStep } from '../../../src/screens/detail/viewerStep';

const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'bbbbbbbb-0000-4000-8000-000000000002';
const C = 'cccccccc-0000-4000-8000-000000000003';
const GONE = 'dddddddd-0000-4000-8000-000000000004';

function record(id: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name: `N-${id.slice(0, 1)}`, data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '', ...fields };
}

/** A record as an import can leave it: lists and data missing or of another shape. */
function damaged(id: string, type: string, data: unknown): Entity {
  return { id, universeId: 'u', type, name: 'Bare', data } as unknown as Entity;
}

const kinds = (blocks: DetailBlock[]) => blocks.map((block) => (block.kind === 'row' ? `row:${block.field}` : block.kind));
const find = <K extends DetailBlock['kind']>(blocks: DetailBlock[], kind: K) =>
  blocks.find((block): block is Extract<DetailBlock, { kind: K }> => block.kind === kind);

describe('blocks per type', () => {
  it.each([
    ['character', { status: 'dead' }, ['header', 'row:status', 'images']],
    ['faction', { hierarchyNotes: 'Kral > Lord' }, ['header', 'row:hierarchy', 'images']],
    ['faction', { hierarchyNotes: '' }, ['header', 'images']],
    ['lore', { category: 'Büyü', weaknessesOrLimits: 'Demir' }, ['header', 'row:category', 'row:weaknesses', 'images']],
    ['lore', { category: 'Büyü' }, ['header', 'row:category', 'images']],
    ['lore', { weaknessesOrLimits: 7 }, ['header', 'images']],
    ['location', { status: 'alive', category: 'x', hierarchyNotes: 'y' }, ['header', 'images']],
    ['event', {}, ['header', 'images']],
    ['wizardry', {}, ['header', 'images']],
  ])('%s with %j shows %j', (type, data, expected) => {
    expect(kinds(detailBlocks(record(A, { type, data }), [], [], 'tr'))).toEqual(expected);
  });

  it.each([
    ['missing data', undefined],
    ['null data', null],
    ['data that is text', 'status'],
    ['data that is a list', ['alive']],
    ['data that is a number', 5],
  ])('a record with %s and no lists or body still shows its header, status and gallery', (_, data) => {
    for (const type of ['character', 'faction', 'lore', 'item']) {
      const blocks = detailBlocks(damaged(A, type, data), [], [], 'en');
      expect(kinds(blocks)).toEqual(type === 'character' ? ['header', 'row:status', 'images'] : ['header', 'images']);
      expect(find(blocks, 'images')!.images).toEqual([]);
      if (type === 'character') expect(find(blocks, 'row')!.value).toBe('● Unknown');
    }
  });

  it('keeps only the texts of damaged tag and image lists', () => {
    const bare = { ...record(A), tags: ['a', 3, null, 'b'], imagePaths: 'x.png' } as unknown as Entity;
    const blocks = detailBlocks(bare, [], [], 'tr');
    expect(find(blocks, 'tags')).toEqual({ kind: 'tags', label: 'Etiketler', tags: ['a', 'b'] });
    expect(find(blocks, 'images')!.images).toEqual([]);
  });

  it('the header: type label, "#" and the first five characters of the id, name and first alias', () => {
    const header = detailBlocks(record(A, { type: 'faction', name: 'Kuzey', data: { aliases: ['Buz', 'Kar'] } }), [], [], 'en')[0];
    expect(header).toEqual({ kind: 'header', caption: 'Faction · #aaaaa', name: 'Kuzey', alias: { caption: 'aka', name: 'Buz' } });
    expect(detailBlocks(record(A, { data: { aliases: [] } }), [], [], 'tr')[0]).toMatchObject({ caption: 'Karakter · #aaaaa', alias: null });
  });

  it('leaves out alias entries that are not text', () => {
    const aliasOf = (aliases: unknown) => (detailBlocks(record(A, { data: { aliases } }), [], [], 'tr')[0] as { alias: unknown }).alias;
    expect(aliasOf([{ name: 'x' }, 7, 'Gece Kuşu'])).toEqual({ caption: 'nam-ı diğer', name: 'Gece Kuşu' });
    expect(aliasOf([{ name: 'x' }, null])).toBeNull();
    expect(aliasOf('Gece Kuşu')).toBeNull();
  });

  it('tags, images, body and backlinks appear in that order when present', () => {
    const shown = record(A, { tags: ['x'], imagePaths: ['data:image/png;base64,AA=='], body: 'hi' });
    const other = record(B, { body: `[[${A}|old]]` });
    expect(kinds(detailBlocks(shown, [shown, other], [], 'tr'))).toEqual(['header', 'row:status', 'tags', 'images', 'body', 'backlinks']);
  });
});

describe('status', () => {
  it.each([
    ['alive', 'detail.alive', '● Hayatta'],
    ['dead', 'detail.dead', '● Ölü'],
    ['unknown', 'detail.unknown', '● Bilinmiyor'],
    [undefined, 'detail.unknown', '● Bilinmiyor'],
    ['Alive', null, ''],
    ['missing', null, ''],
    [null, null, ''],
    [1, null, ''],
  ])('%j gives %j', (status, key, text) => {
    expect(statusKey(status)).toBe(key);
    const data = status === undefined ? {} : { status };
    expect(find(detailBlocks(record(A, { data }), [], [], 'tr'), 'row')).toEqual({ kind: 'row', field: 'status', label: 'Durum', value: text });
  });
});

describe('groups', () => {
  const loaded = [record(A), record(B, { name: 'Bilge' }), record(C, { name: 'Cem' })];

  it.each([
    ['affiliations, then leaders, found ids only', 'character', { affiliationIds: [C, GONE], leaderIds: [B] }, 'Bağlı Grup', ['Cem', 'Bilge']],
    ['a faction labels them as leaders', 'faction', { leaderIds: [B] }, 'Lider', ['Bilge']],
    ['ids that are all gone still show the label', 'item', { affiliationIds: [GONE] }, 'Bağlı Grup', []],
    ['values that are no ids give nothing', 'item', { affiliationIds: [7, null], leaderIds: 'x' }, 'Bağlı Grup', []],
  ])('%s', (_, type, data, label, names) => {
    const block = find(detailBlocks(record(A, { type, data }), loaded, [], 'tr'), 'groups');
    expect(block).toMatchObject({ label });
    expect(block!.members.map((member) => member.name)).toEqual(names);
  });

  it.each([{}, { affiliationIds: [], leaderIds: [] }, { affiliationIds: 'abc' }])('no block for %j', (data) => {
    expect(find(detailBlocks(record(A, { data }), loaded, [], 'tr'), 'groups')).toBeUndefined();
  });
});

describe('relationship lines', () => {
  const loaded = [record(A, { name: 'Ayla' }), record(B, { name: 'Bilge' }), record(C, { name: 'Cem' })];
  const lines = (links: Link[], lang: 'tr' | 'en' = 'tr') => find(detailBlocks(loaded[0]!, loaded, links, lang), 'relationships');

  it('one line per link in either direction, in store order, with the other end, badge and label', () => {
    const block = lines([
      { sourceId: B, targetId: C, relationshipType: 'ally' },
      { sourceId: A, targetId: B, relationshipType: 'enemy', relationshipLabel: 'eski dost' },
      { sourceId: C, targetId: A },
      { sourceId: A, targetId: C, relationshipType: 'wizardry', relationshipLabel: '' },
    ]);
    expect(block).toEqual({
      kind: 'relationships',
      heading: 'İlişkiler',
      lines: [
        { key: 1, other: { id: B, name: 'Bilge' }, badge: 'Düşman', badgeColor: '#c44a4a', label: 'eski dost' },
        { key: 2, other: { id: C, name: 'Cem' }, badge: 'bağlı', badgeColor: 'var(--ink-soft)', label: '' },
        { key: 3, other: { id: C, name: 'Cem' }, badge: 'rel.wizardry', badgeColor: 'var(--ink-soft)', label: '' },
      ],
    });
  });

  it('a link to itself gives one line naming the record itself', () => {
    expect(lines([{ sourceId: A, targetId: A, relationshipType: 'rival' }], 'en')!.lines).toEqual([
      { key: 0, other: { id: A, name: 'Ayla' }, badge: 'Rival', badgeColor: '#b57a3f', label: '' },
    ]);
  });

  it('a link whose other end is not loaded gives the heading with no line', () => {
    expect(lines([{ sourceId: GONE, targetId: A, relationshipType: 'ally' }])).toEqual({ kind: 'relationships', heading: 'İlişkiler', lines: [] });
  });

  it('no link touching the record gives no block', () => {
    expect(lines([{ sourceId: B, targetId: C }])).toBeUndefined();
  });

  it.each([
    ['parent', '#b8653f'],
    ['custom', '#888888'],
    [undefined, 'var(--ink-soft)'],
    ['', 'var(--ink-soft)'],
    ['wizardry', 'var(--ink-soft)'],
    ['__proto__', 'var(--ink-soft)'],
  ])('badge colour of %j is %s', (type, colour) => {
    expect(relationBadgeColor(type)).toBe(colour);
  });
});

describe('body and backlinks', () => {
  it('the body block carries the current names for its chips; an empty or missing body gives none', () => {
    const shown = record(A, { body: `see [[${B}|old]]` });
    const block = find(detailBlocks(shown, [shown, record(B, { name: 'Bilge' })], [], 'tr'), 'body');
    expect(block!.body).toBe(`see [[${B}|old]]`);
    expect(block!.names.get(B)).toBe('Bilge');
    expect(find(detailBlocks(record(A, { body: '' }), [], [], 'tr'), 'body')).toBeUndefined();
    expect(find(detailBlocks({ ...record(A), body: null } as unknown as Entity, [], [], 'tr'), 'body')).toBeUndefined();
  });

  it('counts each mentioning record once, leaves out the record itself', () => {
    const shown = record(A, { body: `me [[${A}|me]]` });
    const entities = [shown, record(B, { name: 'Bilge', body: `[[${A}|x]] [[${A}|x]]` }), record(C, { name: 'Cem', body: `[[${A}|y]]` }), record(GONE, { body: 'none' })];
    expect(find(detailBlocks(shown, entities, [], 'en'), 'backlinks')).toEqual({
      kind: 'backlinks',
      heading: 'Other notes referencing this page (2)',
      backlinks: [
        { id: B, name: 'Bilge' },
        { id: C, name: 'Cem' },
      ],
    });
  });
});

describe('viewer steps', () => {
  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, -1, 0],
    [0, 1, 1, 0],
    [0, 1, -1, 0],
  ] as const)('from %i of %i by %i goes to %i', (index, count, step, expected) => {
    expect(viewerStep(index, count, step)).toBe(expected);
  });
});
