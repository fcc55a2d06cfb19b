import type { Entity, EntityData, Lang } from '../../store';
import { translateKey } from '../../texts';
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

// Entries that are not text (an imported list can hold anything) are left out.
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

/** The tags text of an edited record: its text tags joined with ", ". */
export function tagsTextOf(entity: Entity): string {
  return texts(entity.tags).join(', ');
}

/**
 * The statuses offered for a character: the three choices and, after them,
 * the status the edited record holds when it is another text (an imported
 * value), so that the choice shows what the record holds and saving keeps it.
 */
export function statusChoices(editEntity: Entity | null): string[] {
  const stored = editEntity ? fieldsOf(editEntity).status : '';
  const known: readonly string[] = CHARACTER_STATUSES;
  return stored === '' || known.includes(stored) ? [...known] : [...known, stored];
}

/** A status's caption: the three choices in the language, any other status as it is stored. */
export function statusLabel(status: string, lang: Lang): string {
  return (CHARACTER_STATUSES as readonly string[]).includes(status) ? translateKey(`entry.${status}`, lang) : status;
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
