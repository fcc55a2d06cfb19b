import { useAppStore, type AppStore, type Entity } from '../../store';
import { loadLocalPersist, type LocalPersist } from '../../host';
import { isLinkInsertDone, loadCloudApi, mirrorRecordWrite, recordPayload, toCloudRow, type CloudApi } from '../../cloud';
import { nowIso, newUuid } from '../../util/ids';
import { buildData, parseList, type TypeFields } from './editorFields';
import type { RelationshipRow } from './relationshipRows';
import { planSave } from './savePlan';
import { recordGone, savedUniverseId } from './saveRules';
import { isBeingDeleted } from '../shared/pendingDeletes';
import { recordsById } from '../shared/recordIndex';

/** What the form holds when it is submitted. */
export interface EditorForm {
  type: string;
  name: string;
  fields: TypeFields;
  tagsText: string;
  body: string;
  rows: readonly RelationshipRow[];
}

/** Which record a save writes, and where. */
export interface SaveTarget {
  /** The record being edited, or null for a new record. */
  edited: Entity | null;
  /** The universe that was current when the editor opened ("" for none). */
  openedIn: string;
}

export interface SaveDeps {
  store?: AppStore;
  loadPersist?: () => Promise<LocalPersist>;
  loadCloud?: () => Promise<CloudApi>;
}

/**
 * The record a save writes. `imagePaths` come from the store's record of that
 * id as it is now, so an image added while the editor was open stays.
 */
export function buildRecord(form: EditorForm, { edited, openedIn }: SaveTarget, state: ReturnType<AppStore['getState']>): Entity {
  const now = nowIso();
  const id = edited ? edited.id : newUuid();
  const current = edited ? state.entities.find((entity) => entity.id === id) : undefined;
  const images = (current ?? edited)?.imagePaths;
  return {
    id,
    universeId: savedUniverseId(edited, openedIn),
    type: form.type,
    name: form.name,
    data: buildData(form.type, form.fields),
    body: form.body,
    tags: parseList(form.tagsText),
    imagePaths: Array.isArray(images) ? images : [],
    createdAt: edited ? edited.createdAt : now,
    updatedAt: now,
  };
}

const currentUniverseId = (state: ReturnType<AppStore['getState']>) => (state.currentUniverse ? state.currentUniverse.id : '');

// Host writes run one after another; a failure is ignored and the next one goes.
// They stop once the record has gone: a later write would bring it back.
async function writeToHost(record: Entity, hostCalls: ReturnType<typeof planSave>['hostCalls'], load: () => Promise<LocalPersist>, gone: () => boolean) {
  let persist: LocalPersist;
  try {
    persist = await load();
  } catch {
    return;
  }
  if (gone()) return;
  await persist.upsertEntity(record).catch(() => {});
  for (const call of hostCalls) {
    if (gone()) return;
    await persist.setLinks(call.sourceId, call.links).catch(() => {});
  }
}

/**
 * Saves the editor's form: the store at once, then the host, then (signed in)
 * the journal and the hosted backend. Resolves when every request has ended.
 * A record that has gone (deleted, or its delete still waiting) is not written
 * back: the save stops where it notices.
 */
export async function saveRecord(form: EditorForm, target: SaveTarget, deps: SaveDeps = {}): Promise<void> {
  const store = deps.store ?? useAppStore;
  const state = store.getState();
  const { edited } = target;
  const record = buildRecord(form, target, state);
  const gone = () => {
    const latest = store.getState();
    return recordGone(record, { currentUniverseId: currentUniverseId(latest), entities: latest.entities }, isBeingDeleted(record.id));
  };
  if (edited && gone()) return;

  // The store holds the shown universe only: a record of another one waits there for its load.
  if (edited) state.updateEntity(record.id, record);
  else if (record.universeId === currentUniverseId(state)) state.addEntity(record);

  const afterRecord = store.getState();
  const plan = planSave({
    recordId: record.id,
    linksBefore: afterRecord.links,
    // The screens index the new list anyway; a set of its ids would be built for this alone.
    loadedIds: recordsById(afterRecord.entities),
    rows: form.rows,
    body: form.body,
  });
  afterRecord.setLinks(plan.links);

  await writeToHost(record, plan.hostCalls, deps.loadPersist ?? loadLocalPersist, gone);
  if (gone()) return;

  const user = store.getState().auth.user;
  if (!user) return;
  const row = toCloudRow(record, user.id);
  await mirrorRecordWrite(
    { entityId: record.id, action: edited ? 'update' : 'create', payload: recordPayload(record) },
    async (api) => {
      if (edited) await api.updateEntity(record.id, row);
      else await api.createEntity(row);
      for (const link of plan.cloudLinks) {
        const error = await api.insertCloudLink(link);
        if (!isLinkInsertDone(error)) console.error('Link error:', error);
      }
    },
    { store, load: deps.loadCloud ?? loadCloudApi },
  );
}
