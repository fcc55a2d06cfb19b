import { memo } from 'react';
import { useAppStore, type Entity } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';
import { TagChips } from '../shared/TagChips';
import { aliasLine, statusDotColor } from './cardView';

/** One record as an index card; a click opens it in the detail panel. */
export const RecordCard = memo(function RecordCard({ entity }: { entity: Entity }) {
  const lang = useAppStore((s) => s.lang);
  const dot = statusDotColor(entity);
  const typeColor = isEntityType(entity.type) ? ENTITY_COLORS[entity.type] : undefined;
  return (
    <article
      onClick={() => useAppStore.getState().setSelectedEntity(entity)}
      className="relative cursor-pointer overflow-hidden rounded-[2px] border border-[var(--hairline)] bg-[var(--card)] shadow-[0_1px_2px_rgba(33,31,26,0.08),0_6px_14px_-8px_rgba(33,31,26,0.18)] transition-[translate,box-shadow] duration-150 hover:-translate-y-[3px] hover:shadow-[0_2px_4px_rgba(33,31,26,0.1),0_16px_30px_-10px_rgba(33,31,26,0.32)]"
    >
      <div className="perforation" />
      {dot !== null && (
        <span
          data-testid="status-dot"
          className="absolute right-[12px] top-[12px] h-[8px] w-[8px] rounded-full"
          style={{ background: dot, boxShadow: '0 0 0 2px var(--card)' }}
        />
      )}
      <div className="px-[18px] pb-[16px] pt-[12px]">
        <div className="font-mono text-[9.5px] uppercase tracking-[0.13em]" style={{ color: typeColor }}>
          {entityTypeLabel(entity.type, lang)}
        </div>
        <h3 className="mt-1 break-words font-fraunces text-[19px] font-bold leading-tight">{entity.name}</h3>
        <div className="mb-[12px] mt-1 text-[12.5px] text-[var(--ink-soft)]">{aliasLine(entity, lang)}</div>
        {entity.tags.length > 0 && <TagChips tags={entity.tags} />}
      </div>
    </article>
  );
});
