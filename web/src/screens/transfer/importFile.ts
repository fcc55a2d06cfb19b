import type { Entity, Link } from '../../store';
import { isTextList, parseJsonOr } from '../../util/json';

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

function dataObject(value: unknown): unknown {
  if (typeof value === 'string') return parseJsonOr(value, null);
  return value === undefined ? null : value;
}

// A record of the file with the fields the screens rely on completed; its own
// members keep their order, so a later export writes them back as they were.
function importedRecord(raw: unknown): Entity | null {
  if (!isObject(raw)) return null;
  if (typeof raw.id !== 'string' || raw.id === '') return null;
  if (typeof raw.type !== 'string' || typeof raw.name !== 'string') return null;
  const tags = textList(raw.tags);
  const imagePaths = textList(raw.imagePaths);
  if (tags === INVALID || imagePaths === INVALID) return null;
  const body = typeof raw.body === 'string' ? raw.body : '';
  return { ...raw, data: dataObject(raw.data), body, tags, imagePaths } as unknown as Entity;
}

function importedLink(raw: unknown): Link | null {
  if (!isObject(raw)) return null;
  if (typeof raw.sourceId !== 'string' || typeof raw.targetId !== 'string') return null;
  const link: Link = { sourceId: raw.sourceId, targetId: raw.targetId };
  if (typeof raw.relationshipType === 'string') link.relationshipType = raw.relationshipType;
  if (typeof raw.relationshipLabel === 'string') link.relationshipLabel = raw.relationshipLabel;
  return link;
}

/**
 * Reads an import file's text. Text that is not JSON, or the JSON null, is a
 * read error; a file whose `entities` or `links` is not a list, or that holds
 * one malformed record or link, is refused whole, before anything changes.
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
  return { ok: true, entities, links };
}
