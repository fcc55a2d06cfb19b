import { useAppStore, type Link, type Universe } from '../../store';
import { invoke, mapUniverse } from '../../host';
import { loadCloudApi } from '../../cloud';
import { removeLinkEverywhere } from '../shared/linkWrites';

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

/** Deletes one link everywhere; a host refusal gives it back with a notice (see removeLinkEverywhere). */
export function deleteConnection(link: Link): Promise<void> {
  return removeLinkEverywhere(link.sourceId, link.targetId);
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
