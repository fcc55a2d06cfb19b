import type { Entity, EntityData, Link, Universe } from '../store';
import { isTextList, parseJsonOr } from '../util/json';

type Row = Record<string, unknown>;

// One damaged row must not hide a whole universe: text that is not JSON
// becomes null here instead of failing the load.
function dataOf(value: unknown): EntityData | null {
  const data = typeof value === 'string' ? parseJsonOr(value, null) : value;
  return (data ?? null) as EntityData | null;
}

// A list stays as it is; text must hold a JSON list of texts; anything else is empty.
function textListOf(value: unknown): string[] {
  if (Array.isArray(value)) return value as string[];
  if (typeof value === 'string') {
    const parsed = parseJsonOr(value, null);
    return isTextList(parsed) ? parsed : [];
  }
  return [];
}

/** A record row of `get_entities` as the page holds it, with its fields in export order. */
export function normaliseEntity(row: Row): Entity {
  return {
    id: row.id as string,
    universeId: row.universeId as string,
    type: row.type as string,
    userId: row.userId as string,
    name: row.name as string,
    data: dataOf(row.data),
    body: typeof row.body === 'string' ? row.body : '',
    tags: textListOf(row.tags),
    imagePaths: textListOf(row.imagePaths),
    createdAt: row.createdAt as string,
    updatedAt: row.updatedAt as string,
  };
}

/** A universe row of `get_universes` or `create_universe`; other keys are dropped. */
export function mapUniverse(row: Row): Universe {
  return { id: row.id as string, name: row.name as string, createdAt: row.created_at as string };
}

const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** A link row of `get_links`; type and label are kept only when they hold text. */
export function mapLink(row: Row): Link {
  const link: Link = { sourceId: row.sourceId as string, targetId: row.targetId as string };
  if (nonEmptyText(row.relationshipType)) link.relationshipType = row.relationshipType;
  if (nonEmptyText(row.relationshipLabel)) link.relationshipLabel = row.relationshipLabel;
  return link;
}
