export { translations } from './translations';
export type { TranslationKey } from './translations';
export { translateKey } from './translate';
export {
  CHARACTER_STATUS_COLORS,
  ENTITY_COLORS,
  ENTITY_DOT_CLASSES,
  ENTITY_TYPES,
  RELATION_COLORS,
  RELATION_TYPES,
  SYNC_STATUS_COLORS,
  characterStatusColor,
  entityTypeLabel,
  isEntityType,
  isRelationType,
  relationBadgeColor,
  relationLabel,
} from './typeTables';
export type { EntityType, RelationType } from './typeTables';
