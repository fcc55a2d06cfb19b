import { useAppStore, type Entity, type Link } from '../../store';
import { refusalText } from '../../host';
import { inRecordOrder, isLinkInsertDone, loadCloudApi } from '../../cloud';
import { recordsById } from '../shared/recordIndex';
import { deleteRecordEverywhere } from '../shared/recordDelete';
import { removeLinkEverywhere, sendOutgoingLinks } from '../shared/linkWrites';
import { showRefusal } from '../shared/notice';

/**
 * Links source to target unless that directed pair is held already or either
 * end is no longer a loaded record (deleted meanwhile, or left behind by a
 * change of universe: such a link would show nowhere and could not be
 * severed). The view shows it at once; the host gets the source's whole
 * outgoing list, and once it has taken it the backend gets the link. When the
 * host refuses, the view drops the link again and a notice says why. Answers
 * whether a link was added.
 */
export function connectLink(sourceId: string, targetId: string, type: string, label: string): boolean {
  const store = useAppStore.getState();
  const loaded = recordsById(store.entities);
  if (!loaded.has(sourceId) || !loaded.has(targetId)) return false;
  if (store.links.some((link) => link.sourceId === sourceId && link.targetId === targetId)) return false;
  const link: Link = { sourceId, targetId, relationshipType: type, relationshipLabel: label };
  store.addLink(link);
  void sendOutgoingLinks(sourceId).then(
    () => {
      if (!useAppStore.getState().auth.user) return;
      // After the source's earlier backend writes: a sever sent before would otherwise be overtaken.
      void inRecordOrder(sourceId, async () => {
        const cloud = await loadCloudApi();
        const error = await cloud.insertCloudLink(link);
        if (!isLinkInsertDone(error)) console.error(error);
      }).catch((error: unknown) => console.error(error));
    },
    (error: unknown) => {
      const latest = useAppStore.getState();
      if (latest.links.includes(link)) latest.setLinks(latest.links.filter((held) => held !== link));
      showRefusal('graph.connectFailed', refusalText(error));
    },
  );
  return true;
}

/** Removes every link of the pair everywhere (see removeLinkEverywhere). */
export function severLink(sourceId: string, targetId: string): void {
  void removeLinkEverywhere(sourceId, targetId);
}

/**
 * Deletes a record with no confirmation (see deleteRecordEverywhere); `done`
 * runs at the end whatever happened.
 */
export async function deleteFromMap(record: Entity, done: () => void): Promise<void> {
  try {
    await deleteRecordEverywhere(record.id);
  } finally {
    done();
  }
}
