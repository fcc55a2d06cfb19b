import { useAppStore, type Entity, type Universe } from '../../store';
import { translateKey } from '../../texts';
import { invoke, loadLocalPersist, mapLink, normaliseEntity, type LocalPersist } from '../../host';
import { exportDefaultName, exportText } from './exportFile';
import { checkImportText, hostKeepsAsShown } from './importFile';
import { undoImportWrites, writeImportToHost, type HostSnapshot } from './importHostWrites';
import { sendImportToCloud } from './importCloudWrites';
import { dropPendingLoads, loadUniverseData } from '../app/sessionFlow';
import { modalOpens, showMessage } from '../shared/modalOpening';

// Alert boxes are native message boxes of the host; the call returns at once.
function alertText(key: string): void {
  showMessage(translateKey(key, useAppStore.getState().lang));
}

/** Writes the shown records and every loaded link to a file chosen in the save dialog. */
export async function runExport(): Promise<void> {
  const { entities, links, currentUniverse } = useAppStore.getState();
  const content = exportText(entities, links, new Date());
  // The host's save dialog opens over the page.
  modalOpens();
  try {
    const path = await invoke<string | null>('export_json', { defaultName: exportDefaultName(currentUniverse), content });
    if (typeof path === 'string') alertText('sidebar.exportDone');
  } catch (error) {
    console.error('Export failed:', error);
    alertText('sidebar.exportError');
  }
}

// Every record the host holds in the user's universes (the current one too),
// so that an import can tell which of its ids are already taken and where,
// and every link of the user's records: what an import may have to restore.
async function readHost(universes: readonly Universe[], current: Universe): Promise<HostSnapshot> {
  const ids = new Set([...universes.map((universe) => universe.id), current.id]);
  const records = new Map<string, Entity>();
  for (const universeId of ids) {
    const rows = await invoke<Record<string, unknown>[]>('get_entities', { universeId });
    for (const row of rows) records.set(String(row.id), normaliseEntity(row));
  }
  const links = (await invoke<Record<string, unknown>[]>('get_links')).map(mapLink);
  return { records, links };
}

type HostCheck = { refusal: string; before?: undefined } | { refusal: null; before: HostSnapshot };

// The alert for records the host would not keep as the view shows them in the
// current universe (asking it what it holds), or what it holds now.
async function checkWithHost(entities: readonly Entity[]): Promise<HostCheck> {
  if (entities.length === 0) return { refusal: null, before: { records: new Map(), links: [] } };
  const { currentUniverse, universes } = useAppStore.getState();
  if (!currentUniverse) return { refusal: 'sidebar.invalidFile' };
  let before: HostSnapshot;
  try {
    before = await readHost(universes, currentUniverse);
  } catch {
    return { refusal: 'sidebar.fileError' };
  }
  const kept = hostKeepsAsShown(entities, [...before.records.values()], currentUniverse.id);
  return kept ? { refusal: null, before } : { refusal: 'sidebar.invalidFile' };
}

// After a refused import the view shows what the host holds again, unless
// another universe has been chosen meanwhile (it shows its own then).
async function showHostAgain(universe: Universe | null): Promise<void> {
  if (universe && useAppStore.getState().currentUniverse === universe) await loadUniverseData(universe.id);
}

/**
 * Imports a chosen file: the view shows its records and links at once, then
 * they go to the host and, while signed in with a universe, to the backend.
 * A file that fails the check, or whose records the host would not keep as
 * shown in the current universe, changes nothing. When the host refuses one
 * of its writes (a record another local account holds, say), the import takes
 * back its own host writes, shows what the host holds again and sends nothing
 * to the backend.
 */
export async function runImport(file: File): Promise<void> {
  let text: string;
  try {
    text = await file.text();
  } catch {
    return;
  }
  const check = checkImportText(text);
  if (!check.ok) {
    alertText(check.alertKey);
    return;
  }
  const { entities, links } = check;
  const checkedFor = useAppStore.getState();
  const { refusal, before } = await checkWithHost(entities);
  if (refusal !== null) {
    alertText(refusal);
    return;
  }
  const store = useAppStore.getState();
  // What was checked no longer holds once another universe or user is current.
  if (store.currentUniverse !== checkedFor.currentUniverse || store.auth.user !== checkedFor.auth.user) return;
  // A load still in flight must not replace what the file shows when it answers.
  dropPendingLoads();
  store.setEntities(entities);
  store.setLinks(links);
  const universe = store.currentUniverse;
  const user = store.auth.user;
  let persist: LocalPersist;
  try {
    persist = await loadLocalPersist();
  } catch {
    // Nothing can be written, so nothing of the file may stay on screen.
    await showHostAgain(universe);
    alertText('sidebar.fileError');
    return;
  }
  const written = await writeImportToHost(persist, entities, links, universe ? universe.id : '');
  if (written.refused) {
    await undoImportWrites(persist, written, before);
    await showHostAgain(universe);
    alertText('sidebar.invalidFile');
    return;
  }
  try {
    if (user && universe) await sendImportToCloud(entities, links, user.id, universe.id);
  } catch {
    alertText('sidebar.fileError');
  }
}
