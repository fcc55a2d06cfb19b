import type { Entity, Lang, Link } from '../../store';
import { entityTypeLabel, relationBadgeColor, relationLabel, translateKey, type TranslationKey } from '../../texts';
import { findBacklinks, type Backlink } from '../../mentions';
import { firstAlias } from '../grid/cardView';
import { dataField, dataText } from '../shared/recordData';
import { namesById, recordsById } from '../shared/recordIndex';

export interface RecordRef {
  id: string;
  name: string;
}

export interface RelationshipLine {
  /** The link's position in the store's list, unique among the lines. */
  key: number;
  other: RecordRef;
  badge: string;
  badgeColor: string;
  /** The link's own label; empty when it has none. */
  label: string;
}

export type DetailBlock =
  | { kind: 'header'; caption: string; name: string; alias: { caption: string; name: string } | null }
  | { kind: 'row'; field: 'status' | 'hierarchy' | 'category' | 'weaknesses'; label: string; value: string }
  | { kind: 'groups'; label: string; members: RecordRef[] }
  | { kind: 'relationships'; heading: string; lines: RelationshipLine[] }
  | { kind: 'tags'; label: string; tags: string[] }
  | { kind: 'images'; images: string[] }
  | { kind: 'body'; body: string; names: ReadonlyMap<string, string> }
  | { kind: 'backlinks'; heading: string; backlinks: Backlink[] };

/**
 * The text of a character's status: "unknown" and a missing status show as
 * unknown; any other value that is not alive or dead shows nothing.
 */
export function statusKey(status: unknown): TranslationKey | null {
  if (status === 'alive') return 'detail.alive';
  if (status === 'dead') return 'detail.dead';
  if (status === 'unknown' || status === undefined) return 'detail.unknown';
  return null;
}

/** The texts of a list; an imported record can hold no list, or other values in it. */
export function textItems(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** The header's alias line: `detail.alias` and the first alias, which the panel shows between quotes. */
function aliasOf(record: Entity, lang: Lang): { caption: string; name: string } | null {
  const name = firstAlias(record);
  return name === null ? null : { caption: translateKey('detail.alias', lang), name };
}

function fieldRows(record: Entity, lang: Lang): DetailBlock[] {
  const rows: DetailBlock[] = [];
  const row = (field: 'status' | 'hierarchy' | 'category' | 'weaknesses', label: TranslationKey, value: string) =>
    rows.push({ kind: 'row', field, label: translateKey(label, lang), value });
  if (record.type === 'character') {
    const key = statusKey(dataField(record, 'status'));
    row('status', 'detail.status', key ? translateKey(key, lang) : '');
  }
  const hierarchy = dataText(record, 'hierarchyNotes');
  if (record.type === 'faction' && hierarchy !== '') row('hierarchy', 'detail.hierarchy', hierarchy);
  const category = dataText(record, 'category');
  if (record.type === 'lore' && category !== '') row('category', 'detail.category', category);
  const weaknesses = dataText(record, 'weaknessesOrLimits');
  if (record.type === 'lore' && weaknesses !== '') row('weaknesses', 'detail.weaknesses', weaknesses);
  return rows;
}

function groupsBlock(record: Entity, byId: ReadonlyMap<string, Entity>, lang: Lang): DetailBlock | null {
  const ids = [...listOf(dataField(record, 'affiliationIds')), ...listOf(dataField(record, 'leaderIds'))];
  if (ids.length === 0) return null;
  const members: RecordRef[] = [];
  for (const id of ids) {
    const found = typeof id === 'string' ? byId.get(id) : undefined;
    if (found) members.push({ id: found.id, name: found.name });
  }
  const label = record.type === 'faction' ? 'detail.leader' : 'detail.affiliatedGroup';
  return { kind: 'groups', label: translateKey(label, lang), members };
}

function relationshipsBlock(record: Entity, links: readonly Link[], byId: ReadonlyMap<string, Entity>, lang: Lang): DetailBlock | null {
  let touched = false;
  const lines: RelationshipLine[] = [];
  links.forEach((link, key) => {
    if (link.sourceId !== record.id && link.targetId !== record.id) return;
    touched = true;
    const other = byId.get(link.sourceId === record.id ? link.targetId : link.sourceId);
    if (!other) return;
    const type = link.relationshipType;
    lines.push({
      key,
      other: { id: other.id, name: other.name },
      badge: type ? relationLabel(type, lang) : translateKey('detail.fallbackRel', lang),
      badgeColor: relationBadgeColor(type || undefined),
      label: nonEmptyText(link.relationshipLabel) ? link.relationshipLabel : '',
    });
  });
  return touched ? { kind: 'relationships', heading: translateKey('detail.relationships', lang), lines } : null;
}

/**
 * What the detail panel shows of a record, top to bottom: the blocks whose
 * condition holds, with their texts in `lang`. The panel's own state (the
 * file chooser row, the delete confirmation) is not part of it.
 */
export function detailBlocks(record: Entity, entities: readonly Entity[], links: readonly Link[], lang: Lang): DetailBlock[] {
  const byId = recordsById(entities);
  const blocks: DetailBlock[] = [
    {
      kind: 'header',
      caption: `${entityTypeLabel(record.type, lang)} · #${record.id.slice(0, 5)}`,
      name: record.name,
      alias: aliasOf(record, lang),
    },
    ...fieldRows(record, lang),
  ];
  const groups = groupsBlock(record, byId, lang);
  if (groups) blocks.push(groups);
  const relationships = relationshipsBlock(record, links, byId, lang);
  if (relationships) blocks.push(relationships);
  const tags = textItems(record.tags);
  if (tags.length > 0) blocks.push({ kind: 'tags', label: translateKey('detail.tags', lang), tags });
  blocks.push({ kind: 'images', images: textItems(record.imagePaths) });
  if (nonEmptyText(record.body)) blocks.push({ kind: 'body', body: record.body, names: namesById(entities) });
  const backlinks = findBacklinks(entities, record.id);
  if (backlinks.length > 0) {
    blocks.push({ kind: 'backlinks', heading: `${translateKey('detail.backlinks', lang)} (${backlinks.length})`, backlinks });
  }
  return blocks;
}
