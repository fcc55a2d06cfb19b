import { describe, expect, it } from 'vitest';
import type { Link } from '../../../src/store';
import { planSave } from '../../../src/screens/editor/savePlan';
import { rowsFromLinks, withoutRow, type RelationshipRow } from '../../../src/screens/editor/relationshipRows';

const R = 'rrrr';
const X = 'xxxx';
const Y = 'yyyy';
const U = 'd0d0'; // a record of another universe: not loaded
const loaded = new Set([R, X, Y]);
const entities = [...loaded].map((id) => ({ id, universeId: 'u', type: 'character', name: id.toUpperCase(), data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '' }));

const link = (sourceId: string, targetId: string, relationshipType?: string, relationshipLabel?: string): Link => {
  const made: Link = { sourceId, targetId };
  if (relationshipType !== undefined) made.relationshipType = relationshipType;
  if (relationshipLabel !== undefined) made.relationshipLabel = relationshipLabel;
  return made;
};
const out = (targetId: string, relationshipType = 'custom', relationshipLabel = ''): RelationshipRow => ({
  targetId,
  targetName: targetId.toUpperCase(),
  relationshipType,
  relationshipLabel,
  direction: 'outgoing',
});

// A save without edits: rows as the editor builds them from the store.
function unchangedSave(linksBefore: Link[], body = '') {
  return planSave({ recordId: R, linksBefore, loadedIds: loaded, rows: rowsFromLinks(R, linksBefore, entities), body });
}

describe('a save without edits keeps every link as it was', () => {
  it.each([
    ['an incoming typed link', [link(X, R, 'enemy', 'old grudge')]],
    ['an incoming untyped link', [link(X, R)]],
    ['links both ways, each with its own type', [link(R, X, 'ally', 'a'), link(X, R, 'rival')]],
    ['links to and from an unloaded record', [link(R, U, 'mentor'), link(U, R, 'child', 'c')]],
    ['a self-link', [link(R, R, 'rival', 'me')]],
    ['links of other records', [link(X, Y, 'spouse'), link(Y, U)]],
  ])('%s', (_, before) => {
    expect(unchangedSave(before).links).toEqual(expect.arrayContaining(before));
    expect(unchangedSave(before).links).toHaveLength(before.length);
  });

  it('rewrites the record and each source that linked into it, with their lists as they stand', () => {
    const before = [link(X, Y, 'ally'), link(X, R, 'enemy'), link(U, R), link(R, X, 'ally'), link(Y, R, 'child'), link(X, R, 'enemy')];
    const plan = unchangedSave(before);
    expect(plan.hostCalls).toEqual([
      { sourceId: R, links: [link(R, X, 'ally', '')] },
      { sourceId: X, links: [link(X, Y, 'ally'), link(X, R, 'enemy'), link(X, R, 'enemy')] },
      { sourceId: U, links: [link(U, R)] },
      { sourceId: Y, links: [link(Y, R, 'child')] },
    ]);
  });
});

describe('edits', () => {
  it('a removed incoming row deletes only that link; the other direction stays', () => {
    const before = [link(X, R, 'enemy'), link(R, X, 'ally'), link(X, Y)];
    const rows = rowsFromLinks(R, before, entities);
    const incoming = rows.find((row) => row.direction === 'incoming')!;
    const plan = planSave({ recordId: R, linksBefore: before, loadedIds: loaded, rows: withoutRow(rows, incoming), body: '' });
    expect(plan.links).toEqual([link(X, Y), link(R, X, 'ally', '')]);
    expect(plan.hostCalls).toEqual([
      { sourceId: R, links: [link(R, X, 'ally', '')] },
      { sourceId: X, links: [link(X, Y)] },
    ]);
    expect(plan.cloudLinks).toEqual([link(R, X, 'ally', '')]);
  });

  it('a mention and a row for one record leave one untyped link; the backend gets every one', () => {
    const body = `see [[${'abc1'}|Abc]] and [[${'abc1'}|Abc]]`;
    const plan = planSave({ recordId: R, linksBefore: [], loadedIds: loaded, rows: [out('abc1', 'ally')], body });
    expect(plan.links).toEqual([link(R, 'abc1')]);
    expect(plan.cloudLinks).toEqual([link(R, 'abc1'), link(R, 'abc1'), link(R, 'abc1', 'ally', '')]);
    expect(plan.hostCalls).toEqual([{ sourceId: R, links: [link(R, 'abc1')] }]);
  });

  it('rows go out in row order with their label as typed; repeats collapse to the first', () => {
    const plan = planSave({ recordId: R, linksBefore: [], loadedIds: loaded, rows: [out(Y, 'parent', 'x'), out(X), out(Y, 'enemy')], body: '' });
    expect(plan.links).toEqual([link(R, Y, 'parent', 'x'), link(R, X, 'custom', '')]);
  });

  it('a mention of an unloaded record keeps that record\'s existing link and its type', () => {
    const before = [link(R, U, 'mentor', 'm')];
    const body = `[[${U}|Elsewhere]]`;
    const plan = planSave({ recordId: R, linksBefore: before, loadedIds: loaded, rows: [], body });
    expect(plan.links).toEqual([link(R, U, 'mentor', 'm')]);
    expect(plan.cloudLinks).toEqual([link(R, U)]);
  });

  it('a removed outgoing row drops the link; a removed mention leaves the row\'s link', () => {
    const before = [link(R, X), link(R, Y, 'ally')];
    const rows = rowsFromLinks(R, before, entities);
    const plan = planSave({ recordId: R, linksBefore: before, loadedIds: loaded, rows: withoutRow(rows, rows[1]!), body: '' });
    expect(plan.links).toEqual([link(R, X, 'custom', '')]);
  });

  it('a new record only adds its own links', () => {
    const before = [link(X, Y, 'ally')];
    const plan = planSave({ recordId: 'new1', linksBefore: before, loadedIds: new Set([...loaded, 'new1']), rows: [out(X, 'leader')], body: '' });
    expect(plan.links).toEqual([link(X, Y, 'ally'), link('new1', X, 'leader', '')]);
    expect(plan.hostCalls).toEqual([{ sourceId: 'new1', links: [link('new1', X, 'leader', '')] }]);
  });
});

describe('rows of a record', () => {
  it('one per loaded link end, typed "custom" when untyped, the direction remembered', () => {
    const before = [link(X, R), link(R, Y, 'ally', 'l'), link(R, U), link(R, R, 'rival'), link(X, Y)];
    expect(rowsFromLinks(R, before, entities)).toEqual([
      { targetId: X, targetName: 'XXXX', relationshipType: 'custom', relationshipLabel: '', direction: 'incoming' },
      { targetId: Y, targetName: 'YYYY', relationshipType: 'ally', relationshipLabel: 'l', direction: 'outgoing' },
      { targetId: R, targetName: 'RRRR', relationshipType: 'rival', relationshipLabel: '', direction: 'outgoing' },
    ]);
  });

  it('removing a row removes the rows of that record running the same way only', () => {
    const rows = rowsFromLinks(R, [link(R, X, 'ally'), link(X, R, 'enemy'), link(R, X, 'ally')], entities);
    expect(withoutRow(rows, rows[0]!).map((row) => row.direction)).toEqual(['incoming']);
  });
});
