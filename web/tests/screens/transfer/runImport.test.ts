// @vitest-environment jsdom
// The import against a host that keeps records and links, refuses what the
// signed-in user does not own, and a backend that already holds some rows.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity, type Link } from '../../../src/store';
import { invoke, loadLocalPersist, mapLink, normaliseEntity } from '../../../src/host';
import { loadCloudApi } from '../../../src/cloud';
import { runImport } from '../../../src/screens/transfer/exportImport';
import { answerHost } from '../hostMock';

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
let cloudCalls: string[];
let cloud: Record<string, ReturnType<typeof vi.fn>>;

beforeEach(() => {
  rows = new Map([
    ['mine', record('mine', 'Mine')],
    ['theirs', record('theirs', 'Theirs', 'other-account-universe')],
  ]);
  hostLinks = [{ sourceId: 'mine', targetId: 'theirs', relationshipType: 'ally' }];
  const refuse = () => Promise.reject('Bu kayıt için yetkiniz yok');
  const persist = {
    upsertEntity: vi.fn(async (entity: Entity) => {
      if (!owned(entity.id, entity.universeId)) return refuse();
      const held = rows.get(entity.id);
      rows.set(entity.id, held ? { ...held, name: entity.name, body: entity.body, updatedAt: entity.updatedAt } : { ...entity });
    }),
    setLinks: vi.fn(async (source: string, links: readonly Link[]) => {
      if (!rows.has(source) || !owned(source, '')) return refuse();
      hostLinks = [...hostLinks.filter((link) => link.sourceId !== source), ...links.map((link) => ({ ...link, sourceId: source }))];
    }),
    deleteEntity: vi.fn(async (id: string) => {
      if (!owned(id, '')) return refuse();
      rows.delete(id);
      hostLinks = hostLinks.filter((link) => link.sourceId !== id && link.targetId !== id);
    }),
  };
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

const importFile = (entities: Entity[], links: Link[]) => runImport(new File([JSON.stringify({ entities, links })], 'in.json'));
const hostView = () => ({
  entities: [...rows.values()].filter((row) => row.universeId === 'cur').map((row) => normaliseEntity(row as never)),
  links: hostLinks.map((link) => mapLink(link as never)),
});

describe('an import the host refuses part-way', () => {
  it('takes back its own host writes, shows what the host holds, sends nothing and says the file is invalid', async () => {
    const hostBefore = hostView();
    await importFile(
      [record('new', 'New'), { ...record('mine', 'Mine, changed'), body: 'yeni' }, record('theirs', 'Taken over'), record('late', 'Late')],
      [
        { sourceId: 'new', targetId: 'mine' },
        { sourceId: 'mine', targetId: 'new' },
      ],
    );
    expect(window.alert).toHaveBeenCalledWith('Geçersiz dosya formatı.');
    expect(hostView()).toEqual(hostBefore);
    expect(rows.get('mine')).toMatchObject({ name: 'Mine', body: '' });
    expect(rows.has('new') || rows.has('late')).toBe(false);
    expect(useAppStore.getState().entities).toEqual(hostBefore.entities);
    expect(useAppStore.getState().links).toEqual(hostBefore.links);
    expect(cloudCalls).toEqual([]);
    expect(loadCloudApi).not.toHaveBeenCalled();
    expect(useAppStore.getState().syncStatus).toBe('synced');
  });

  it('when the first record is refused, writes nothing and shows the host again', async () => {
    await importFile([record('theirs', 'Taken over'), record('new', 'New')], []);
    expect(window.alert).toHaveBeenCalledWith('Geçersiz dosya formatı.');
    expect([...rows.keys()]).toEqual(['mine', 'theirs']);
    expect(useAppStore.getState().entities.map((entity) => entity.name)).toEqual(['Mine']);
    expect(cloudCalls).toEqual([]);
  });

  it('when the host module cannot load, shows the host again and says the file could not be read', async () => {
    vi.mocked(loadLocalPersist).mockRejectedValue(new Error('module missing'));
    await importFile([record('new', 'New')], []);
    expect(window.alert).toHaveBeenCalledWith('Dosya okunamadı.');
    expect(useAppStore.getState().entities.map((entity) => entity.name)).toEqual(['Mine']);
    expect(cloudCalls).toEqual([]);
  });

  it('leaves the view alone when another universe was chosen meanwhile', async () => {
    const other = { id: 'second', name: 'Second', createdAt: 'c' };
    vi.mocked(loadLocalPersist).mockImplementation(async () => {
      useAppStore.setState({ currentUniverse: other, entities: [record('s', 'Second one', 'second')] });
      throw new Error('module missing');
    });
    await importFile([record('new', 'New')], []);
    expect(useAppStore.getState().entities.map((entity) => entity.name)).toEqual(['Second one']);
    expect(vi.mocked(invoke).mock.calls.filter(([command]) => command === 'get_entities')).toHaveLength(1);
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
  ])('keeps the alert when %s', async (_case, createError, updateError) => {
    cloud.createEntity!.mockRejectedValue(createError);
    if (updateError) cloud.updateOwnEntity!.mockRejectedValue(updateError);
    await importFile([record('mine', 'Mine again'), record('new', 'New')], []);
    expect(window.alert).toHaveBeenCalledWith('Dosya okunamadı.');
    expect(cloud.createEntity).toHaveBeenCalledTimes(1);
    expect(cloud.updateOwnEntity).toHaveBeenCalledTimes(updateError ? 1 : 0);
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
  });
});
