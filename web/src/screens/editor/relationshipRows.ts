import type { Entity, Link } from '../../store';
import { namesById } from '../shared/recordIndex';

/**
 * One relationship of the edited record R. A row remembers which way its link
 * runs: rows the user adds, and links R→X, are outgoing and are written as
 * R→X; a link X→R stays X→R as it is unless its row is removed.
 */
export interface RelationshipRow {
  targetId: string;
  targetName: string;
  relationshipType: string;
  relationshipLabel: string;
  direction: 'outgoing' | 'incoming';
}

/**
 * The rows of a record, one per link that touches it, in link order, for the
 * links whose other end is a loaded record. A link of the record to itself is
 * one outgoing row.
 */
export function rowsFromLinks(recordId: string, links: readonly Link[], entities: readonly Entity[]): RelationshipRow[] {
  const names = namesById(entities);
  const rows: RelationshipRow[] = [];
  for (const link of links) {
    const outgoing = link.sourceId === recordId;
    if (!outgoing && link.targetId !== recordId) continue;
    const otherId = outgoing ? link.targetId : link.sourceId;
    const name = names.get(otherId);
    if (name === undefined) continue;
    rows.push({
      targetId: otherId,
      targetName: name,
      relationshipType: link.relationshipType || 'custom',
      relationshipLabel: link.relationshipLabel ?? '',
      direction: outgoing ? 'outgoing' : 'incoming',
    });
  }
  return rows;
}

/** Removing a row removes every row of the same record that runs the same way. */
export function withoutRow(rows: readonly RelationshipRow[], removed: RelationshipRow): RelationshipRow[] {
  return rows.filter((row) => !(row.targetId === removed.targetId && row.direction === removed.direction));
}

const MAX_SEARCH_MATCHES = 6;

/**
 * The records offered for a new row: name contains the search text (both
 * lower-cased, not trimmed), in store order, never the edited record nor a
 * record that already has a row; at most six.
 */
export function searchMatches(
  entities: readonly Entity[],
  search: string,
  editedId: string | null,
  rows: readonly RelationshipRow[],
): Entity[] {
  if (search === '') return [];
  const needle = search.toLowerCase();
  const taken = new Set(rows.map((row) => row.targetId));
  const matches: Entity[] = [];
  for (const entity of entities) {
    if (entity.id === editedId || taken.has(entity.id)) continue;
    if (!String(entity.name).toLowerCase().includes(needle)) continue;
    matches.push(entity);
    if (matches.length === MAX_SEARCH_MATCHES) break;
  }
  return matches;
}

const MAX_MENTION_MATCHES = 8;

/** The records offered for an "@" query: as the search, but records already mentioned stay; at most eight. */
export function mentionMatches(entities: readonly Entity[], query: string, editedId: string | null): Entity[] {
  const needle = query.toLowerCase();
  const matches: Entity[] = [];
  for (const entity of entities) {
    if (entity.id === editedId || !String(entity.name).toLowerCase().includes(needle)) continue;
    matches.push(entity);
    if (matches.length === MAX_MENTION_MATCHES) break;
  }
  return matches;
}
