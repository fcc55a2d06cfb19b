import { memo, type KeyboardEvent } from 'react';
import { useAppStore, type Entity } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';
import { TagChips } from '../shared/TagChips';
import { aliasLine, statusDotColor } from './cardView';

// The name and the alias line are cut after as many lines as cardHeight's
// NAME_MAX_LINES and ALIAS_MAX_LINES; a word longer than a line breaks anywhere.
const NAME_CLAMP = 'line-clamp-3 [overflow-wrap:anywhere]';
const ALIAS_CLAMP = 'line-clamp-2 [overflow-wrap:anywhere]';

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

/** Opens the record; a card takes the focus and Enter or Space like a button. */
function openOnKey(event: KeyboardEvent, entity: Entity) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  useAppStore.getState().setSelectedEntity(entity);
}

/**
 * One record as an index card; a click opens it in the detail panel. A long
 * name or alias is cut after a few lines with an ellipsis (the panel shows it
 * whole), so every card keeps a card's size.
 */
export const RecordCard = memo(function RecordCard({ entity }: { entity: Entity }) {
  const lang = useAppStore((s) => s.lang);
  const dot = statusDotColor(entity);
  const typeColor = isEntityType(entity.type) ? ENTITY_COLORS[entity.type] : undefined;
  // The cell carries the shadow, the lift and the focus mark (see .record-card); the card clips its content.
  return (
    <div
      className="record-card"
      role="button"
      tabIndex={0}
      onKeyDown={(event) => openOnKey(event, entity)}
      // The card takes the focus from its click, not from the press: the web
      // view would start Tab's way from the pressed text inside the card and
      // Shift+Tab would find the card itself again, every time.
      onMouseDown={(event) => event.preventDefault()}
      onClick={(event) => event.currentTarget.focus({ preventScroll: true })}
    >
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
          <h3 className={`mt-1 font-fraunces text-[19px] font-bold leading-tight ${NAME_CLAMP}`}>{entity.name}</h3>
          <div className={`mb-[12px] mt-1 text-[12.5px] text-[var(--ink-soft)] ${ALIAS_CLAMP}`}>{aliasLine(entity, lang)}</div>
          {entity.tags.length > 0 && <TagChips tags={entity.tags} cut />}
        </div>
      </article>
    </div>
  );
});
