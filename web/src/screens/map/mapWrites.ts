import { useAppStore, type Entity, type Link } from '../../store';
import { loadLocalPersist } from '../../host';
import { isLinkInsertDone, loadCloudApi, mirrorRecordWrite } from '../../cloud';
import { markBeingDeleted } from '../shared/pendingDeletes';
import { recordsById } from '../shared/recordIndex';

const outgoing = (links: readonly Link[], sourceId: string): Link[] => links.filter((link) => link.sourceId === sourceId);

// Sent without waiting: the list is taken now, so the last request to arrive
// carries the latest list. A failure leaves the store as it is.
function sendOutgoingLinks(sourceId: string): void {
  const list = outgoing(useAppStore.getState().links, sourceId);
  void loadLocalPersist()
    .then((persist) => persist.setLinks(sourceId, list))
    .catch(() => {});
}

/**
 * Links source to target unless that directed pair is held already or either
 * end is no longer a loaded record (deleted meanwhile, or left behind by a
 * change of universe: such a link would show nowhere and could not be
 * severed). Store first, then the host (the source's whole outgoing list) and
 * the backend, neither awaited. Answers whether a link was added.
 */
export function connectLink(sourceId: string, targetId: string, type: string, label: string): boolean {
  const store = useAppStore.getState();
  const loaded = recordsById(store.entities);
  if (!loaded.has(sourceId) || !loaded.has(targetId)) return false;
  if (store.links.some((link) => link.sourceId === sourceId && link.targetId === targetId)) return false;
  const link: Link = { sourceId, targetId, relationshipType: type, relationshipLabel: label };
  store.addLink(link);
  sendOutgoingLinks(sourceId);
  if (useAppStore.getState().auth.user) {
    void loadCloudApi()
      .then(async (cloud) => {
        const error = await cloud.insertCloudLink(link);
        if (!isLinkInsertDone(error)) console.error(error);
      })
      .catch((error: unknown) => console.error(error));
  }
  return true;
}

/** Removes every link of the pair; the host gets the source's remaining list, the backend a delete. */
export function severLink(sourceId: string, targetId: string): void {
  useAppStore.getState().removeLink(sourceId, targetId);
  sendOutgoingLinks(sourceId);
  if (useAppStore.getState().auth.user) {
    void loadCloudApi()
      .then((cloud) => cloud.deleteCloudLink(sourceId, targetId))
      .catch(() => {});
  }
}

/**
 * Deletes a record with no confirmation: from the store with its links at both
 * ends, then the host (not awaited), then the journal and the backend, whose
 * answer sets the sync status. `done` runs at the end whatever happened.
 */
export async function deleteFromMap(record: Entity, done: () => void): Promise<void> {
  const { id } = record;
  const unmark = markBeingDeleted(id);
  try {
    const store = useAppStore.getState();
    store.removeEntity(id);
    store.setLinks(useAppStore.getState().links.filter((link) => link.sourceId !== id && link.targetId !== id));
    let persist;
    try {
      persist = await loadLocalPersist();
    } catch {
      return;
    }
    void persist.deleteEntity(id).catch(() => {});
    if (!useAppStore.getState().auth.user) return;
    await mirrorRecordWrite({ entityId: id, action: 'delete', payload: { id } }, (cloud) => cloud.deleteEntity(id));
  } finally {
    unmark();
    done();
  }
}
