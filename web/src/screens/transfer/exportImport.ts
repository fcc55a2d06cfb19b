import { useAppStore, type Entity, type Universe } from '../../store';
import { translateKey } from '../../texts';
import { NOT_YOURS, invoke, loadLocalPersist, normaliseEntity, refusalText, type LocalPersist } from '../../host';
import { exportDefaultName, exportText } from './exportFile';
import { checkImportText, hostConflict } from './importFile';
import { importWrites } from './importHostWrites';
import { sendImportToCloud } from './importCloudWrites';
import { dropPendingLoads } from '../app/sessionFlow';
import { modalOpens, showMessage } from '../shared/modalOpening';
import { withReason } from '../shared/notice';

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
// so that an import can tell which of its ids are already taken and where.
async function readHostRecords(universes: readonly Universe[], current: Universe): Promise<Entity[]> {
  const ids = new Set([...universes.map((universe) => universe.id), current.id]);
  const records: Entity[] = [];
  for (const universeId of ids) {
    const rows = await invoke<Record<string, unknown>[]>('get_entities', { universeId });
    for (const row of rows) records.push(normaliseEntity(row));
  }
  return records;
}

const CONFLICT_ALERT = { noUniverse: 'sidebar.invalidFile', altered: 'sidebar.invalidFile', elsewhere: 'sidebar.foreignRecords' } as const;

// The alert for records the host would not keep as the view shows them in the
// current universe (asking it what it holds), or null.
async function checkWithHost(entities: readonly Entity[]): Promise<string | null> {
  if (entities.length === 0) return null;
  const { currentUniverse, universes } = useAppStore.getState();
  if (!currentUniverse) return CONFLICT_ALERT.noUniverse;
  let stored: Entity[];
  try {
    stored = await readHostRecords(universes, currentUniverse);
  } catch {
    return 'sidebar.fileError';
  }
  const conflict = hostConflict(entities, stored, currentUniverse.id);
  return conflict ? CONFLICT_ALERT[conflict] : null;
}

// A record that another local account holds cannot be seen beforehand: the
// host refuses it with its ownership text.
function hostRefusalAlert(error: unknown): string {
  const reason = refusalText(error);
  if (reason === NOT_YOURS) return translateKey('sidebar.foreignRecords', useAppStore.getState().lang);
  return withReason('sidebar.importFailed', reason, useAppStore.getState().lang);
}

/**
 * Imports a chosen file. A file that fails the check, or whose records the
 * host would not keep as shown in the current universe, changes nothing.
 * Otherwise every record and link list of the file goes to the host in one
 * transaction; once the host holds them the view shows the file's records and
 * links and, while signed in with a universe, they go to the backend. When
 * the host refuses (a record another local account holds, a full disk), it
 * holds nothing of the file, the view stays as it was and the alert says why.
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
  const refusal = await checkWithHost(entities);
  if (refusal !== null) {
    alertText(refusal);
    return;
  }
  let persist: LocalPersist;
  try {
    persist = await loadLocalPersist();
  } catch {
    alertText('sidebar.fileError');
    return;
  }
  const store = useAppStore.getState();
  // What was checked no longer holds once another universe or user is current.
  if (store.currentUniverse !== checkedFor.currentUniverse || store.auth.user !== checkedFor.auth.user) return;
  const universe = store.currentUniverse;
  const user = store.auth.user;
  const writes = importWrites(entities, links, universe ? universe.id : '');
  try {
    if (writes.length > 0) await persist.applyWrites(writes);
  } catch (error) {
    showMessage(hostRefusalAlert(error));
    return;
  }
  const latest = useAppStore.getState();
  // Another universe chosen meanwhile shows its own records; the file's are on the host.
  if (latest.currentUniverse === universe && latest.auth.user === user) {
    // A load still in flight must not replace what the file shows when it answers.
    dropPendingLoads();
    latest.setEntities(entities);
    latest.setLinks(links);
  }
  // What the backend does not take waits in the outbox; the status line tells it.
  if (user && universe) await sendImportToCloud(entities, links, user.id, universe.id);
}
