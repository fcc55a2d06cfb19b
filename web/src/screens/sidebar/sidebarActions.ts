import { useAppStore, type Link, type Universe } from '../../store';
import { invoke, loadLocalPersist, mapUniverse } from '../../host';
import { loadCloudApi } from '../../cloud';
import { outgoingOf } from '../shared/outgoingLinks';

/**
 * Creates a universe on the host, lists it last and makes it current, then
 * mirrors it to the hosted backend. Answers false when the name is blank or
 * nobody is signed in (the dialog then stays open with its text).
 */
export async function createUniverse(typedName: string): Promise<boolean> {
  const name = typedName.trim();
  const user = useAppStore.getState().auth.user;
  if (name === '' || !user) return false;
  let universe: Universe;
  try {
    universe = mapUniverse(await invoke<Record<string, unknown>>('create_universe', { name }));
  } catch (error) {
    console.error('Universe creation failed:', error);
    return true;
  }
  // A user who logged out meanwhile must not leave a universe behind for the next one.
  if (useAppStore.getState().auth.user !== user) return true;
  const store = useAppStore.getState();
  store.setUniverses([...store.universes, universe]);
  store.setCurrentUniverse(universe);
  try {
    const cloud = await loadCloudApi();
    await cloud.createUniverse(name, user.id);
  } catch (error) {
    console.error('Universe creation failed:', error);
  }
  return true;
}

/** Removes one link from memory, then from the host (the source's remaining list) and the backend. */
export async function deleteConnection(link: Link): Promise<void> {
  const { sourceId, targetId } = link;
  useAppStore.getState().removeLink(sourceId, targetId);
  const remaining = outgoingOf(useAppStore.getState().links, sourceId);
  try {
    const persist = await loadLocalPersist();
    await persist.setLinks(sourceId, remaining);
  } catch {
    // The link comes back at the next load.
  }
  if (!useAppStore.getState().auth.user) return;
  try {
    const cloud = await loadCloudApi();
    void cloud.deleteCloudLink(sourceId, targetId);
  } catch {
    // Nothing is shown for the backend's link delete.
  }
}

/** Signs out on the host (a refusal changes nothing) and resets the store. */
export async function logOut(): Promise<void> {
  try {
    await invoke('logout');
  } catch {
    // The store is reset all the same.
  }
  useAppStore.getState().logout();
}
