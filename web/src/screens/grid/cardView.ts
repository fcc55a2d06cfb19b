import type { Entity, Lang } from '../../store';
import { characterStatusColor, translateKey } from '../../texts';
import { dataField } from '../shared/recordData';

/** The colour of a character's status dot; null for records of other types. */
export function statusDotColor(entity: Entity): string | null {
  return entity.type === 'character' ? characterStatusColor(dataField(entity, 'status')) : null;
}

/**
 * The record's first alias, or null when it has none. An imported list can
 * hold entries that are not text: they are left out, never shown as
 * "[object Object]".
 */
export function firstAlias(entity: Entity): string | null {
  const aliases = dataField(entity, 'aliases');
  if (!Array.isArray(aliases)) return null;
  const found = aliases.find((alias): alias is string => typeof alias === 'string');
  return found ?? null;
}

/** `aka "first alias"` when the record has an alias, else the empty text. */
export function aliasLine(entity: Entity, lang: Lang): string {
  const alias = firstAlias(entity);
  return alias === null ? '' : `${translateKey('detail.alias', lang)} "${alias}"`;
}
