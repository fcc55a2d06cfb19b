import type { Entity, Link } from '../../store';
import { isTextList, parseJsonOr } from '../../util/json';
import { MAX_DATA_DEPTH, isHostJson, isHostText } from './hostAcceptance';

export type ImportCheck =
  | { ok: true; entities: Entity[]; links: Link[] }
  | { ok: false; alertKey: 'sidebar.fileError' | 'sidebar.invalidFile' };

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const INVALID = Symbol('invalid');

// A list of texts as the host's rows hold them (normaliseEntity): a list, or the
// JSON text of a list of texts; anything else becomes the empty list. A real
// list holding something other than text would break every screen that shows
// it, so such a file is refused.
function textList(value: unknown): string[] | typeof INVALID {
  if (Array.isArray(value)) return isTextList(value) ? value : INVALID;
  if (typeof value === 'string') {
    const parsed = parseJsonOr(value, null);
    if (isTextList(parsed)) return parsed;
  }
  return [];
}

// JSON text as the host's rows hold it is read; text that is still text after
// that would come back from the host as text that the load reads as JSON again,
// so it counts as no data.
function dataObject(value: unknown): unknown {
  const data = typeof value === 'string' ? parseJsonOr(value, null) : value;
  return data === undefined || typeof data === 'string' ? null : data;
}

// The host stores a timestamp that is not text as the empty text.
const timestamp = (value: unknown): string => (typeof value === 'string' ? value : '');

// A record of the file with the fields the screens rely on completed as the host
// stores them; its own members keep their order, so a later export writes them
// back as they were. A record the host would refuse is no record.
function importedRecord(raw: unknown): Entity | null {
  if (!isObject(raw)) return null;
  if (typeof raw.id !== 'string' || raw.id === '') return null;
  if (typeof raw.type !== 'string' || typeof raw.name !== 'string') return null;
  const tags = textList(raw.tags);
  const imagePaths = textList(raw.imagePaths);
  if (tags === INVALID || imagePaths === INVALID) return null;
  const body = typeof raw.body === 'string' ? raw.body : '';
  const data = dataObject(raw.data);
  const record = {
    ...raw,
    data,
    body,
    tags,
    imagePaths,
    createdAt: timestamp(raw.createdAt),
    updatedAt: timestamp(raw.updatedAt),
  } as unknown as Entity;
  const texts = [record.id, record.type, record.name, body, ...tags, ...imagePaths, record.createdAt, record.updatedAt];
  if (!texts.every(isHostText) || !isHostJson(data, MAX_DATA_DEPTH)) return null;
  return record;
}

// An empty type or label is no type or label, and the host keeps a label only
// together with a type.
function importedLink(raw: unknown): Link | null {
  if (!isObject(raw)) return null;
  const { sourceId, targetId, relationshipType, relationshipLabel } = raw;
  if (typeof sourceId !== 'string' || typeof targetId !== 'string') return null;
  const link: Link = { sourceId, targetId };
  if (typeof relationshipType === 'string' && relationshipType !== '') {
    link.relationshipType = relationshipType;
    if (typeof relationshipLabel === 'string' && relationshipLabel !== '') link.relationshipLabel = relationshipLabel;
  }
  if (![sourceId, targetId, link.relationshipType ?? '', link.relationshipLabel ?? ''].every(isHostText)) return null;
  return link;
}

// The host keeps one record per id and one link per ordered pair (the first);
// a file holding either twice would show what the host does not keep.
function repeatsAnId(entities: readonly Entity[]): boolean {
  return new Set(entities.map((record) => record.id)).size !== entities.length;
}

function repeatsAPair(links: readonly Link[]): boolean {
  const targetsBySource = new Map<string, Set<string>>();
  for (const { sourceId, targetId } of links) {
    let targets = targetsBySource.get(sourceId);
    if (!targets) targetsBySource.set(sourceId, (targets = new Set()));
    if (targets.has(targetId)) return true;
    targets.add(targetId);
  }
  return false;
}

/**
 * Reads an import file's text. Text that is not JSON, or the JSON null, is a
 * read error; a file whose `entities` or `links` is not a list, that holds one
 * malformed record or link or one the host would refuse, or that repeats a
 * record id or a link's pair, is refused whole, before anything changes.
 */
export function checkImportText(text: string): ImportCheck {
  const file = parseJsonOr(text, null);
  if (file === null) return { ok: false, alertKey: 'sidebar.fileError' };
  if (!isObject(file) || !Array.isArray(file.entities) || !Array.isArray(file.links)) {
    return { ok: false, alertKey: 'sidebar.invalidFile' };
  }
  const entities: Entity[] = [];
  for (const raw of file.entities) {
    const record = importedRecord(raw);
    if (!record) return { ok: false, alertKey: 'sidebar.invalidFile' };
    entities.push(record);
  }
  const links: Link[] = [];
  for (const raw of file.links) {
    const link = importedLink(raw);
    if (!link) return { ok: false, alertKey: 'sidebar.invalidFile' };
    links.push(link);
  }
  if (repeatsAnId(entities) || repeatsAPair(links)) {
    return { ok: false, alertKey: 'sidebar.invalidFile' };
  }
  return { ok: true, entities, links };
}

/** What the host already holds of a record: where it lives and what an upsert cannot change. */
export interface StoredRecord {
  id: string;
  universeId: string;
  type: string;
  createdAt: string;
}

/**
 * Why the host would not keep the file's records as the view would show them
 * in the universe `universeId`, or null when it would. Without a universe it
 * refuses every new record. A record id it already holds stays in that
 * record's universe (`elsewhere`) with its first type and creation time (an
 * upsert updates only the rest): a record of the file that differs there is
 * not the record the host holds (`altered`).
 */
export function hostConflict(
  entities: readonly Entity[],
  stored: readonly StoredRecord[],
  universeId: string | null,
): 'noUniverse' | 'elsewhere' | 'altered' | null {
  if (entities.length === 0) return null;
  if (universeId === null) return 'noUniverse';
  const byId = new Map(stored.map((record) => [record.id, record]));
  for (const record of entities) {
    const held = byId.get(record.id);
    if (!held) continue;
    if (held.universeId !== universeId) return 'elsewhere';
    if (held.type !== record.type || held.createdAt !== record.createdAt) return 'altered';
  }
  return null;
}
