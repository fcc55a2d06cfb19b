import type { Lang } from '../../store';
import { RELATION_COLORS, RELATION_TYPES, relationLabel, translateKey, type RelationType } from '../../texts';
import { keepPress } from './MapOverlays';

interface RelationPickerProps {
  type: RelationType;
  label: string;
  onType: (type: RelationType) => void;
  onLabel: (label: string) => void;
  onConnect: () => void;
  onCancel: () => void;
  lang: Lang;
}

/** The relationship type and free label of a new link, centred in the canvas. */
export function RelationPicker({ type, label, onType, onLabel, onConnect, onCancel, lang }: RelationPickerProps) {
  const t = (key: string) => translateKey(key, lang);
  return (
    <div
      role="dialog"
      onMouseDown={keepPress}
      className="absolute left-1/2 top-1/2 z-20 min-w-[300px] -translate-x-1/2 -translate-y-1/2 rounded-[3px] border border-[var(--thread)] bg-[var(--card)] p-[20px] text-[13px] text-[var(--ink)] shadow-xl"
    >
      <div className="mb-[12px] font-semibold">{t('graph.selectRelType')}</div>
      <div className="mb-[12px] flex flex-wrap gap-[6px]">
        {RELATION_TYPES.map((relation) => {
          const active = relation === type;
          return (
            <button
              key={relation}
              type="button"
              onClick={() => onType(relation)}
              className={`rounded-[3px] border px-[12px] py-[6px] text-[11px] ${
                active
                  ? 'border-transparent text-[var(--card)]'
                  : 'border-[var(--hairline)] bg-[var(--paper)] text-[var(--ink-soft)] hover:bg-[var(--paper-deep)]'
              }`}
              style={active ? { background: RELATION_COLORS[relation] } : undefined}
            >
              {relationLabel(relation, lang)}
            </button>
          );
        })}
      </div>
      <input
        type="text"
        value={label}
        onChange={(event) => onLabel(event.target.value)}
        placeholder={t('graph.relDescription')}
        className="mb-[12px] w-full rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-[12px] py-[8px] text-[14px] text-[var(--ink)] outline-none focus:border-[var(--thread)]"
      />
      <div className="flex gap-[8px]">
        <button
          type="button"
          onClick={onConnect}
          className="rounded-[3px] bg-[var(--ink)] px-[16px] py-[8px] text-[14px] font-semibold text-[var(--card)] hover:bg-[var(--thread)]"
        >
          {t('graph.connect')}
        </button>
        <button
          type="button"
          onClick={onCancel}
          className="rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-[16px] py-[8px] text-[14px] text-[var(--ink-soft)]"
        >
          {t('graph.cancel')}
        </button>
      </div>
    </div>
  );
}
