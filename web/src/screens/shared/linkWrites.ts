import { useAppStore } from '../../store';
import { loadLocalPersist, refusalText } from '../../host';
import { dropLinkFromOutbox, inRecordOrder, loadCloudApi } from '../../cloud';
import { outgoingOf, pairKey } from './outgoingLinks';
import { putBack, removedFrom } from './takeBack';
import { showRefusal } from './notice';

// The source's whole outgoing list as the view holds it now, so the last
// request to arrive carries the latest list. Rejects with the host's refusal.
export async function sendOutgoingLinks(sourceId: string): Promise<void> {
  const list = outgoingOf(useAppStore.getState().links, sourceId);
  const persist = await loadLocalPersist();
  await persist.setLinks(sourceId, list);
}

/**
 * Removes every link of the pair (the map's sever, the sidebar's delete): the
 * view at once, then the host gets the source's remaining list, and once it
 * has taken it the waiting changes lose the link and the backend gets a delete. When the host refuses, the view
 * gets the links back and a notice says why.
 */
export async function removeLinkEverywhere(sourceId: string, targetId: string): Promise<void> {
  const store = useAppStore.getState();
  const universe = store.currentUniverse;
  const removed = removedFrom(store.links, (link) => link.sourceId !== sourceId || link.targetId !== targetId);
  store.removeLink(sourceId, targetId);
  try {
    await sendOutgoingLinks(sourceId);
  } catch (error) {
    const latest = useAppStore.getState();
    if (latest.currentUniverse === universe) latest.setLinks(putBack(latest.links, removed, pairKey));
    showRefusal('graph.severFailed', refusalText(error));
    return;
  }
  if (!useAppStore.getState().auth.user) return;
  // A save of the source still waiting for the backend would bring it back there.
  dropLinkFromOutbox(sourceId, targetId);
  // After the source's earlier backend writes (a link insert still on its way
  // would otherwise land after the delete); nothing waits for it, nothing is shown.
  void inRecordOrder(sourceId, async () => {
    const cloud = await loadCloudApi();
    await cloud.deleteCloudLink(sourceId, targetId);
  }).catch(() => {});
}
