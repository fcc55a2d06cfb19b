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

// One relationship: one other record, one way.
const rowKey = (row: RelationshipRow) => `${row.direction}\u0000${row.targetId}`;

function groupByKey(rows: readonly RelationshipRow[]): Map<string, RelationshipRow[]> {
  const groups = new Map<string, RelationshipRow[]>();
  for (const row of rows) {
    const key = rowKey(row);
    const group = groups.get(key);
    if (group) group.push(row);
    else groups.set(key, [row]);
  }
  return groups;
}

const sameRow = (a: RelationshipRow, b: RelationshipRow) =>
  a.targetId === b.targetId &&
  a.direction === b.direction &&
  a.targetName === b.targetName &&
  a.relationshipType === b.relationshipType &&
  a.relationshipLabel === b.relationshipLabel;

const sameRows = (a: readonly RelationshipRow[] = [], b: readonly RelationshipRow[] = []) =>
  a.length === b.length && a.every((row, index) => sameRow(row, b[index]));

/**
 * The rows after the store's links or records changed while the editor is
 * open. `base` are the rows the store gave before the change, `current` the
 * rows as the user has them now, `fresh` the rows the store gives now. A
 * relationship (one record, one way) that the user left as it was follows the
 * store: changed, gone or new. One the user added, removed or changed stays as
 * the user left it, unless its record is no longer loaded. The user's order
 * stays; relationships new in the store come last.
 */
export function mergeRows(
  base: readonly RelationshipRow[],
  current: readonly RelationshipRow[],
  fresh: readonly RelationshipRow[],
  loaded: { has(id: string): boolean },
): RelationshipRow[] {
  const before = groupByKey(base);
  const mine = groupByKey(current);
  const now = groupByKey(fresh);
  const merged: RelationshipRow[] = [];
  const take = (key: string) => {
    if (!sameRows(before.get(key), mine.get(key))) {
      merged.push(...(mine.get(key) ?? []).filter((row) => loaded.has(row.targetId)));
    } else {
      merged.push(...(now.get(key) ?? []));
    }
  };
  for (const key of mine.keys()) take(key);
  for (const key of now.keys()) if (!mine.has(key)) take(key);
  return merged;
}

const MAX_SEARCH_MATCHES = 6;

/** The arrow before a row's name: → for R→X, ← for X→R. */
export const directionMark = (row: Pick<RelationshipRow, 'direction'>): string => (row.direction === 'incoming' ? '←' : '→');

/**
 * The records offered for a new row: name contains the search text (both
 * lower-cased, not trimmed), in store order, never the edited record nor a
 * record that already has an outgoing row; at most six. A record with only an
 * incoming row is offered, since a new row runs the other way.
 */
export function searchMatches(
  entities: readonly Entity[],
  search: string,
  editedId: string | null,
  rows: readonly RelationshipRow[],
): Entity[] {
  if (search === '') return [];
  const needle = search.toLowerCase();
  const taken = new Set(rows.filter((row) => row.direction === 'outgoing').map((row) => row.targetId));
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
