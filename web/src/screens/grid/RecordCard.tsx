import { memo } from 'react';
import { useAppStore, type Entity } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';
import { TagChips } from '../shared/TagChips';
import { aliasLine, statusDotColor } from './cardView';

/**
 * The height a drawn card (the grid's cell) needs for its own content, also
 * while its grid row stretches it taller: the bottom of the card's last block
 * (the text column; the status dot is absolutely placed before it) plus the
 * bottom border.
 */
export function cardContentHeight(cell: Element): number {
  const card = cell.lastElementChild;
  const last = card?.lastElementChild;
  if (!card || !last) return cell.getBoundingClientRect().height;
  return last.getBoundingClientRect().bottom - card.getBoundingClientRect().top + card.clientTop;
}

/** One record as an index card; a click opens it in the detail panel. */
export const RecordCard = memo(function RecordCard({ entity }: { entity: Entity }) {
  const lang = useAppStore((s) => s.lang);
  const dot = statusDotColor(entity);
  const typeColor = isEntityType(entity.type) ? ENTITY_COLORS[entity.type] : undefined;
  // The cell carries the shadow and the lift (see .record-card); the card clips its content.
  return (
    <div className="record-card">
      <article
        onClick={() => useAppStore.getState().setSelectedEntity(entity)}
        className="relative h-full cursor-pointer overflow-hidden rounded-[2px] border border-[var(--hairline)] bg-[var(--card)]"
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
    </div>
  );
});
