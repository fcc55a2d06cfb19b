import { useAppStore, type Entity, type Link } from '../../store';
import { translateKey } from '../../texts';
import { invoke, loadLocalPersist, type LocalPersist } from '../../host';
import { isLinkInsertDone, loadCloudApi, toCloudRow } from '../../cloud';
import { exportDefaultName, exportText } from './exportFile';
import { checkImportText } from './importFile';
import { dropPendingLoads } from '../app/sessionFlow';

// Alert boxes are native message boxes of the host; the call returns at once.
function alertText(key: string): void {
  window.alert(translateKey(key, useAppStore.getState().lang));
}

/** Writes the shown records and every loaded link to a file chosen in the save dialog. */
export async function runExport(): Promise<void> {
  const { entities, links, currentUniverse } = useAppStore.getState();
  const content = exportText(entities, links, new Date());
  try {
    const path = await invoke<string | null>('export_json', { defaultName: exportDefaultName(currentUniverse), content });
    if (typeof path === 'string') alertText('sidebar.exportDone');
  } catch (error) {
    console.error('Export failed:', error);
    alertText('sidebar.exportError');
  }
}

function outgoingBySource(links: readonly Link[]): Map<string, Link[]> {
  const bySource = new Map<string, Link[]>();
  for (const link of links) {
    const list = bySource.get(link.sourceId);
    if (list) list.push(link);
    else bySource.set(link.sourceId, [link]);
  }
  return bySource;
}

// Record by record: the record, then exactly the outgoing links the file gives
// it. Every call waits for the one before; a refusal is skipped. A module that
// cannot load refuses every call, so nothing is written then.
async function writeToHost(entities: readonly Entity[], links: readonly Link[], universeId: string): Promise<void> {
  let persist: LocalPersist;
  try {
    persist = await loadLocalPersist();
  } catch {
    return;
  }
  const bySource = outgoingBySource(links);
  for (const entity of entities) {
    try {
      await persist.upsertEntity({ ...entity, universeId });
    } catch {
      // ignored: the import goes on
    }
    try {
      await persist.setLinks(entity.id, bySource.get(entity.id) ?? []);
    } catch {
      // ignored: the import goes on
    }
  }
}

async function sendToCloud(entities: readonly Entity[], links: readonly Link[], userId: string, universeId: string) {
  const cloud = await loadCloudApi();
  for (const entity of entities) await cloud.createEntity(toCloudRow(entity, userId, universeId));
  for (const link of links) {
    const error = await cloud.insertCloudLink(link);
    if (!isLinkInsertDone(error)) console.error(error);
  }
}

/**
 * Imports a chosen file: the view shows its records and links at once, then
 * they go to the host and, while signed in with a universe, to the backend.
 * A file that fails the check changes nothing.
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
  // A load still in flight must not replace what the file shows when it answers.
  dropPendingLoads();
  const store = useAppStore.getState();
  store.setEntities(entities);
  store.setLinks(links);
  const universe = store.currentUniverse;
  const user = store.auth.user;
  try {
    await writeToHost(entities, links, universe ? universe.id : '');
    if (user && universe) await sendToCloud(entities, links, user.id, universe.id);
  } catch {
    alertText('sidebar.fileError');
  }
}
