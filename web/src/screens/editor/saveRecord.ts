import { isDeleted, useAppStore, type AppStore, type Entity, type Link } from '../../store';
import { loadLocalPersist, refusalText, type HostWrite, type LocalPersist } from '../../host';
import { isLinkInsertDone, loadCloudApi, mirrorRecordWrite, recordPayload, toCloudRow, type CloudApi } from '../../cloud';
import { nowIso, newUuid } from '../../util/ids';
import { buildData, parseList, type TypeFields } from './editorFields';
import type { RelationshipRow } from './relationshipRows';
import { planSave, type SavePlan } from './savePlan';
import { savedUniverseId } from './saveRules';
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

/** How a save ended: written (or not at all, its record having been deleted), or refused by the host. */
export type SaveEnd = { refused: false } | { refused: true; reason: string };

const ENDED: SaveEnd = { refused: false };

type Planner = (links: readonly Link[], entities: readonly Entity[]) => SavePlan;

// The view after the host took the save: the record, and its links planned
// afresh when the view's links changed meanwhile (a load, an import ending).
function showSaved(store: AppStore, record: Entity, edited: boolean, plan: Planner, planned: SavePlan, plannedFrom: readonly Link[]): void {
  const state = store.getState();
  // The store holds the shown universe only: a record of another one waits there for its load.
  if (edited) state.updateEntity(record.id, record);
  else if (record.universeId === currentUniverseId(state)) state.addEntity(record);
  const latest = store.getState();
  latest.setLinks(latest.links === plannedFrom ? planned.links : plan(latest.links, latest.entities).links);
}

/**
 * Saves the editor's form: first the record with every link list it changes
 * to the host, in one transaction; once the host has taken it, the view, then
 * (signed in) the journal and the hosted backend. When the host refuses,
 * nothing else is touched and the refusal is answered. A record that has been
 * deleted (or is being deleted) is not written back. Resolves when every
 * request has ended.
 */
export async function saveRecord(form: EditorForm, target: SaveTarget, deps: SaveDeps = {}): Promise<SaveEnd> {
  const store = deps.store ?? useAppStore;
  const state = store.getState();
  const { edited } = target;
  const record = buildRecord(form, target, state);
  const deleted = () => isDeleted(store.getState().deletions, record.id);
  if (deleted()) return ENDED;

  const planWith: Planner = (links, entities) =>
    planSave({
      recordId: record.id,
      linksBefore: links,
      // The screens index the list anyway; a set of its ids would be built for this alone.
      loadedIds: recordsById(entities),
      rows: form.rows,
      body: form.body,
    });
  const plan = planWith(state.links, state.entities);
  const writes: HostWrite[] = [
    { command: 'upsert_entity', entity: record },
    ...plan.hostCalls.map((call): HostWrite => ({ command: 'set_links', sourceId: call.sourceId, links: call.links })),
  ];
  try {
    const persist = await (deps.loadPersist ?? loadLocalPersist)();
    // A delete that started meanwhile reaches the host after this check, so after this write.
    if (deleted()) return ENDED;
    await persist.applyWrites(writes);
  } catch (error) {
    return { refused: true, reason: refusalText(error) };
  }
  if (deleted()) return ENDED;

  const user = store.getState().auth.user;
  if (!user) {
    showSaved(store, record, edited !== null, planWith, plan, state.links);
    return ENDED;
  }
  const row = toCloudRow(record, user.id);
  // The backend's requests start before the view draws the saved record, so
  // they travel while it draws.
  const mirrored = mirrorRecordWrite(
    { entityId: record.id, action: edited ? 'update' : 'create', payload: recordPayload(record), links: plan.cloudLinks },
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
  showSaved(store, record, edited !== null, planWith, plan, state.links);
  await mirrored;
  return ENDED;
}
