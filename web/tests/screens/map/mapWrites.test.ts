// @vitest-environment jsdom
// The map's writes when the host refuses them: the view is taken back and a
// notice says why; nothing goes to the backend or the journal.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isDeleted, useAppStore, type Entity, type Link } from '../../../src/store';
import { loadLocalPersist } from '../../../src/host/loadLocalPersist';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { SYNC_QUEUE_KEY } from '../../../src/cloud';
import { connectLink, deleteFromMap, severLink } from '../../../src/screens/map/mapWrites';
import { useNotice } from '../../../src/screens/shared/notice';
import { cleanup, deferred, settle } from '../dom';

vi.mock('../../../src/host/loadLocalPersist', () => ({ loadLocalPersist: vi.fn() }));
vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

const entity = (id: string): Entity => ({ id, universeId: 'u', type: 'character', name: id, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' });
const [A, B, C] = ['a', 'b', 'c'].map(entity) as [Entity, Entity, Entity];
const HERE = { id: 'u', name: 'Here', createdAt: '' };
const links: Link[] = [
  { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
  { sourceId: 'c', targetId: 'a' },
  { sourceId: 'a', targetId: 'c', relationshipType: 'rival' },
  { sourceId: 'b', targetId: 'c' },
];

let persist: Record<string, ReturnType<typeof vi.fn>>;
let cloud: Record<string, ReturnType<typeof vi.fn>>;
const store = () => useAppStore.getState();

beforeEach(() => {
  localStorage.clear();
  useNotice.setState({ notice: null });
  persist = { setLinks: vi.fn(async () => {}), deleteEntity: vi.fn(async () => {}) };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  cloud = { insertCloudLink: vi.fn(async () => null), deleteCloudLink: vi.fn(async () => {}), deleteEntity: vi.fn(async () => {}) };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, currentUniverse: HERE, entities: [A, B, C], links });
});

afterEach(cleanup);

describe('a write of the map that the host refuses', () => {
  it('connect: the new link goes again, the links added meanwhile stay, nothing reaches the backend', async () => {
    persist.setLinks!.mockRejectedValueOnce('database is locked');
    expect(connectLink('b', 'a', 'enemy', '')).toBe(true);
    const later: Link = { sourceId: 'c', targetId: 'b' };
    store().addLink(later);
    await settle();
    expect(persist.setLinks).toHaveBeenCalledWith('b', [links[3], { sourceId: 'b', targetId: 'a', relationshipType: 'enemy', relationshipLabel: '' }]);
    expect(store().links).toEqual([...links, later]);
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
    expect(useNotice.getState().notice).toMatchObject({ key: 'graph.connectFailed', reason: 'database is locked' });
  });

  it('sever: the links of the pair come back where they stood, nothing reaches the backend', async () => {
    const twice = [...links.slice(0, 3), { sourceId: 'a', targetId: 'c' }, links[3]!];
    useAppStore.setState({ links: twice });
    persist.setLinks!.mockRejectedValueOnce('database or disk is full');
    severLink('a', 'c');
    expect(store().links).toEqual([links[0], links[1], links[3]]);
    await settle();
    expect(persist.setLinks).toHaveBeenCalledWith('a', [links[0]]);
    expect(store().links).toEqual(twice);
    expect(cloud.deleteCloudLink).not.toHaveBeenCalled();
    expect(useNotice.getState().notice).toMatchObject({ key: 'graph.severFailed', reason: 'database or disk is full' });
  });

  it('sever: nothing comes back into another universe chosen meanwhile', async () => {
    const answer = deferred<void>();
    persist.setLinks!.mockReturnValueOnce(answer.promise);
    severLink('a', 'b');
    const there = { id: 'v', name: 'There', createdAt: '' };
    useAppStore.setState({ currentUniverse: there, entities: [], links: [] });
    answer.reject('database is locked');
    await settle();
    expect(store().links).toEqual([]);
    expect(useNotice.getState().notice).toMatchObject({ key: 'graph.severFailed' });
  });

  it('delete: the record and its links come back where they stood, unjournalled and not deleted', async () => {
    persist.deleteEntity!.mockRejectedValueOnce('database is locked');
    const done = vi.fn();
    const deleting = deleteFromMap(B, done);
    expect(store().entities).toEqual([A, C]);
    expect(isDeleted(store().deletions, 'b')).toBe(true);
    await deleting;
    expect(store().entities).toEqual([A, B, C]);
    expect(store().links).toEqual(links);
    expect(isDeleted(store().deletions, 'b')).toBe(false);
    expect(localStorage.getItem(SYNC_QUEUE_KEY)).toBeNull();
    expect(cloud.deleteEntity).not.toHaveBeenCalled();
    expect(store().syncStatus).toBe('synced');
    expect(useNotice.getState().notice).toMatchObject({ key: 'detail.deleteFailed', reason: 'database is locked' });
    expect(done).toHaveBeenCalledTimes(1);
  });
});

describe('a write of the map that the host takes', () => {
  it('reaches the backend only after the host has it', async () => {
    const answer = deferred<void>();
    persist.setLinks!.mockReturnValueOnce(answer.promise);
    connectLink('b', 'a', 'enemy', 'feud');
    await settle();
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
    answer.resolve();
    await settle();
    expect(cloud.insertCloudLink).toHaveBeenCalledWith({ sourceId: 'b', targetId: 'a', relationshipType: 'enemy', relationshipLabel: 'feud' });
    expect(useNotice.getState().notice).toBeNull();
  });
});

describe('the map\'s link writes to the backend', () => {
  it('a sever made while the pair\'s connect is on its way reaches the backend after it, so no row is left', async () => {
    const order: string[] = [];
    const inserted = deferred<null>();
    cloud.insertCloudLink!.mockImplementation(async () => {
      order.push('insert');
      return inserted.promise;
    });
    cloud.deleteCloudLink!.mockImplementation(async () => void order.push('delete'));
    expect(connectLink('b', 'a', 'enemy', '')).toBe(true);
    await vi.waitFor(() => expect(order).toEqual(['insert']));
    severLink('b', 'a');
    await settle();
    expect(order).toEqual(['insert']);
    inserted.resolve(null);
    await vi.waitFor(() => expect(order).toEqual(['insert', 'delete']));
  });

  it('a sever takes the link out of a save of its source that waits for the backend, so no replay brings it back', async () => {
    const waiting = { id: 'w1', entityId: 'a', action: 'update', payload: { id: 'a' }, retries: 0, createdAt: 'c', userId: 'usr', links: [links[0], links[2]] };
    localStorage.setItem(SYNC_QUEUE_KEY, JSON.stringify([waiting]));
    severLink('a', 'b');
    await vi.waitFor(() => expect(cloud.deleteCloudLink).toHaveBeenCalledWith('a', 'b'));
    expect(JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY)!)).toEqual([{ ...waiting, links: [links[2]] }]);
  });
});
