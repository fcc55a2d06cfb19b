import type { Entity, Lang } from '../../store';
import { characterStatusColor, translateKey } from '../../texts';
import { dataField } from '../shared/recordData';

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
