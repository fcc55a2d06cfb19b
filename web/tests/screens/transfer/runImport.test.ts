// @vitest-environment jsdom
// The import against a host that keeps records and links, refuses what the
// signed-in user does not own, and a backend that already holds some rows.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity, type Link } from '../../../src/store';
import { invoke, loadLocalPersist, mapLink, normaliseEntity, type HostWrite } from '../../../src/host';
import { forgetUnstoredChanges, loadCloudApi, loadSyncQueue } from '../../../src/cloud';
import { runImport } from '../../../src/screens/transfer/exportImport';
import { answerHost } from '../hostMock';
import { deferred } from '../dom';

vi.mock('../../../src/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/host')>()),
  invoke: vi.fn(),
  loadLocalPersist: vi.fn(),
}));
vi.mock('../../../src/cloud', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/cloud')>()),
  loadCloudApi: vi.fn(),
}));

const USER = { id: 'usr', email: 'b@quorvane.test' };
const UNIVERSE = { id: 'cur', name: 'Mine', createdAt: 'c' };

function record(id: string, name: string, universeId = 'cur'): Entity {
  return { id, universeId, type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' };
}

/** The host's rows: records by id with the universe they live in, and links in insertion order. */
let rows: Map<string, Entity>;
let hostLinks: Link[];
/** Records the signed-in user may write: those in the user's universes, and new ones there. */
const owned = (id: string, universeId: string) => {
  const held = rows.get(id);
  return held ? held.universeId === 'cur' : universeId === 'cur';
};
/** Set: the host refuses every write with this text (a full disk, say). */
let hostRefusal: string | null;
const NOT_YOURS = 'Bu kayıt için yetkiniz yok';

// One write as the host applies it; answers its refusal text, if any.
function apply(write: HostWrite): string | null {
  if (write.command === 'upsert_entity') {
    const { entity } = write;
    if (!owned(entity.id, entity.universeId)) return NOT_YOURS;
    const held = rows.get(entity.id);
    rows.set(entity.id, held ? { ...held, name: entity.name, body: entity.body, updatedAt: entity.updatedAt } : { ...entity });
    return null;
  }
  if (!rows.has(write.sourceId) || !owned(write.sourceId, '')) return NOT_YOURS;
  hostLinks = [...hostLinks.filter((link) => link.sourceId !== write.sourceId), ...write.links.map((link) => ({ ...link, sourceId: write.sourceId }))];
  return null;
}
let applyWrites: ReturnType<typeof vi.fn<(writes: readonly HostWrite[]) => Promise<void>>>;
let cloudCalls: string[];
let cloud: Record<string, ReturnType<typeof vi.fn>>;

beforeEach(() => {
  localStorage.clear();
  forgetUnstoredChanges();
  hostRefusal = null;
  rows = new Map([
    ['mine', record('mine', 'Mine')],
    ['theirs', record('theirs', 'Theirs', 'other-account-universe')],
  ]);
  hostLinks = [{ sourceId: 'mine', targetId: 'theirs', relationshipType: 'ally' }];
  // One transaction: every write in order, or, at the first refusal, none.
  applyWrites = vi.fn(async (writes: readonly HostWrite[]) => {
    const [rowsBefore, linksBefore] = [new Map(rows), hostLinks];
    for (const write of writes) {
      const refusal = hostRefusal ?? apply(write);
      if (refusal) {
        [rows, hostLinks] = [rowsBefore, linksBefore];
        throw refusal;
      }
    }
  });
  const persist = { applyWrites };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  answerHost({
    get_entities: (args) => [...rows.values()].filter((row) => row.universeId === args!.universeId),
    get_links: () => hostLinks.filter((link) => rows.get(link.sourceId)?.universeId === 'cur'),
  });
  cloudCalls = [];
  cloud = {
    createEntity: vi.fn(async (row: { id: string }) => void cloudCalls.push(`create ${row.id}`)),
    updateOwnEntity: vi.fn(async (row: { id: string; name: string }) => void cloudCalls.push(`update ${row.id} ${row.name}`)),
    insertCloudLink: vi.fn(async (link: Link) => {
      cloudCalls.push(`link ${link.sourceId} ${link.targetId}`);
      return null;
    }),
  };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  useAppStore.setState({
    auth: { user: USER, loading: false },
    currentUniverse: UNIVERSE,
    universes: [UNIVERSE],
    entities: [record('mine', 'Mine')],
    links: [...hostLinks],
    lang: 'tr',
  });
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});

const store = () => useAppStore.getState();
const importFile = (entities: Entity[], links: Link[]) => runImport(new File([JSON.stringify({ entities, links })], 'in.json'));
const hostView = () => ({
  entities: [...rows.values()].filter((row) => row.universeId === 'cur').map((row) => normaliseEntity(row as never)),
  links: hostLinks.map((link) => mapLink(link as never)),
});

describe('an import the host refuses', () => {
  it('because a record belongs to another account: the host holds nothing of it, the view is as it was, nothing goes to the backend, and the alert says so', async () => {
    const hostBefore = hostView();
    const shownBefore = { entities: store().entities, links: store().links };
    await importFile(
      [record('new', 'New'), { ...record('mine', 'Mine, changed'), body: 'yeni' }, record('theirs', 'Taken over'), record('late', 'Late')],
      [
        { sourceId: 'new', targetId: 'mine' },
        { sourceId: 'mine', targetId: 'new' },
      ],
    );
    expect(window.alert).toHaveBeenCalledWith('Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.');
    expect(hostView()).toEqual(hostBefore);
    expect(rows.get('mine')).toMatchObject({ name: 'Mine', body: '' });
    expect({ entities: store().entities, links: store().links }).toEqual(shownBefore);
    expect(cloudCalls).toEqual([]);
    expect(loadCloudApi).not.toHaveBeenCalled();
    expect(store().syncStatus).toBe('synced');
    // One transaction, and no read of the links before it: there is nothing to undo.
    expect(applyWrites).toHaveBeenCalledTimes(1);
    expect(vi.mocked(invoke).mock.calls.map(([command]) => command)).toEqual(['get_entities']);
  });

  it('because a record lives in another universe of the account: refused before any write, with the same text', async () => {
    const second = { id: 'second', name: 'Second', createdAt: 'c' };
    rows.set('elsewhere', record('elsewhere', 'Elsewhere', 'second'));
    useAppStore.setState({ universes: [UNIVERSE, second] });
    await importFile([record('new', 'New'), record('elsewhere', 'Moved')], []);
    expect(window.alert).toHaveBeenCalledWith('Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.');
    expect(applyWrites).not.toHaveBeenCalled();
    expect(rows.has('new')).toBe(false);
  });

  it('for any other reason (a full disk): the alert gives the host\'s reason in the current language', async () => {
    hostRefusal = 'database or disk is full';
    useAppStore.setState({ lang: 'en' });
    await importFile([record('new', 'New')], [{ sourceId: 'new', targetId: 'mine' }]);
    expect(window.alert).toHaveBeenCalledWith('The import could not be saved: database or disk is full');
    expect(rows.has('new')).toBe(false);
    expect(store().entities.map((entity) => entity.name)).toEqual(['Mine']);
    expect(cloudCalls).toEqual([]);
  });

  it('when the host module cannot load: nothing changes and the file could not be read', async () => {
    vi.mocked(loadLocalPersist).mockRejectedValue(new Error('module missing'));
    await importFile([record('new', 'New')], []);
    expect(window.alert).toHaveBeenCalledWith('Dosya okunamadı.');
    expect(store().entities.map((entity) => entity.name)).toEqual(['Mine']);
    expect(cloudCalls).toEqual([]);
  });

  it('leaves the view alone when another universe was chosen meanwhile', async () => {
    const other = { id: 'second', name: 'Second', createdAt: 'c' };
    vi.mocked(loadLocalPersist).mockImplementation(async () => {
      useAppStore.setState({ currentUniverse: other, entities: [record('s', 'Second one', 'second')] });
      throw new Error('module missing');
    });
    await importFile([record('new', 'New')], []);
    expect(store().entities.map((entity) => entity.name)).toEqual(['Second one']);
    expect(vi.mocked(invoke).mock.calls.filter(([command]) => command === 'get_entities')).toHaveLength(1);
  });
});

describe('an import and an edit saved while its writes wait', () => {
  async function importWhileEditing(entities: Entity[]) {
    const taken = deferred<void>();
    const write = applyWrites.getMockImplementation()!;
    applyWrites.mockImplementationOnce(async (writes) => {
      await taken.promise;
      return write(writes);
    });
    const done = importFile(entities, [{ sourceId: 'new', targetId: 'mine' }]);
    await vi.waitFor(() => expect(applyWrites).toHaveBeenCalledTimes(1));
    // Nothing of the file shows before the host holds it.
    expect(store().entities.map((entity) => entity.name)).toEqual(['Mine']);
    // The user's own save, as its own transaction.
    await applyWrites([{ command: 'upsert_entity', entity: { ...record('mine', 'Mine, edited'), updatedAt: 'later' } }]);
    taken.resolve();
    await done;
  }

  it('the host takes the import after the edit; the view then shows the file', async () => {
    await importWhileEditing([record('new', 'New')]);
    expect(store().entities.map((entity) => entity.name)).toEqual(['New']);
    expect(hostView().entities.map((entity) => entity.name)).toEqual(['Mine, edited', 'New']);
    expect(hostLinks.filter((link) => link.sourceId === 'new')).toEqual([{ sourceId: 'new', targetId: 'mine' }]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('a refused import leaves the edit on the host', async () => {
    await importWhileEditing([record('new', 'New'), record('theirs', 'Taken over')]);
    expect(window.alert).toHaveBeenCalledWith('Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.');
    expect(hostView().entities.map((entity) => entity.name)).toEqual(['Mine, edited']);
  });
});

describe('an import of records the backend holds already', () => {
  it('updates them in this user\'s rows and counts them as done', async () => {
    cloud.createEntity!.mockImplementation(async (row: { id: string }) => {
      if (row.id === 'mine') throw { code: '23505', message: 'duplicate key value violates unique constraint "entities_pkey"' };
      cloudCalls.push(`create ${row.id}`);
    });
    await importFile([{ ...record('mine', 'Mine again') }, record('new', 'New')], [{ sourceId: 'new', targetId: 'mine' }]);
    expect(window.alert).not.toHaveBeenCalled();
    expect(cloudCalls).toEqual(['update mine Mine again', 'create new', 'link new mine']);
    expect(cloud.updateOwnEntity).toHaveBeenCalledWith(expect.objectContaining({ id: 'mine', user_id: 'usr', universe_id: 'cur' }));
  });

  it.each([
    ['the update is refused (another user\'s row)', { code: '23505', message: 'dup' }, { code: 'PGRST116', message: 'no row' }],
    ['the create fails otherwise', { code: '', message: 'Failed to fetch' }, null],
  ])('leaves the file waiting in the outbox, not reported as unread, when %s', async (_case, createError, updateError) => {
    cloud.createEntity!.mockRejectedValue(createError);
    if (updateError) cloud.updateOwnEntity!.mockRejectedValue(updateError);
    await importFile([record('mine', 'Mine again'), record('new', 'New')], []);
    expect(window.alert).not.toHaveBeenCalled();
    expect(cloud.createEntity).toHaveBeenCalledTimes(1);
    expect(cloud.updateOwnEntity).toHaveBeenCalledTimes(updateError ? 1 : 0);
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
    expect(loadSyncQueue().map((entry) => [entry.entityId, entry.action, entry.userId])).toEqual([
      ['mine', 'update', 'usr'],
      ['new', 'update', 'usr'],
    ]);
    expect([useAppStore.getState().syncStatus, useAppStore.getState().pendingCount]).toEqual(['offline', 2]);
  });
});
