import type { Entity, Link } from '../../store';
import { ENTITY_TYPES } from '../../texts';

/** How many loaded records there are of each entity type. */
export function countByType(entities: readonly Entity[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const type of ENTITY_TYPES) counts[type] = 0;
  for (const entity of entities) {
    if (Object.hasOwn(counts, entity.type)) counts[entity.type]! += 1;
  }
  return counts;
}

export interface ConnectionRow {
  link: Link;
  sourceName: string;
  targetName: string;
}

/** One row per loaded link, in order, with the names of its loaded ends ("?" for others). */
export function connectionRows(entities: readonly Entity[], links: readonly Link[]): ConnectionRow[] {
  const names = new Map<string, string>();
  // The first record of an id names it, as a search from the front would.
  for (const entity of entities) if (!names.has(entity.id)) names.set(entity.id, entity.name);
  return links.map((link) => ({
    link,
    sourceName: names.get(link.sourceId) ?? '?',
    targetName: names.get(link.targetId) ?? '?',
  }));
}

/**
 * A text that starts with a sign and a blank ("＋ Yeni Evren"), split into
 * the sign and the words, so the sign can stand where other entries have
 * their icon; null for a text that does not.
 */
export function leadingSign(text: string): { sign: string; words: string } | null {
  const match = /^(\S) (\S.*)$/su.exec(text);
  if (!match || /[\p{L}\p{N}]/u.test(match[1]!)) return null;
  return { sign: match[1]!, words: match[2]! };
}
