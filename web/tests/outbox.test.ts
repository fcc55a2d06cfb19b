// The journal as the outbox: the rules of a replay (which entries go, in which
// order, for whom), each record's writes in order, and what the backend ends
// up holding when it is slow, refuses or is away for a while.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  dropLinkFromOutbox,
  forgetUnstoredChanges,
  inRecordOrder,
  loadSyncQueue,
  mirrorRecordWrite,
  recordPayload,
  replayOutbox,
  saveSyncQueue,
  toCloudRow,
  type ChangeAction,
  type QueuedChange,
} from '../src/cloud';
import {
  earlierOfRecord,
  entriesByRecord,
  fallbackRequest,
  isSendable,
  neverReached,
  replayOrder,
  startsOnFirstAttempt,
  waitingCount,
} from '../src/cloud/outboxRules';
import { createAppStore, type Entity } from '../src/store';
import { fakeBackend, record } from './fakeBackend';

const USER = 'usr';

/** An entry of `userId` (none: written before entries named their account). */
function entry(id: string, entityId: string, action: ChangeAction, userId?: string, name = id): QueuedChange {
  return {
    id,
    entityId,
    action,
    payload: action === 'delete' ? { id: entityId } : recordPayload(record(entityId, name)),
    retries: 0,
    createdAt: '2024-01-01T00:00:00.000Z',
    ...(userId === undefined ? {} : { userId }),
  };
}

const ids = (entries: readonly { id: string }[]) => entries.map((change) => change.id);

describe('the replay rule', () => {
  const journal = [
    entry('legacy', 'x', 'update'),
    entry('a1', 'x', 'create', USER),
    entry('b1', 'y', 'update', 'other'),
    null,
    { entityId: 'x', action: 'update' },
    entry('a2', 'z', 'delete', USER),
    entry('a3', 'x', 'update', USER),
    entry('b2', 'x', 'delete', 'other'),
  ] as unknown as QueuedChange[];

  it.each([
    ['the account that made them, oldest first (each record in order)', USER, [], ['a1', 'a2', 'a3']],
    ['another account: its own only', 'other', [], ['b1', 'b2']],
    ['an account with none', 'third', [], []],
    ['entries on their first attempt are being sent by their own write', USER, ['a1'], ['a2', 'a3']],
  ])('goes for %s', (_case, userId, firstAttempt, expected) => {
    expect(ids(replayOrder(journal, userId, new Set(firstAttempt)))).toEqual(expected);
    expect(waitingCount(journal, userId, new Set(firstAttempt))).toBe(expected.length);
  });

  it('never sends what names no account (written before entries did) or is damaged', () => {
    expect(journal.map(isSendable)).toEqual([false, true, true, false, false, true, true, true]);
  });

  it.each([
    ['a3', ['a1']],
    ['a1', []],
    ['b2', []],
    ['a2', []],
    ['missing', []],
  ])('taking %s makes the same account\'s earlier entries of its record needless: %j', (taken, expected) => {
    expect(earlierOfRecord(journal, taken)).toEqual(expected);
  });

  it('lists each record\'s entries of an account, for a write outside the journal to supersede', () => {
    expect(entriesByRecord(journal, USER)).toEqual(new Map([['x', ['a1', 'a3']], ['z', ['a2']]]));
  });

  it.each([
    ['a record with nothing waiting', 'y', USER, [], true],
    ['a record with a waiting entry', 'x', USER, [], false],
    ['a record whose entry is itself on its first attempt', 'z', USER, ['a2'], true],
    ['another account\'s record of the same id', 'z', 'other', [], true],
  ])('a new entry starts on its first attempt for %s', (_case, entityId, userId, firstAttempt, expected) => {
    expect(startsOnFirstAttempt(journal, { entityId, userId }, new Set(firstAttempt))).toBe(expected);
  });

  it.each([
    ['create', { code: '23505' }, 'updateOwnEntity'],
    ['create', { code: 'PGRST116' }, null],
    ['create', { code: '' }, null],
    ['update', { code: 'PGRST116' }, 'createEntity'],
    ['update', { code: '23505' }, null],
    ['update', new Error('boom'), null],
    ['delete', { code: 'PGRST116' }, null],
    ['delete', { code: '23505' }, null],
  ] as const)('a refused %s (%j) is sent as %s instead', (action, error, expected) => {
    expect(fallbackRequest(action, error)).toBe(expected);
  });

  it.each([
    [{ code: '' }, true],
    [{ message: 'Failed to fetch' }, true],
    [new Error('module missing'), true],
    [null, true],
    [{ code: 'XX000' }, false],
    [{ code: '42501' }, false],
  ])('%j never reached the service: %s', (error, expected) => {
    expect(neverReached(error)).toBe(expected);
  });
});

