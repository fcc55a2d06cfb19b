import { useAppStore, type Entity, type Link, type Universe } from '../../store';
import { loadLocalPersist, refusalText } from '../../host';
import { mirrorRecordWrite } from '../../cloud';
import { pairKey } from './outgoingLinks';
import { putBack, removedFrom, type Removed } from './takeBack';
import { showRefusal } from './notice';

/** What a delete took from the view, so that a refusal can give it back. */
interface RecordRemoval {
  universe: Universe | null;
  records: Removed<Entity>[];
  links: Removed<Link>[];
}

const touches = (id: string) => (link: Link) => link.sourceId === id || link.targetId === id;

function removeFromView(id: string): RecordRemoval {
  const state = useAppStore.getState();
  const removal = {
    universe: state.currentUniverse,
    records: removedFrom(state.entities, (entity) => entity.id !== id),
    links: removedFrom(state.links, (link) => !touches(id)(link)),
  };
  state.removeEntity(id);
  useAppStore.getState().setLinks(useAppStore.getState().links.filter((link) => !touches(id)(link)));
  return removal;
}

// Unless the view has moved to another universe since.
function takeBack({ universe, records, links }: RecordRemoval): void {
  const state = useAppStore.getState();
  if (state.currentUniverse !== universe) return;
  state.setEntities(putBack(state.entities, records, (entity) => entity.id));
  useAppStore.getState().setLinks(putBack(useAppStore.getState().links, links, pairKey));
}

/**
 * Deletes a record (from the panel or the map): from the view with its links
 * at both ends at once, then from the host, which drops its links too. When
 * the host refuses, the view gets them back and a notice says why; otherwise
 * the delete is journalled and mirrored while a user is signed in, and its
 * answer sets the sync status. Until the end the record counts as being
 * deleted: nothing may write it back. Answers whether it was deleted.
 */
export async function deleteRecordEverywhere(id: string): Promise<boolean> {
  useAppStore.getState().startDeletion(id);
  const removal = removeFromView(id);
  let deleted = false;
  try {
    const persist = await loadLocalPersist();
    await persist.deleteEntity(id);
    deleted = true;
  } catch (error) {
    takeBack(removal);
    showRefusal('detail.deleteFailed', refusalText(error));
  }
  try {
    if (deleted && useAppStore.getState().auth.user) {
      await mirrorRecordWrite({ entityId: id, action: 'delete', payload: { id } }, (cloud) => cloud.deleteEntity(id));
    }
  } finally {
    useAppStore.getState().endDeletion(id, deleted);
  }
  return deleted;
}
