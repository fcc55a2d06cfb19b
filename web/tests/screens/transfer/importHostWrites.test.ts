import { describe, expect, it } from 'vitest';
import type { Entity, Link } from '../../../src/store';
import type { HostWrite } from '../../../src/host';
import { importWrites } from '../../../src/screens/transfer/importHostWrites';
import { outgoingBySource, outgoingOf } from '../../../src/screens/shared/outgoingLinks';

function record(id: string, name: string, universeId = 'file-universe'): Entity {
  return { id, universeId, type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' };
}

const fileRecords = [record('new', 'New'), record('mine', 'Mine, changed'), record('theirs', 'Theirs'), record('after', 'After')];
const fileLinks: Link[] = [
  { sourceId: 'new', targetId: 'mine' },
  { sourceId: 'mine', targetId: 'theirs', relationshipType: 'ally' },
  // Its source is no record of the file: not written.
  { sourceId: 'elsewhere', targetId: 'new' },
  { sourceId: 'after', targetId: 'new' },
  { sourceId: 'new', targetId: 'after' },
];

const described = (write: HostWrite) =>
  write.command === 'upsert_entity'
    ? `upsert ${write.entity.id} ${write.entity.name} ${write.entity.universeId}`
    : `links ${write.sourceId} [${write.links.map((link) => link.targetId).join(',')}]`;

describe('importWrites', () => {
  it('writes each record into the universe, then exactly the outgoing links the file gives it, in file order', () => {
    expect(importWrites(fileRecords, fileLinks, 'cur').map(described)).toEqual([
      'upsert new New cur',
      'links new [mine,after]',
      'upsert mine Mine, changed cur',
      'links mine [theirs]',
      'upsert theirs Theirs cur',
      'links theirs []',
      'upsert after After cur',
      'links after [new]',
    ]);
  });

  it('keeps the file\'s records and links as they are', () => {
    const [upsert, links] = importWrites([fileRecords[1]!], fileLinks, 'cur');
    expect(fileRecords[1]!.universeId).toBe('file-universe');
    expect(upsert).toEqual({ command: 'upsert_entity', entity: { ...fileRecords[1], universeId: 'cur' } });
    expect(links).toEqual({ command: 'set_links', sourceId: 'mine', links: [fileLinks[1]] });
  });

  it('has nothing to write for a file without records', () => {
    expect(importWrites([], fileLinks, 'cur')).toEqual([]);
  });
});

describe('outgoing links', () => {
  it('are grouped by source in list order, for every source or for the sources asked for', () => {
    const bySource = (sources?: string[]) =>
      [...outgoingBySource(fileLinks, sources)].map(([source, links]) => `${source}: ${links.map((link) => link.targetId).join(',')}`);
    expect(bySource()).toEqual(['new: mine,after', 'mine: theirs', 'elsewhere: new', 'after: new']);
    expect(bySource(['after', 'nobody', 'new'])).toEqual(['after: new', 'nobody: ', 'new: mine,after']);
    expect(outgoingOf(fileLinks, 'new')).toEqual([fileLinks[0], fileLinks[4]]);
  });
});