describe('each record\'s writes', () => {
  it('run one after another in the order asked for, also after a failure; other records do not wait', async () => {
    const seen: string[] = [];
    let letFirstGo!: () => void;
    const first = inRecordOrder('r', async () => {
      seen.push('r1 start');
      await new Promise<void>((resolve) => (letFirstGo = resolve));
      seen.push('r1 end');
      throw new Error('refused');
    });
    const second = inRecordOrder('r', async () => void seen.push('r2'));
    const other = inRecordOrder('s', async () => void seen.push('s1'));
    await other;
    expect(seen).toEqual(['r1 start', 's1']);
    letFirstGo();
    await expect(first).rejects.toThrow('refused');
    await second;
    expect(seen).toEqual(['r1 start', 's1', 'r1 end', 'r2']);
  });
});

function signedInStore(userId = USER) {
  const store = createAppStore();
  store.getState().setAuth({ user: { id: userId, email: 'a@b.c' }, loading: false });
  return store;
}

describe('the outbox against a backend that is slow, refuses or is away', () => {
  let backend: ReturnType<typeof fakeBackend>;
  let store: ReturnType<typeof signedInStore>;
  let deps: { store: typeof store; load: () => Promise<typeof backend.api> };

  beforeEach(() => {
    localStorage.clear();
    forgetUnstoredChanges();
    backend = fakeBackend();
    store = signedInStore();
    deps = { store, load: async () => backend.api };
  });

  const status = () => [store.getState().syncStatus, store.getState().pendingCount];

  // The writes as the editor and the deletes send them.
  function save(action: 'create' | 'update', entity: Entity) {
    const row = toCloudRow(entity, USER);
    return mirrorRecordWrite({ entityId: entity.id, action, payload: recordPayload(entity) }, (api) =>
      action === 'create' ? api.createEntity(row) : api.updateEntity(entity.id, row), deps);
  }
  const remove = (id: string) => mirrorRecordWrite({ entityId: id, action: 'delete', payload: { id } }, (api) => api.deleteEntity(id), deps);

  it('a replay sends this user\'s waiting changes oldest first, each record in order; others\' stay, older ones are dropped once', async () => {
    backend.rows.set('y', toCloudRow(record('y', 'Y'), USER));
    saveSyncQueue([
      entry('legacy', 'q', 'update', undefined, 'Q old'),
      entry('o1', 'w', 'create', 'other', 'W'),
      entry('a1', 'x', 'create', USER, 'X1'),
      entry('a2', 'x', 'update', USER, 'X2'),
      entry('a3', 'y', 'delete', USER),
      entry('a4', 'z', 'update', USER, 'Z1'),
    ]);
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create x X1', 'update x X2', 'delete y', 'update z Z1', 'create z Z1']);
    expect(backend.names()).toEqual({ x: 'X2', z: 'Z1' });
    expect(ids(loadSyncQueue())).toEqual(['o1']);
    expect(status()).toEqual(['synced', 0]);

    // The other account's entry goes when that account is signed in.
    const other = signedInStore('other');
    await replayOutbox({ store: other, load: deps.load });
    expect(backend.log.at(-1)).toBe('create w W');
    expect(loadSyncQueue()).toEqual([]);
  });

  it('a create whose row the user holds already writes it whole; a delete of a row the backend lacks counts as done', async () => {
    backend.rows.set('x', toCloudRow(record('x', 'X', { universeId: 'elsewhere', type: 'lore' }), USER));
    saveSyncQueue([entry('a1', 'x', 'create', USER, 'X new'), entry('a2', 'gone', 'delete', USER)]);
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create x X new', 'overwrite x X new', 'delete gone']);
    expect(backend.rows.get('x')).toMatchObject({ universe_id: 'u1', type: 'character', name: 'X new' });
    expect(loadSyncQueue()).toEqual([]);
  });

  it('a refused record keeps back its own later changes only; a backend that cannot be reached ends the pass', async () => {
    backend.state.refused.add('x');
    saveSyncQueue([entry('a1', 'x', 'create', USER, 'X1'), entry('a2', 'y', 'update', USER, 'Y1'), entry('a3', 'x', 'update', USER, 'X2')]);
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create x X1', 'update y Y1', 'create y Y1']);
    expect(ids(loadSyncQueue())).toEqual(['a1', 'a3']);
    expect(status()).toEqual(['offline', 2]);

    backend.state.refused.clear();
    backend.state.down = true;
    backend.log.length = 0;
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create x X1']);
    expect(status()).toEqual(['offline', 2]);
  });

  it('the count goes down as the backend takes the changes, and the line is synced only when none waits', async () => {
    saveSyncQueue([entry('a1', 'x', 'update', USER, 'X'), entry('a2', 'y', 'delete', USER), entry('a3', 'z', 'delete', USER)]);
    backend.state.holding = ['update', 'create', 'delete'];
    const replay = replayOutbox(deps);
    const counts: unknown[] = [];
    for (let step = 0; step < 4; step += 1) {
      await vi.waitFor(() => expect(backend.held()).toBe(1));
      counts.push(status());
      backend.releaseOne();
    }
    await replay;
    counts.push(status());
    // The update finds no row and creates it: two requests for one change.
    expect(counts).toEqual([['offline', 3], ['offline', 3], ['offline', 2], ['offline', 1], ['synced', 0]]);
  });

  it('stops sending when the user signs out', async () => {
    saveSyncQueue([entry('a1', 'x', 'delete', USER), entry('a2', 'y', 'delete', USER)]);
    backend.state.holding = ['delete x'];
    const replay = replayOutbox(deps);
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    store.getState().logout();
    backend.releaseAll();
    await replay;
    expect(backend.log).toEqual(['delete x']);
    expect(ids(loadSyncQueue())).toEqual(['a2']);
  });

  it('a record deleted while its create waits has no row at the end', async () => {
    backend.state.holding = ['create'];
    const created = save('create', record('n', 'New'));
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    const deleted = remove('n');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(backend.log).toEqual(['create n New']);
    backend.releaseAll();
    expect(await Promise.all([created, deleted])).toEqual([true, true]);
    expect(backend.log).toEqual(['create n New', 'delete n']);
    expect(backend.rows.size).toBe(0);
    expect(loadSyncQueue()).toEqual([]);
    expect(status()).toEqual(['synced', 0]);
  });

  it('of two updates whose first is answered late, the second ends on the backend', async () => {
    backend.rows.set('a', toCloudRow(record('a', 'Ayla'), USER));
    backend.state.holding = ['update a Ayla 1'];
    const first = save('update', record('a', 'Ayla 1'));
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    const second = save('update', record('a', 'Ayla 2'));
    backend.releaseAll();
    await Promise.all([first, second]);
    expect(backend.log).toEqual(['update a Ayla 1', 'update a Ayla 2']);
    expect(backend.names()).toEqual({ a: 'Ayla 2' });
  });

  it('a record created while the backend was away and edited once it is back ends there, and the older state never follows', async () => {
    backend.state.down = true;
    expect(await save('create', record('c', 'Cem'))).toBe(false);
    expect(status()).toEqual(['offline', 1]);
    backend.state.down = false;
    expect(await save('update', record('c', 'Cem Kaya'))).toBe(true);
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create c Cem', 'update c Cem Kaya', 'create c Cem Kaya']);
    expect(backend.names()).toEqual({ c: 'Cem Kaya' });
    expect(loadSyncQueue()).toEqual([]);
    expect(status()).toEqual(['synced', 0]);
  });

  it('the link rows of a save made while the backend was away follow its record when it is back', async () => {
    const links = [{ sourceId: 'c', targetId: 'd', relationshipType: 'ally', relationshipLabel: '' }, { sourceId: 'c', targetId: 'e' }];
    const row = toCloudRow(record('c', 'Cem'), USER);
    const send = async (api: typeof backend.api) => {
      await api.createEntity(row);
      for (const link of links) await api.insertCloudLink(link);
    };
    backend.state.down = true;
    expect(await mirrorRecordWrite({ entityId: 'c', action: 'create', payload: recordPayload(record('c', 'Cem')), links }, send, deps)).toBe(false);
    expect(loadSyncQueue()[0]).toMatchObject({ entityId: 'c', userId: USER, links });
    expect(backend.api.insertCloudLink).not.toHaveBeenCalled();
    backend.state.down = false;
    await replayOutbox(deps);
    expect(backend.names()).toEqual({ c: 'Cem' });
    expect(vi.mocked(backend.api.insertCloudLink).mock.calls.map(([link]) => link)).toEqual(links);
    expect(loadSyncQueue()).toEqual([]);
  });

  it('a link removed while the save that made it waits is not sent again; the save\'s other rows are', async () => {
    const links = [{ sourceId: 'c', targetId: 'd', relationshipType: 'ally', relationshipLabel: '' }, { sourceId: 'c', targetId: 'e' }];
    saveSyncQueue([{ ...entry('a1', 'c', 'create', USER, 'Cem'), links }, { ...entry('a2', 'f', 'update', USER, 'Fer'), links: [{ sourceId: 'f', targetId: 'd' }] }]);
    const before = loadSyncQueue();
    dropLinkFromOutbox('x', 'd');
    dropLinkFromOutbox('d', 'c');
    expect(loadSyncQueue()).toEqual(before);

    dropLinkFromOutbox('c', 'd');
    await replayOutbox(deps);
    expect(vi.mocked(backend.api.insertCloudLink).mock.calls.map(([link]) => link)).toEqual([links[1], { sourceId: 'f', targetId: 'd' }]);
    expect(loadSyncQueue()).toEqual([]);
  });

  it('a replay asked for at any moment while one ends still sends what waits then', async () => {
    for (let ticks = 0; ticks < 12; ticks += 1) {
      const running = replayOutbox(deps);
      for (let i = 0; i < ticks; i += 1) await Promise.resolve();
      saveSyncQueue([entry(`a${ticks}`, 'x', 'update', USER, `X${ticks}`)]);
      await Promise.all([running, replayOutbox(deps)]);
      expect([ticks, loadSyncQueue()]).toEqual([ticks, []]);
    }
  });

  it('a write that succeeds sends the changes still waiting', async () => {
    saveSyncQueue([entry('a1', 'z', 'update', USER, 'Zeki')]);
    await save('create', record('n', 'New'));
    await replayOutbox(deps);
    expect(backend.log).toEqual(['create n New', 'update z Zeki', 'create z Zeki']);
    expect(status()).toEqual(['synced', 0]);
  });

  it('a write on its first attempt does not count as waiting; one whose record has a change waiting keeps the line offline', async () => {
    backend.state.holding = ['create'];
    const created = save('create', record('n', 'New'));
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    expect(status()).toEqual(['synced', 0]);
    backend.state.down = true;
    backend.releaseAll();
    await created;
    expect(status()).toEqual(['offline', 1]);

    // The record's next save folds its waiting create in, and is not yet taken.
    backend.state.down = false;
    backend.state.holding = ['update'];
    const updated = save('update', record('n', 'Newer'));
    await vi.waitFor(() => expect(backend.held()).toBe(1));
    expect(status()).toEqual(['offline', 2]);
    backend.releaseAll();
    await updated;
    expect(status()).toEqual(['synced', 0]);
    expect(backend.names()).toEqual({ n: 'Newer' });
  });

  it('with local storage full, a change waits in memory and is sent again', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    backend.state.down = true;
    await remove('x');
    expect(status()).toEqual(['offline', 1]);
    expect(loadSyncQueue()).toEqual([]);
    backend.state.down = false;
    await replayOutbox(deps);
    expect(backend.log).toEqual(['delete x', 'delete x']);
    expect(status()).toEqual(['synced', 0]);
  });
});
