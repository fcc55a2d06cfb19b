import { useSyncExternalStore, type MouseEvent } from 'react';
import { useAppStore, type Lang } from '../../store';
import { ENTITY_COLORS, ENTITY_TYPES, entityTypeLabel, translateKey } from '../../texts';
import { edgeCaption } from './core/edges';
import { BUTTON_STEP, zoomPercent } from './core/viewTransform';
import type { MapViewport } from './viewport';

// Presses inside these boxes stay there: they neither pan nor reach the canvas.
export const keepPress = (event: MouseEvent) => event.stopPropagation();

const BANNER =
  'absolute left-1/2 top-[12px] z-10 -translate-x-1/2 whitespace-nowrap rounded-[3px] border bg-[var(--card)] px-[16px] py-[8px] text-[12px] text-[var(--ink)] shadow-xl';

/** The hovered edge's ends and caption, at the top of the canvas. */
export function EdgeTooltip({ viewport, lang }: { viewport: MapViewport; lang: Lang }) {
  const hovered = useSyncExternalStore(viewport.subscribe, viewport.getHovered);
  const links = useAppStore((s) => s.links);
  const entities = useAppStore((s) => s.entities);
  if (!hovered) return null;
  const link = links.find((l) => l.sourceId === hovered.sourceId && l.targetId === hovered.targetId);
  if (!link) return null;
  const nameOf = (id: string) => entities.find((entity) => entity.id === id)?.name;
  const caption = edgeCaption(link, lang);
  return (
    <div data-testid="edge-tooltip" className={`${BANNER} pointer-events-none border-[var(--hairline)]`}>
      {/* Names and the typed label are isolated, so their own direction cannot reorder the line around them. */}
      <b>
        <bdi>{nameOf(link.sourceId)}</bdi>
      </b>
      {' → '}
      <b>
        <bdi>{nameOf(link.targetId)}</bdi>
      </b>
      {caption !== '' && (
        <span className="ml-[8px] text-[var(--ink-soft)]">
          (<bdi>{caption}</bdi>)
        </span>
      )}
    </div>
  );
}

export function LinkHint({ lang }: { lang: Lang }) {
  return <div className={`${BANNER} border-[var(--thread)]`}>{translateKey('graph.clickToConnect', lang)}</div>;
}

/** The entity types with their colours, and how many links are drawn. */
export function MapLegend({ linkCount, lang }: { linkCount: number; lang: Lang }) {
  return (
    <div
      onMouseDown={keepPress}
      className="absolute bottom-[20px] left-[24px] flex max-w-[500px] flex-wrap items-center gap-[12px] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] px-[16px] py-[12px] text-[11.5px] text-[var(--ink-soft)]"
    >
      {ENTITY_TYPES.map((type) => (
        <span key={type} className="flex items-center gap-[6px]">
          <span className="h-[7px] w-[7px] rounded-full" style={{ background: ENTITY_COLORS[type] }} />
          {entityTypeLabel(type, lang)}
        </span>
      ))}
      <span>|</span>
      <span data-testid="link-count">{`${linkCount} ${translateKey('graph.connectionCount', lang)}`}</span>
    </div>
  );
}

const ZOOM_BUTTON =
  'flex h-[22px] w-[22px] items-center justify-center rounded-[2px] text-[var(--ink-soft)] hover:bg-[var(--paper)] hover:text-[var(--ink)]';

/** −, the zoom in percent (a press resets), + and fit. */
export function ZoomControls({ viewport, lang }: { viewport: MapViewport; lang: Lang }) {
  const zoom = useSyncExternalStore(viewport.subscribe, viewport.getZoom);
  const t = (key: string) => translateKey(key, lang);
  return (
    <div
      onMouseDown={keepPress}
      className="absolute bottom-[20px] right-[24px] flex items-center gap-[6px] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] px-[8px] py-[6px]"
    >
      <button type="button" title={t('graph.zoomOut')} onClick={() => viewport.zoomBy(1 / BUTTON_STEP)} className={`${ZOOM_BUTTON} font-mono text-[13px]`}>
        −
      </button>
      <button
        type="button"
        title={t('graph.resetZoom')}
        onClick={() => viewport.resetView()}
        className="min-w-[38px] font-mono text-[10px] text-[var(--ink-soft)] hover:text-[var(--ink)]"
      >
        {zoomPercent(zoom)}
      </button>
      <button type="button" title={t('graph.zoomIn')} onClick={() => viewport.zoomBy(BUTTON_STEP)} className={`${ZOOM_BUTTON} font-mono text-[13px]`}>
        +
      </button>
      <button type="button" title={t('graph.fit')} onClick={() => viewport.fitView()} className={ZOOM_BUTTON}>
        <svg width={12} height={12} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} aria-hidden="true">
          <path d="M8 3H5a2 2 0 0 0-2 2v3" />
          <path d="M21 8V5a2 2 0 0 0-2-2h-3" />
          <path d="M3 16v3a2 2 0 0 0 2 2h3" />
          <path d="M16 21h3a2 2 0 0 0 2-2v-3" />
        </svg>
      </button>
    </div>
  );
}
