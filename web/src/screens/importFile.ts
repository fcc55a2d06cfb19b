import type { Entity, Link } from '../store';

export type ImportCheck =
  | { ok: true; entities: Entity[]; links: Link[] }
  | { ok: false; alertKey: 'sidebar.fileError' | 'sidebar.invalidFile' };

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}

const INVALID = Symbol('invalid');

// A list of texts as the host's rows hold them (normaliseEntity): a list, or the
// JSON text of a list of texts; anything else becomes the empty list. A real
// list holding something other than text would break every screen that shows
// it, so such a file is refused.
function textList(value: unknown): string[] | typeof INVALID {
  if (Array.isArray(value)) return value.every((item) => typeof item === 'string') ? (value as string[]) : INVALID;
  if (typeof value === 'string') {
    const parsed = parseJson(value);
    if (parsed.ok && Array.isArray(parsed.value) && parsed.value.every((item) => typeof item === 'string')) {
      return parsed.value as string[];
    }
  }
  return [];
}

function dataObject(value: unknown): unknown {
  if (typeof value === 'string') {
    const parsed = parseJson(value);
    return parsed.ok ? parsed.value : null;
  }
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
  const parsed = parseJson(text);
  if (!parsed.ok || parsed.value === null) return { ok: false, alertKey: 'sidebar.fileError' };
  const file = parsed.value;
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
