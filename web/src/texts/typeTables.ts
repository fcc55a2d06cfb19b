import { translateKey } from './translate';

/** The eight entity types in the order of the sidebar, top bar, editor and map. */
export const ENTITY_TYPES = [
  'character',
  'faction',
  'lore',
  'family',
  'location',
  'item',
  'event',
  'organization',
] as const;

export type EntityType = (typeof ENTITY_TYPES)[number];

export function isEntityType(value: unknown): value is EntityType {
  return typeof value === 'string' && (ENTITY_TYPES as readonly string[]).includes(value);
}

// Three of these follow the theme through its variables; the rest are fixed.
export const ENTITY_COLORS: Readonly<Record<EntityType, string>> = {
  character: 'var(--ink)',
  faction: 'var(--teal)',
  lore: 'var(--brass)',
  family: '#b8653f',
  location: '#4a7c7c',
  item: '#8a6e45',
  event: '#6b4f8a',
  organization: '#5f7a9a',
};

// Written out whole so the utility generator finds each class in the source.
export const ENTITY_DOT_CLASSES: Readonly<Record<EntityType, string>> = {
  character: 'bg-[var(--ink)]',
  faction: 'bg-[var(--teal)]',
  lore: 'bg-[var(--brass)]',
  family: 'bg-[#b8653f]',
  location: 'bg-[#4a7c7c]',
  item: 'bg-[#8a6e45]',
  event: 'bg-[#6b4f8a]',
  organization: 'bg-[#5f7a9a]',
};

/** The eleven relationship types in the order of the editor's select and the map's picker. */
export const RELATION_TYPES = [
  'parent',
  'child',
  'sibling',
  'spouse',
  'ally',
  'enemy',
  'mentor',
  'rival',
  'member',
  'leader',
  'custom',
] as const;

export type RelationType = (typeof RELATION_TYPES)[number];

export function isRelationType(value: unknown): value is RelationType {
  return typeof value === 'string' && (RELATION_TYPES as readonly string[]).includes(value);
}

export const RELATION_COLORS: Readonly<Record<RelationType, string>> = {
  parent: '#b8653f',
  child: '#e8916a',
  sibling: '#8a9a5a',
  spouse: '#c97a8a',
  ally: '#4a8c6f',
  enemy: '#c44a4a',
  mentor: '#6b7fb5',
  rival: '#b57a3f',
  member: '#5f8a9a',
  leader: '#8a6eb5',
  custom: '#888888',
};

// Links without a type, or with one of no known kind (an imported file can hold
// any text), share the soft ink of the detail panel's untyped badge.
const NEUTRAL_RELATION_COLOR = 'var(--ink-soft)';

/** The background of a relationship badge: the type's colour, neutral for an unknown or absent type. */
export function relationBadgeColor(type: string | undefined): string {
  return isRelationType(type) ? RELATION_COLORS[type] : NEUTRAL_RELATION_COLOR;
}

export function entityTypeLabel(type: string, lang: string): string {
  return translateKey(`entity.${type}`, lang);
}

export function relationLabel(type: string, lang: string): string {
  return translateKey(`rel.${type}`, lang);
}

export const CHARACTER_STATUS_COLORS = {
  alive: '#4c6b3f',
  dead: 'var(--ink-soft)',
  unknown: 'var(--brass)',
} as const;

/** A missing or unknown status takes the colour of "unknown". */
export function characterStatusColor(status: unknown): string {
  return status === 'alive' || status === 'dead' ? CHARACTER_STATUS_COLORS[status] : CHARACTER_STATUS_COLORS.unknown;
}

export const SYNC_STATUS_COLORS = {
  synced: '#4c6b3f',
  offline: 'var(--thread)',
} as const;
