import type { Entity, EntityData } from '../../store';
import { dataField, dataText } from '../shared/recordData';

/** The text of every type's own inputs; each keeps its text while the type changes. */
export interface TypeFields {
  status: string;
  aliases: string;
  hierarchyNotes: string;
  category: string;
  weaknesses: string;
}

export const CHARACTER_STATUSES = ['alive', 'dead', 'unknown'] as const;

export const BLANK_FIELDS: TypeFields = { status: 'alive', aliases: '', hierarchyNotes: '', category: '', weaknesses: '' };

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item) => typeof item === 'string') : []);

/** The inputs of an edited record, from its `data`; a missing value counts as empty. */
export function fieldsOf(entity: Entity): TypeFields {
  const status = dataField(entity, 'status');
  return {
    status: typeof status === 'string' && status !== '' ? status : 'alive',
    aliases: texts(dataField(entity, 'aliases')).join(', '),
    hierarchyNotes: dataText(entity, 'hierarchyNotes'),
    category: dataText(entity, 'category'),
    weaknesses: dataText(entity, 'weaknessesOrLimits'),
  };
}

/** Splits at every ",", trims each piece and drops the empty ones; order and repeats stay. */
export function parseList(text: string): string[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** The `data` written for a type: only that type's fields; its id lists always go out empty. */
export function buildData(type: string, fields: TypeFields): EntityData {
  switch (type) {
    case 'character':
      return { status: fields.status, aliases: parseList(fields.aliases), affiliationIds: [] };
    case 'faction':
      return { leaderIds: [], memberIds: [], rivalFactionIds: [], hierarchyNotes: fields.hierarchyNotes };
    case 'lore':
      return { category: fields.category, relatedEntityIds: [], weaknessesOrLimits: fields.weaknesses };
    default:
      return {};
  }
}
