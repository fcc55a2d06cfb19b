import { useAppStore, type Entity, type Link, type User } from '../../store';
import { translateKey } from '../../texts';
import { invoke, mapLink, mapUniverse, normaliseEntity } from '../../host';

type Row = Record<string, unknown>;

// Answers that come back for a user who has meanwhile logged out (or been
// replaced by another sign-in) must not touch the store.
function stillSignedIn(user: User): boolean {
  return useAppStore.getState().auth.user === user;
}

// The newest universe of the user, or a new default one when there is none.
async function chooseUniverse(user: User): Promise<void> {
  const rows = await invoke<Row[]>('get_universes');
  if (!stillSignedIn(user)) return;
  const universes = rows.map(mapUniverse);
  const store = useAppStore.getState();
  store.setUniverses(universes);
  const [newest] = universes;
  if (newest) {
    store.setCurrentUniverse(newest);
    return;
  }
  const name = translateKey('app.defaultUniverse', useAppStore.getState().lang);
  const created = mapUniverse(await invoke<Row>('create_universe', { name }));
  if (!stillSignedIn(user)) return;
  useAppStore.getState().setCurrentUniverse(created);
  useAppStore.getState().setUniverses([created]);
}

/** Start-up: takes over a session the host still holds. Never rejects. */
export async function restoreSession(): Promise<void> {
  try {
    const answer = await invoke<User | null>('get_session');
    if (!answer) {
      useAppStore.getState().setAuth({ loading: false });
      return;
    }
    const user: User = { id: answer.id, email: answer.email };
    useAppStore.getState().setAuth({ user, loading: false });
    await chooseUniverse(user);
  } catch {
    useAppStore.getState().setAuth({ loading: false });
  }
}

/** After a sign-in on the card: failures leave the user without a universe, silently. */
export async function afterSignIn(user: User): Promise<void> {
  try {
    await chooseUniverse(user);
  } catch {
    // The sidebar offers to create a universe.
  }
}

// Every start of a load, and every change that makes loading impossible (a
// log-out), takes a new token; an answer that carries an older one is dropped.
let loadToken = 0;

/** Forgets every load still in flight. */
export function dropPendingLoads(): void {
  loadToken += 1;
}

/** Loads the records of a universe and every link from the host. Never rejects. */
export async function loadUniverseData(universeId: string): Promise<void> {
  loadToken += 1;
  const token = loadToken;
  try {
    const rows = await invoke<Row[]>('get_entities', { universeId });
    if (token !== loadToken) return;
    const entities: Entity[] = rows.map(normaliseEntity);
    useAppStore.getState().setEntities(entities);
    const linkRows = await invoke<Row[]>('get_links');
    if (token !== loadToken) return;
    const links: Link[] = linkRows.map(mapLink);
    useAppStore.getState().setLinks(links);
  } catch (error) {
    if (token === loadToken) console.error('Data load error:', error);
  }
}

