import type { Entity, Link } from '../../../store';

export const ALL = 'all';

export interface MapFilters {
  /** "all" or an entity type. */
  type: string;
  /** "all" or one tag. */
  tag: string;
  search: string;
}

export const NO_FILTERS: MapFilters = { type: ALL, tag: ALL, search: '' };

/** Every distinct tag of all records, in code-unit order (upper case before lower case). */
export function mapTags(entities: readonly Entity[]): string[] {
  const tags = new Set<string>();
  for (const entity of entities) for (const tag of entity.tags) tags.add(tag);
  return [...tags].sort();
}

/**
 * The filters as they apply among these tags: a chosen tag that no record
 * holds any more (another universe, an edited record) filters nothing, since
 * the chooser could not offer the way back to every tag.
 */
export function withKnownTag(filters: MapFilters, tags: readonly string[]): MapFilters {
  return filters.tag === ALL || tags.includes(filters.tag) ? filters : { ...filters, tag: ALL };
}

/** The records that pass the type filter, the tag filter and the node search, in store order. */
export function visibleRecords(entities: readonly Entity[], filters: MapFilters): Entity[] {
  const search = filters.search.toLowerCase();
  return entities.filter(
    (entity) =>
      (filters.type === ALL || entity.type === filters.type) &&
      (filters.tag === ALL || entity.tags.includes(filters.tag)) &&
      (search === '' || entity.name.toLowerCase().includes(search)),
  );
}

/** The links whose two ends are both visible, in store order. */
export function visibleLinks(links: readonly Link[], visible: readonly Entity[]): Link[] {
  const ids = new Set(visible.map((entity) => entity.id));
  return links.filter((link) => ids.has(link.sourceId) && ids.has(link.targetId));
}

export interface MapNodeEntry {
  /** Unique among the nodes: the id itself for its first record, "id#n" for repeats of an imported id. */
  key: string;
  entity: Entity;
  x: number;
  y: number;
}

/** The nodes to draw: each visible record at its layout place, with a key of its own. */
export function mapNodes(visible: readonly Entity[], layout: readonly { x: number; y: number }[]): MapNodeEntry[] {
  const seen = new Map<string, number>();
  return visible.map((entity, index) => {
    const count = seen.get(entity.id) ?? 0;
    seen.set(entity.id, count + 1);
    const place = layout[index]!;
    return { key: count === 0 ? entity.id : `${entity.id}#${count}`, entity, x: place.x, y: place.y };
  });
}

export interface RecordLinkRow {
  link: Link;
  /** The target of an outgoing link, the source of an incoming one. */
  other: Entity;
}

/**
 * Every link of the record in either direction, in store order, whatever the
 * map's filters hide; links whose other end is no record of the universe are left out.
 */
export function recordLinkRows(recordId: string, links: readonly Link[], entities: readonly Entity[]): RecordLinkRow[] {
  const byId = new Map<string, Entity>();
  for (const entity of entities) if (!byId.has(entity.id)) byId.set(entity.id, entity);
  const rows: RecordLinkRow[] = [];
  for (const link of links) {
    let otherId: string;
    if (link.sourceId === recordId) otherId = link.targetId;
    else if (link.targetId === recordId) otherId = link.sourceId;
    else continue;
    const other = byId.get(otherId);
    if (other) rows.push({ link, other });
  }
  return rows;
}
