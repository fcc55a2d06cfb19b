import { describe, expect, it, vi } from 'vitest';
import type { Entity, Link } from '../../../src/store';
import { undoImportWrites, writeImportToHost, type HostSnapshot } from '../../../src/screens/transfer/importHostWrites';

function record(id: string, name: string): Entity {
  return { id, universeId: 'cur', type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' };
}

/** A host that logs every call and refuses those the test names. */
function host(refuse: (call: string) => boolean = () => false) {
  const calls: string[] = [];
  const answer = (call: string) => {
    calls.push(call);
    return refuse(call) ? Promise.reject('Bu kayıt için yetkiniz yok') : Promise.resolve();
  };
  const persist = {
    upsertEntity: vi.fn((entity: Entity) => answer(`upsert ${entity.id} ${entity.name} ${entity.universeId}`)),
    setLinks: vi.fn((source: string, links: readonly Link[]) => answer(`links ${source} [${links.map((l) => l.targetId).join(',')}]`)),
    deleteEntity: vi.fn((id: string) => answer(`delete ${id}`)),
  };
  return { persist, calls };
}

const fileRecords = [record('new', 'New'), record('mine', 'Mine, changed'), record('theirs', 'Theirs'), record('after', 'After')];
const fileLinks: Link[] = [
  { sourceId: 'new', targetId: 'mine' },
  { sourceId: 'mine', targetId: 'theirs' },
  { sourceId: 'after', targetId: 'new' },
];

describe('writeImportToHost', () => {
  it('writes each record and then its outgoing links, in file order, into the universe', async () => {
    const { persist, calls } = host();
    expect(await writeImportToHost(persist, fileRecords, fileLinks, 'cur')).toEqual({ refused: false, upserted: ['new', 'mine', 'theirs', 'after'] });
    expect(calls).toEqual([
      'upsert new New cur',
      'links new [mine]',
      'upsert mine Mine, changed cur',
      'links mine [theirs]',
      'upsert theirs Theirs cur',
      'links theirs []',
      'upsert after After cur',
      'links after [new]',
    ]);
  });

  it.each([
    ['a record', 'upsert theirs Theirs cur', ['new', 'mine']],
    ['the links of a stored record', 'links mine [theirs]', ['new', 'mine']],
  ])('stops at the first refused call (%s) and tells which records the host took', async (_case, refused, upserted) => {
    const { persist, calls } = host((call) => call === refused);
    expect(await writeImportToHost(persist, fileRecords, fileLinks, 'cur')).toEqual({ refused: true, upserted });
    expect(calls.at(-1)).toBe(refused);
  });
});

describe('undoImportWrites', () => {
  const before: HostSnapshot = {
    records: new Map([
      ['mine', record('mine', 'Mine')],
      ['other', record('other', 'Other')],
    ]),
    links: [
      { sourceId: 'mine', targetId: 'other', relationshipType: 'ally', relationshipLabel: 'eski' },
      // A link into an id the import then created: the host drops it with the created record.
      { sourceId: 'other', targetId: 'new' },
      { sourceId: 'other', targetId: 'mine' },
    ],
  };

  it('deletes what it created, writes back what it overwrote, and sets back every list it changed', async () => {
    const { persist, calls } = host();
    await undoImportWrites(persist, { refused: true, upserted: ['new', 'mine'] }, before);
    expect(calls).toEqual(['delete new', 'upsert mine Mine cur', 'links mine [other]', 'links other [new,mine]']);
    expect(persist.setLinks.mock.calls[0]![1]).toEqual([before.links[0]]);
  });

  it('has nothing to take back when the first record was refused', async () => {
    const { persist, calls } = host();
    await undoImportWrites(persist, { refused: true, upserted: [] }, before);
    expect(calls).toEqual([]);
  });

  it('goes on past a refused call', async () => {
    const { persist, calls } = host((call) => call === 'delete new');
    await undoImportWrites(persist, { refused: true, upserted: ['new', 'mine'] }, before);
    expect(calls).toEqual(['delete new', 'upsert mine Mine cur', 'links mine [other]', 'links other [new,mine]']);
  });
});
