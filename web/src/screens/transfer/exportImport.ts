import { useAppStore, type Entity, type Link, type Universe } from '../../store';
import { translateKey } from '../../texts';
import { invoke, loadLocalPersist, type LocalPersist } from '../../host';
import { isLinkInsertDone, loadCloudApi, toCloudRow } from '../../cloud';
import { exportDefaultName, exportText } from './exportFile';
import { checkImportText, hostKeepsAsShown, type StoredRecord } from './importFile';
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

// Every record the host holds in the user's universes (the current one too),
// so that an import can tell which of its ids are already taken and where.
async function storedRecords(universes: readonly Universe[], current: Universe): Promise<StoredRecord[]> {
  const ids = new Set([...universes.map((universe) => universe.id), current.id]);
  const stored: StoredRecord[] = [];
  for (const universeId of ids) {
    const rows = await invoke<Record<string, unknown>[]>('get_entities', { universeId });
    for (const row of rows) {
      stored.push({ id: String(row.id), universeId: String(row.universeId), type: String(row.type), createdAt: String(row.createdAt) });
    }
  }
  return stored;
}

// The alert for records the host would not keep as the view shows them in the
// current universe (asking it what it holds), or null when it would.
async function hostRefusal(entities: readonly Entity[]): Promise<string | null> {
  if (entities.length === 0) return null;
  const { currentUniverse, universes } = useAppStore.getState();
  let stored: StoredRecord[] = [];
  try {
    if (currentUniverse) stored = await storedRecords(universes, currentUniverse);
  } catch {
    return 'sidebar.fileError';
  }
  return hostKeepsAsShown(entities, stored, currentUniverse ? currentUniverse.id : null) ? null : 'sidebar.invalidFile';
}

/**
 * Imports a chosen file: the view shows its records and links at once, then
 * they go to the host and, while signed in with a universe, to the backend.
 * A file that fails the check, or whose records the host would not keep as
 * shown in the current universe, changes nothing.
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
  const refusal = await hostRefusal(entities);
  if (refusal) {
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
  try {
    await writeToHost(entities, links, universe ? universe.id : '');
    if (user && universe) await sendToCloud(entities, links, user.id, universe.id);
  } catch {
    alertText('sidebar.fileError');
  }
}
