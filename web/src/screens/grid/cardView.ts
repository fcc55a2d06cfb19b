import type { Entity, Lang } from '../../store';
import { characterStatusColor, translateKey } from '../../texts';

function dataField(entity: Entity, key: string): unknown {
  const data: unknown = entity.data;
  if (typeof data !== 'object' || data === null) return undefined;
  return Object.hasOwn(data, key) ? (data as Record<string, unknown>)[key] : undefined;
}

/** The colour of a character's status dot; null for records of other types. */
export function statusDotColor(entity: Entity): string | null {
  return entity.type === 'character' ? characterStatusColor(dataField(entity, 'status')) : null;
}

/** `aka "first alias"` when the record has an alias, else the empty text. */
export function aliasLine(entity: Entity, lang: Lang): string {
  const aliases = dataField(entity, 'aliases');
  if (!Array.isArray(aliases) || aliases.length === 0) return '';
  return `${translateKey('detail.alias', lang)} "${String(aliases[0])}"`;
}
