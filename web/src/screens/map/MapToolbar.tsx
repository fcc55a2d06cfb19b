import { useId } from 'react';
import type { Lang } from '../../store';
import { ENTITY_COLORS, ENTITY_TYPES, entityTypeLabel, translateKey } from '../../texts';
import { ALL, type MapFilters } from './core/visible';
import { DropDown } from '../shared/DropDown';

interface MapToolbarProps {
  filters: MapFilters;
  onFilters: (filters: MapFilters) => void;
  tags: readonly string[];
  linkModeOn: boolean;
  onToggleLinkMode: () => void;
  lang: Lang;
}

const FIELD = 'rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] px-[8px] py-[3px] font-mono text-[10px]';
const FILTER_BUTTON = 'rounded-[3px] border px-[8px] py-[3px] font-mono text-[10px]';
const FILTER_IDLE = 'border-[var(--hairline)] bg-[var(--card)] text-[var(--ink-soft)] hover:bg-[var(--paper)]';
const FILTER_ACTIVE = 'border-transparent text-[var(--card)]';

/** Type filter, tag chooser, node search and, at the right end, the link-mode toggle. */
export function MapToolbar({ filters, onFilters, tags, linkModeOn, onToggleLinkMode, lang }: MapToolbarProps) {
  const t = (key: string) => translateKey(key, lang);
  const captionId = useId();
  return (
    <div className="flex flex-wrap items-center gap-[12px] border-b border-[var(--hairline)] bg-[var(--paper-deep)] px-[30px] py-[10px]">
      <span id={captionId} className="font-mono text-[10px] uppercase tracking-[0.08em] text-[var(--ink-soft)]">
        {t('graph.filter')}
      </span>
      <div className="flex flex-wrap gap-[6px]">
        {[ALL, ...ENTITY_TYPES].map((type) => {
          const active = filters.type === type;
          return (
            <button
              key={type}
              type="button"
              onClick={() => onFilters({ ...filters, type })}
              className={`${FILTER_BUTTON} ${active ? FILTER_ACTIVE : FILTER_IDLE}`}
              style={active ? { background: type === ALL ? 'var(--ink)' : ENTITY_COLORS[type as keyof typeof ENTITY_COLORS] } : undefined}
            >
              {type === ALL ? t('graph.all') : entityTypeLabel(type, lang)}
            </button>
          );
        })}
      </div>
      {tags.length > 0 && (
        <DropDown
          value={filters.tag}
          options={[{ value: ALL, label: t('graph.allTags') }, ...tags.map((tag) => ({ value: tag, label: tag }))]}
          onChange={(tag) => onFilters({ ...filters, tag })}
          labelledBy={captionId}
          className={`${FIELD} max-w-[220px] text-[var(--ink)]`}
          listClassName="font-mono text-[11px]"
        />
      )}
      <input
        type="text"
        value={filters.search}
        onChange={(event) => onFilters({ ...filters, search: event.target.value })}
        placeholder={t('graph.searchNode')}
        className={`${FIELD} w-[120px] text-[var(--ink)]`}
      />
      <button
        type="button"
        onClick={onToggleLinkMode}
        className={`ml-auto rounded-[3px] border px-[10px] py-[3px] font-mono text-[10px] ${
          linkModeOn
            ? 'border-[var(--thread)] bg-[var(--thread)] text-[var(--card)]'
            : 'border-[var(--hairline)] bg-[var(--card)] text-[var(--ink-soft)] hover:bg-[var(--paper)]'
        }`}
      >
        {t(linkModeOn ? 'graph.linkMode' : 'graph.addLink')}
      </button>
    </div>
  );
}
