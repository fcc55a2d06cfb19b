// @vitest-environment jsdom
// Whether a record counts as deleted: one fact of the store, which the panel,
// the map and every save read.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAppStore, isDeleted, useAppStore, type Entity } from '../../../src/store';
import { afterRecordsReplaced, deletionEnded, deletionStarted, NO_DELETIONS, type Deletions } from '../../../src/store/deletions';
import { loadLocalPersist } from '../../../src/host/loadLocalPersist';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { deleteFromMap } from '../../../src/screens/map/mapWrites';
import { deleteRecord } from '../../../src/screens/detail/detailActions';
import { cleanup, deferred, settle } from '../dom';

vi.mock('../../../src/host/loadLocalPersist', () => ({ loadLocalPersist: vi.fn() }));
vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

afterEach(async () => {
  await cleanup();
  localStorage.clear();
});

const record = (id: string): Entity => ({ id, universeId: 'u', type: 'item', name: id, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' });

type Step = ['start' | 'end kept' | 'end deleted', string] | ['replaced by', string[]];

function after(steps: Step[]): Deletions {
  return steps.reduce((deletions, [step, value]) => {
    if (step === 'start') return deletionStarted(deletions, value as string);
    if (step === 'replaced by') return afterRecordsReplaced(deletions, (value as string[]).map(record));
    return deletionEnded(deletions, value as string, step === 'end deleted');
  }, NO_DELETIONS);
}

describe('a record counts as deleted', () => {
  it.each<[string, Step[], boolean]>([
    ['never deleted', [], false],
    ['while its delete runs', [['start', 'r']], true],
    ['once deleted', [['start', 'r'], ['end deleted', 'r']], true],
    ['not after the host kept it', [['start', 'r'], ['end kept', 'r']], false],
    ['while the second of two deletes still runs', [['start', 'r'], ['start', 'r'], ['end kept', 'r']], true],
    ['not once both of two deletes ended with the record kept', [['start', 'r'], ['start', 'r'], ['end kept', 'r'], ['end kept', 'r']], false],
    ['after a load of other records (the host holds it no more)', [['start', 'r'], ['end deleted', 'r'], ['replaced by', ['a', 'b']]], true],
    ['not after a load or an import puts it in the store again', [['start', 'r'], ['end deleted', 'r'], ['replaced by', ['a', 'r']]], false],
    ['while its delete runs, whatever a load shows', [['start', 'r'], ['replaced by', ['r']]], true],
    ['an ending without a start counts nothing', [['end deleted', 'x'], ['end kept', 'r']], false],
  ])('%s', (_, steps, deleted) => {
    expect(isDeleted(after(steps), 'r')).toBe(deleted);
  });

  it('only for its own id, and a load that brings nothing back leaves the same object', () => {
    const deletions = after([['start', 'r'], ['end deleted', 'r']]);
    expect(isDeleted(deletions, 'other')).toBe(false);
    expect(afterRecordsReplaced(deletions, [record('a')])).toBe(deletions);
    expect(afterRecordsReplaced(NO_DELETIONS, [record('r')])).toBe(NO_DELETIONS);
  });

  it('in the store: setEntities takes back what it shows, log-out forgets what was deleted but not what still runs', () => {
    const store = createAppStore();
    store.getState().startDeletion('done');
    store.getState().endDeletion('done', true);
    store.getState().startDeletion('running');
    store.getState().setEntities([record('a')]);
    expect(['done', 'running'].map((id) => isDeleted(store.getState().deletions, id))).toEqual([true, true]);
    store.getState().logout();
    expect(['done', 'running'].map((id) => isDeleted(store.getState().deletions, id))).toEqual([false, true]);
    store.getState().endDeletion('running', true);
    store.getState().setEntities([record('running')]);
    expect(isDeleted(store.getState().deletions, 'running')).toBe(false);
  });
});

describe('the deletes of the panel and the map', () => {
  it.each([
    ['the map', (entity: Entity) => deleteFromMap(entity, () => {})],
    ['the panel', (entity: Entity) => deleteRecord(entity.id)],
  ])('from %s mark the record while the backend waits, also when it fails, and leave it deleted', async (_, remove) => {
    const answer = deferred<void>();
    vi.mocked(loadLocalPersist).mockResolvedValue({ deleteEntity: vi.fn(async () => {}) } as never);
    vi.mocked(loadCloudApi).mockResolvedValue({ deleteEntity: vi.fn(() => answer.promise) } as never);
    useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, entities: [record('r1')] });
    const done = remove(record('r1'));
    await settle();
    expect(useAppStore.getState().deletions.running.get('r1')).toBe(1);
    answer.reject({ code: '', message: 'unreachable' });
    await done;
    expect(useAppStore.getState().deletions.running.has('r1')).toBe(false);
    expect(isDeleted(useAppStore.getState().deletions, 'r1')).toBe(true);
    expect(useAppStore.getState().syncStatus).toBe('offline');
  });
});
