import { useAppStore } from '../../store';
import { loadLocalPersist } from '../../host';
import { loadCloudApi, mirrorRecordWrite } from '../../cloud';
import { markBeingDeleted } from '../shared/pendingDeletes';

/** Shows the loaded record of that id in the panel; nothing when it is not loaded. */
export function selectRecord(id: string): void {
  const state = useAppStore.getState();
  const record = state.entities.find((entity) => entity.id === id);
  if (record) state.setSelectedEntity(record);
}

/**
 * Deletes a record: from memory with its links, from the host (not waited
 * for; the host drops its links too), then journalled and mirrored while a
 * user is signed in. The panel closes afterwards, unless it has moved on to
 * another record meanwhile. Until the backend has answered the record counts
 * as being deleted: nothing may write it back.
 */
export async function deleteRecord(id: string): Promise<void> {
  const unmark = markBeingDeleted(id);
  const store = useAppStore.getState();
  store.removeEntity(id);
  store.setLinks(useAppStore.getState().links.filter((link) => link.sourceId !== id && link.targetId !== id));
  void loadLocalPersist()
    .then((persist) => persist.deleteEntity(id))
    .catch(() => undefined);
  if (useAppStore.getState().auth.user) {
    await mirrorRecordWrite({ entityId: id, action: 'delete', payload: { id } }, (cloud) => cloud.deleteEntity(id));
  }
  unmark();
  const latest = useAppStore.getState();
  if (latest.selectedEntity?.id === id) latest.setSelectedEntity(null);
}

/**
 * Uploads an image for a record and appends its address to the record in
 * memory and on the host (not waited for; `updatedAt` stays). A failed upload
 * only reaches the console. Never rejects.
 */
export async function addRecordImage(file: File, userId: string, recordId: string): Promise<void> {
  let address: string;
  try {
    const cloud = await loadCloudApi();
    address = await cloud.uploadImage(file, userId, recordId);
  } catch (error) {
    console.error('Upload failed:', error);
    return;
  }
  const state = useAppStore.getState();
  const current = state.entities.find((entity) => entity.id === recordId);
  if (!current) return;
  // An imported record may have no list at all.
  const imagePaths = [...(Array.isArray(current.imagePaths) ? current.imagePaths : []), address];
  const updated = { ...current, imagePaths };
  state.updateEntity(recordId, { imagePaths });
  const latest = useAppStore.getState();
  if (latest.selectedEntity?.id === recordId) latest.setSelectedEntity(updated);
  void loadLocalPersist()
    .then((persist) => persist.upsertEntity(updated))
    .catch(() => undefined);
}
