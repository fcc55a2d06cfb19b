import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { loadLocalPersist } from '../../../src/host/loadLocalPersist';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { isBeingDeleted, markBeingDeleted } from '../../../src/screens/shared/pendingDeletes';
import { deleteFromMap } from '../../../src/screens/map/mapWrites';
import { deleteRecord } from '../../../src/screens/detail/detailActions';
import { cleanup, deferred, settle } from '../dom';

vi.mock('../../../src/host/loadLocalPersist', () => ({ loadLocalPersist: vi.fn() }));
vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

afterEach(async () => {
  await cleanup();
  localStorage.clear();
});

describe('the being-deleted marks', () => {
  it('hold until each delete of the record has taken its own away, once', () => {
    const first = markBeingDeleted('r');
    const second = markBeingDeleted('r');
    expect(isBeingDeleted('r')).toBe(true);
    first();
    first();
    expect(isBeingDeleted('r')).toBe(true);
    second();
    expect(isBeingDeleted('r')).toBe(false);
    expect(isBeingDeleted('other')).toBe(false);
  });

  it.each([
    ['the map', (record: Entity) => deleteFromMap(record, () => {})],
    ['the panel', (record: Entity) => deleteRecord(record.id)],
  ])('mark the record while the delete from %s waits for the backend, also when it fails', async (_, remove) => {
    const answer = deferred<void>();
    vi.mocked(loadLocalPersist).mockResolvedValue({ deleteEntity: vi.fn(async () => {}) } as never);
    vi.mocked(loadCloudApi).mockResolvedValue({ deleteEntity: vi.fn(() => answer.promise) } as never);
    const record = { id: 'r1', universeId: 'u', type: 'item', name: 'Lamp', data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' };
    useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, entities: [record] });
    const done = remove(record);
    await settle();
    expect(isBeingDeleted('r1')).toBe(true);
    answer.reject({ code: '', message: 'unreachable' });
    await done;
    expect(isBeingDeleted('r1')).toBe(false);
    expect(useAppStore.getState().syncStatus).toBe('offline');
  });
});
