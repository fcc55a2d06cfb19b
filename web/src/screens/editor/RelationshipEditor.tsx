import { useState } from 'react';
import type { Entity, Lang } from '../../store';
import { RELATION_TYPES, relationLabel, translateKey } from '../../texts';
import { WholePlaceholderField } from './FieldLabel';
import { RecordOptions } from './RecordOptions';
import { directionMark, searchMatches, withoutRow, type RelationshipRow } from './relationshipRows';
import { DropDown } from '../shared/DropDown';

interface RelationshipEditorProps {
  rows: readonly RelationshipRow[];
  onRowsChange: (rows: RelationshipRow[]) => void;
  entities: readonly Entity[];
  editedId: string | null;
  lang: Lang;
}

// The arrow says which way the link runs; names and labels are isolated for
// direction, so a right-to-left name cannot reorder the row around it.
function RowLine({ row, lang, onRemove }: { row: RelationshipRow; lang: Lang; onRemove: () => void }) {
  return (
    <li className="flex items-center gap-2 rounded-[2px] bg-[var(--paper)] px-3 py-1.5 text-[13px]">
      <span className="shrink-0 text-[var(--ink-soft)]">{directionMark(row)}</span>
      <bdi className="min-w-0 truncate font-medium">{row.targetName}</bdi>
      <span className="shrink-0 font-mono text-[10px] uppercase tracking-[0.06em] text-[var(--ink-soft)]">
        {relationLabel(row.relationshipType, lang)}
      </span>
      {row.relationshipLabel !== '' && (
        <span className="max-w-[120px] truncate italic text-[var(--ink-soft)]">
          "<bdi>{row.relationshipLabel}</bdi>"
        </span>
      )}
      <button type="button" onClick={onRemove} className="ml-auto shrink-0 text-[12px] text-[var(--thread)] hover:underline">
        {translateKey('entry.remove', lang)}
      </button>
    </li>
  );
}

/**
 * The record's relationship rows and the line that adds one: type and label
 * are chosen first, then a click on a search match appends the row.
 */
export function RelationshipEditor({ rows, onRowsChange, entities, editedId, lang }: RelationshipEditorProps) {
  const [search, setSearch] = useState('');
  const [type, setType] = useState<string>('custom');
  const [label, setLabel] = useState('');
  const matches = searchMatches(entities, search, editedId, rows);

  const choose = (target: Entity) => {
    onRowsChange([
      ...rows,
      { targetId: target.id, targetName: target.name, relationshipType: type, relationshipLabel: label, direction: 'outgoing' },
    ]);
    setSearch('');
    setType('custom');
    setLabel('');
  };

  return (
    <div>
      {rows.length > 0 && (
        <ul className="mb-2 flex flex-col gap-1.5" data-testid="relationship-rows">
          {rows.map((row, index) => (
            <RowLine key={`${row.direction}:${row.targetId}#${index}`} row={row} lang={lang} onRemove={() => onRowsChange(withoutRow(rows, row))} />
          ))}
        </ul>
      )}
      {/* Each field is at least 140px wide and never narrower than its whole
          placeholder; the line wraps when narrow. */}
      <div className="flex flex-wrap gap-2">
        <div className="relative flex-1">
          <WholePlaceholderField placeholder={translateKey('entry.searchRecord', lang)} value={search} onChange={setSearch} />
          {matches.length > 0 && <RecordOptions records={matches} lang={lang} maxHeight={160} onChoose={choose} testId="relationship-matches" />}
        </div>
        <DropDown
          value={type}
          options={RELATION_TYPES.map((relation) => ({ value: relation, label: relationLabel(relation, lang) }))}
          onChange={setType}
          ariaLabel={translateKey('entry.relationships', lang)}
          className="rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] py-2 pl-2.5 pr-2.5 text-[13px] text-[var(--ink)]"
        />
        <div className="shrink-0">
          <WholePlaceholderField placeholder={translateKey('entry.description', lang)} value={label} onChange={setLabel} />
        </div>
      </div>
    </div>
  );
}
