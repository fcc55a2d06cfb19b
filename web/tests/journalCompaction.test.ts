import { beforeEach, describe, expect, it } from 'vitest';
import { compactJournal, enqueueChange, loadSyncQueue, recordPayload, SYNC_QUEUE_KEY, type ChangeAction } from '../src/cloud';
import type { Entity } from '../src/store';

type Entry = { entityId: string; action: ChangeAction; payload: string };

// "c1" = create with payload 1 of record a; "u2@b" = update with payload 2 of record b.
function journal(text: string): Entry[] {
  const actions: Record<string, ChangeAction> = { c: 'create', u: 'update', d: 'delete' };
  return text.split(' ').filter(Boolean).map((token) => {
    const [change, record = 'a'] = token.split('@');
    return { entityId: record!, action: actions[change![0]!]!, payload: change!.slice(1) };
  });
}
const written = (entries: readonly Entry[]) =>
  entries.map((entry) => `${entry.action[0]}${entry.payload}${entry.entityId === 'a' ? '' : `@${entry.entityId}`}`).join(' ');

/**
 * Replays a journal on what the backend held before it, as the page's
 * requests behave: a create fails when the row exists, an update when it does
 * not; a failed entry changes nothing and the next one goes on.
 */
function replay(entries: readonly Entry[], start: ReadonlyMap<string, string>): Map<string, string> {
  const rows = new Map(start);
  for (const { entityId, action, payload } of entries) {
    if (action === 'create' && !rows.has(entityId)) rows.set(entityId, payload);
    if (action === 'update' && rows.has(entityId)) rows.set(entityId, payload);
    if (action === 'delete') rows.delete(entityId);
  }
  return rows;
}

// Every combination of "the record was there before" / "it was not" for records a and b.
const STARTS = [new Map(), new Map([['a', 'old-a']]), new Map([['b', 'old-b']]), new Map([['a', 'old-a'], ['b', 'old-b']])];

describe('compactJournal', () => {
  it.each([
    ['a lone create stays', 'c1', 'c1'],
    ['edits of a new record keep the create and the last update', 'c1 u2 u3 u4', 'c1 u4'],
    ['edits of a loaded record keep the last update', 'u1 u2 u3', 'u3'],
    ['a delete supersedes everything before it', 'c1 u2 u3 d', 'd'],
    ['a delete of a loaded record after edits', 'u1 u2 d', 'd'],
    ['two deletes keep the last', 'd d', 'd'],
    ['a record made again after its delete keeps the delete', 'c1 d c2 u3 u4', 'd c2 u4'],
    ['an update after a delete is kept (it fails, harmlessly)', 'u1 d u2 u3', 'd u3'],
    ['a second create without a delete between can never succeed', 'c1 c2 u3', 'c1 u3'],
    ['an update before a create stays: it decides a record that existed', 'u1 c2', 'u1 c2'],
    ['other records are untouched and keep their order', 'c1@b u2 c3 u4@b u5 d@b', 'c3 u5 d@b'],
    ['interleaved records each keep their own last entries', 'u1@b c2 u3@b u4 u5@b', 'c2 u4 u5@b'],
    ['the empty journal', '', ''],
  ])('%s: %s -> %s', (_case, before, after) => {
    const entries = journal(before);
    const kept = compactJournal(entries);
    expect(written(kept)).toBe(after);
    // The kept entries are the very entries, unchanged.
    for (const entry of kept) expect(entries).toContain(entry);
    for (const start of STARTS) expect(replay(kept, start)).toEqual(replay(entries, start));
  });

  // About 55,000 sequences: a few seconds alone, many more on a loaded machine.
  it('keeps the end state of every sequence of up to six changes of two records, with at most three entries each', { timeout: 120_000 }, () => {
    const tokens = ['c', 'u', 'd', 'c@b', 'u@b', 'd@b'];
    const sequences: string[][] = [[]];
    for (let at = 0; at < sequences.length; at += 1) {
      const sequence = sequences[at]!;
      if (sequence.length < 6) sequences.push(...tokens.map((token) => [...sequence, token]));
    }
    expect(sequences).toHaveLength(1 + 6 + 36 + 216 + 1296 + 7776 + 46656);
    for (const sequence of sequences) {
      // Each change writes a payload of its own, so a stale one would show.
      const entries = journal(sequence.map((token, i) => token.replace(/^[cud]/, (action) => `${action}${i}`)).join(' '));
      const kept = compactJournal(entries);
      for (const start of STARTS) expect(replay(kept, start), written(entries)).toEqual(replay(entries, start));
      for (const record of ['a', 'b']) expect(kept.filter((entry) => entry.entityId === record).length).toBeLessThanOrEqual(3);
    }
  });

  it('keeps elements of a damaged journal that are no entries, in place', () => {
    const damaged = [null, 7, { entityId: 'a', action: 'update' }, { entityId: 'a', action: 'rename' }, { entityId: 'a', action: 'update' }];
    expect(compactJournal(damaged as never)).toEqual([null, 7, { entityId: 'a', action: 'rename' }, { entityId: 'a', action: 'update' }]);
  });
});

describe('the journal in local storage', () => {
  const record: Entity = {
    id: 'e1',
    universeId: 'u1',
    type: 'lore',
    name: 'Kayıt',
    data: {},
    body: 'x'.repeat(1000),
    tags: [],
    imagePaths: [],
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
  };

  beforeEach(() => localStorage.clear());

  it('grows with the records changed, not with the saves, and its entries keep their format', () => {
    enqueueChange({ id: 'c0', entityId: 'e1', action: 'create', payload: recordPayload(record) });
    for (let save = 1; save <= 200; save += 1) {
      enqueueChange({ id: `c${save}`, entityId: 'e1', action: 'update', payload: recordPayload({ ...record, name: `Kayıt ${save}` }) });
      enqueueChange({ id: `o${save}`, entityId: `other-${save % 3}`, action: 'update', payload: { id: `other-${save % 3}` } as never });
    }
    const queue = loadSyncQueue();
    expect(queue.map((entry) => [entry.id, entry.action])).toEqual([
      ['c0', 'create'],
      ['o198', 'update'],
      ['o199', 'update'],
      ['c200', 'update'],
      ['o200', 'update'],
    ]);
    expect(Object.keys(queue[3]!)).toEqual(['id', 'entityId', 'action', 'payload', 'retries', 'createdAt']);
    expect(queue[3]!.payload).toEqual(recordPayload({ ...record, name: 'Kayıt 200' }));
    expect(localStorage.getItem(SYNC_QUEUE_KEY)!.length).toBeLessThan(5 * 1500);

    enqueueChange({ id: 'gone', entityId: 'e1', action: 'delete', payload: { id: 'e1' } });
    expect(loadSyncQueue().map((entry) => entry.id)).toEqual(['o198', 'o199', 'o200', 'gone']);
  });

  it('a journal written before the rule is compacted at the next append', () => {
    const old = Array.from({ length: 50 }, (_, i) => ({
      id: `old${i}`,
      entityId: 'e1',
      action: 'update',
      payload: { id: 'e1' },
      retries: 0,
      createdAt: '2024-01-01T00:00:00.000Z',
    }));
    localStorage.setItem(SYNC_QUEUE_KEY, JSON.stringify(old));
    enqueueChange({ id: 'new', entityId: 'e2', action: 'delete', payload: { id: 'e2' } });
    expect(loadSyncQueue().map((entry) => entry.id)).toEqual(['old49', 'new']);
  });
});
