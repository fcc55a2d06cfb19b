import { RELATION_COLORS, isRelationType } from '../../texts';

/**
 * The background of a relationship badge. A link without a type, and one whose
 * type has no colour of its own (an import can hold any text), get soft ink,
 * so the badge's card-coloured text stays readable.
 */
export function relationBadgeColor(type: string | undefined): string {
  return isRelationType(type) ? RELATION_COLORS[type] : 'var(--ink-soft)';
}
