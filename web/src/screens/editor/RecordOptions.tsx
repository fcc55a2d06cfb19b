import type { Ref } from 'react';
import type { Entity, Lang } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';

interface RecordOptionsProps {
  records: readonly Entity[];
  lang: Lang;
  /** Height limit in pixels before the list scrolls. */
  maxHeight: number;
  onChoose: (record: Entity) => void;
  testId: string;
  ref?: Ref<HTMLUListElement>;
}

/** A drop-down of records just below its field: dot, name (isolated for direction) and type; a click chooses. */
export function RecordOptions({ records, lang, maxHeight, onChoose, testId, ref }: RecordOptionsProps) {
  return (
    <ul
      ref={ref}
      data-testid={testId}
      role="listbox"
      style={{ maxHeight }}
      className="absolute inset-x-0 top-full z-(--layer-popup) mt-1 overflow-y-auto rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] py-1 shadow-[0_10px_24px_-12px_rgba(33,31,26,0.45)]"
    >
      {records.map((record, index) => (
        <li key={`${record.id}#${index}`} role="option" aria-selected="false">
          <button
            type="button"
            onClick={() => onChoose(record)}
            className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-[13px] text-[var(--ink)] hover:bg-[var(--paper)]"
          >
            <span
              className="h-[7px] w-[7px] shrink-0 rounded-full"
              style={{ background: isEntityType(record.type) ? ENTITY_COLORS[record.type] : 'var(--ink-soft)' }}
            />
            <bdi className="min-w-0 flex-1 truncate">{record.name}</bdi>
            <span className="shrink-0 font-mono text-[9px] uppercase tracking-[0.08em] text-[var(--ink-soft)]">
              {entityTypeLabel(record.type, lang)}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
