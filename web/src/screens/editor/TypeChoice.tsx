import type { Lang } from '../../store';
import { ENTITY_COLORS, ENTITY_TYPES, entityTypeLabel } from '../../texts';

/** One button per record type; the chosen one is filled with the type's colour. */
export function TypeChoice({ value, lang, onChange }: { value: string; lang: Lang; onChange: (type: string) => void }) {
  return (
    <div className="flex flex-wrap gap-1.5" role="group">
      {ENTITY_TYPES.map((type) => {
        const chosen = type === value;
        return (
          <button
            key={type}
            type="button"
            aria-pressed={chosen}
            onClick={() => onChange(type)}
            className={`rounded-[3px] border px-2.5 py-1 text-[12px] transition-colors ${
              chosen ? 'text-[var(--card)]' : 'border-[var(--hairline)] bg-[var(--paper)] text-[var(--ink-soft)]'
            }`}
            style={chosen ? { background: ENTITY_COLORS[type], borderColor: ENTITY_COLORS[type] } : undefined}
          >
            {entityTypeLabel(type, lang)}
          </button>
        );
      })}
    </div>
  );
}
