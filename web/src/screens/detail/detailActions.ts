import { isDeleted, useAppStore, type Entity } from '../../store';
import { invoke, loadLocalPersist, normaliseEntity, refusalText } from '../../host';
import { loadCloudApi } from '../../cloud';
import { recordsById } from '../shared/recordIndex';
import { deleteRecordEverywhere } from '../shared/recordDelete';
import { showRefusal } from '../shared/notice';

/** Shows the loaded record of that id in the panel; nothing when it is not loaded. */
export function selectRecord(id: string): void {
  const state = useAppStore.getState();
  const record = state.entities.find((entity) => entity.id === id);
  if (record) state.setSelectedEntity(record);
}

/**
 * Deletes a record (see deleteRecordEverywhere). The panel closes once it is
 * deleted, unless it has moved on to another record meanwhile; a delete the
 * host refused leaves it open. Answers whether the record was deleted.
 */
export async function deleteRecord(id: string): Promise<boolean> {
  const deleted = await deleteRecordEverywhere(id);
  const latest = useAppStore.getState();
  if (deleted && latest.selectedEntity?.id === id) latest.setSelectedEntity(null);
  return deleted;
}

// The host's copy of a record the view does not hold (another universe is
// shown, or an import's records): looked for in the record's own universe
// first, then in the user's other universes.
async function hostRecord(record: Pick<Entity, 'id' | 'universeId'>): Promise<Entity | null> {
  const own = useAppStore.getState().universes.map((universe) => universe.id);
  const order = own.includes(record.universeId) ? [record.universeId, ...own.filter((id) => id !== record.universeId)] : own;
  for (const universeId of order) {
    const rows = await invoke<Record<string, unknown>[]>('get_entities', { universeId });
    const row = rows.find((candidate) => candidate.id === record.id);
    if (row) return normaliseEntity(row);
  }
  return null;
}

const imagesOf = (record: Entity) => (Array.isArray(record.imagePaths) ? record.imagePaths : []);

// Shows the record with its new image wherever the view shows the record (its
// list, the panel); answers how to take that back.
function showImage(updated: Entity, address: string): () => void {
  const state = useAppStore.getState();
  if (recordsById(state.entities).has(updated.id)) state.updateEntity(updated.id, { imagePaths: updated.imagePaths });
  if (state.selectedEntity?.id === updated.id) useAppStore.getState().setSelectedEntity(updated);
  return () => {
    const without = (record: Entity) => imagesOf(record).filter((path) => path !== address);
    const latest = useAppStore.getState();
    const shown = recordsById(latest.entities).get(updated.id);
    if (shown) latest.updateEntity(updated.id, { imagePaths: without(shown) });
    const selected = useAppStore.getState().selectedEntity;
    if (selected?.id === updated.id) useAppStore.getState().setSelectedEntity({ ...selected, imagePaths: without(selected) });
  };
}

/**
 * Uploads an image for a record and appends its address to the record, in
 * the view (when it shows the record) and on the host, with `updatedAt` as it
 * was. A record that the view no longer shows still gets the image on the
 * host, read afresh from there; a record that has been deleted gets nothing.
 * When the host refuses, the view drops the image again and a notice says
 * why. A failed upload only reaches the console. Never rejects.
 */
export async function addRecordImage(file: File, userId: string, shownRecord: Pick<Entity, 'id' | 'universeId'>): Promise<void> {
  const recordId = shownRecord.id;
  let address: string;
  try {
    const cloud = await loadCloudApi();
    address = await cloud.uploadImage(file, userId, recordId);
  } catch (error) {
    console.error('Upload failed:', error);
    return;
  }
  const gone = () => isDeleted(useAppStore.getState().deletions, recordId);
  if (gone()) return;
  let takeBack = () => {};
  try {
    const shown = recordsById(useAppStore.getState().entities).get(recordId);
    const record = shown ?? (await hostRecord(shownRecord));
    if (!record || gone()) return;
    // An imported record may have no list at all.
    const updated = { ...record, imagePaths: [...imagesOf(record), address] };
    takeBack = showImage(updated, address);
    const persist = await loadLocalPersist();
    await persist.upsertEntity(updated);
  } catch (error) {
    takeBack();
    showRefusal('detail.imageFailed', refusalText(error));
  }
}
