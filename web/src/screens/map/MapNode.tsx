import { memo, useCallback, type MouseEvent } from 'react';
import type { Entity, Lang } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';
import { nameMayNeedCut } from './core/layout';
import type { MapViewport } from './viewport';

export type NodeMark = 'none' | 'source' | 'candidate';

interface MapNodeProps {
  nodeKey: string;
  entity: Entity;
  x: number;
  y: number;
  mark: NodeMark;
  lang: Lang;
  viewport: MapViewport;
  onPress: (nodeKey: string, entity: Entity, event: MouseEvent) => void;
  onMenu: (entity: Entity, event: MouseEvent) => void;
}

// Written out whole so the style generator finds every class in the source.
// The width bounds are NODE_MIN_WIDTH and NODE_MAX_WIDTH, the lines of a cut
// name NODE_NAME_LINES (core/layout); classes rather than inline styles, which
// cost time on every node of a large map.
const BASE =
  'absolute w-max min-w-[120px] max-w-[200px] select-none rounded-[2px] border bg-[var(--card)] px-[13px] pb-[9px] pt-[10px]';
const MARKS: Record<NodeMark, string> = {
  none: 'border-[var(--hairline)] shadow-[0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-grab active:cursor-grabbing',
  source:
    'border-[var(--thread)] shadow-[0_0_0_2px_var(--thread),0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-crosshair',
  candidate:
    'link-candidate border-[var(--hairline)] shadow-[0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-grab active:cursor-grabbing hover:border-[var(--thread)] hover:shadow-[0_0_0_1px_var(--thread),0_8px_14px_-10px_rgba(33,31,26,0.4)]',
};

// A name wraps, even inside a word; a long one is cut after a few lines.
const NAME = 'font-fraunces text-[14.5px] font-semibold leading-[1.2] [overflow-wrap:anywhere]';
const LONG_NAME = `${NAME} line-clamp-3`;

/**
 * One record on the map, as wide as its name within the bounds that keep it
 * clear of the next cell. Its place is written by React only when its layout
 * place changes; a drag writes it directly, so a dropped node stays put until then.
 */
export const MapNode = memo(function MapNode({ nodeKey, entity, x, y, mark, lang, viewport, onPress, onMenu }: MapNodeProps) {
  const register = useCallback((element: HTMLDivElement | null) => viewport.registerNode(nodeKey, element), [viewport, nodeKey]);
  const color = isEntityType(entity.type) ? ENTITY_COLORS[entity.type] : undefined;
  return (
    <div
      ref={register}
      data-id={entity.id}
      className={`${BASE} ${MARKS[mark]}`}
      style={{ left: x, top: y }}
      onMouseDown={(event) => onPress(nodeKey, entity, event)}
      onContextMenu={(event) => onMenu(entity, event)}
    >
      <span
        className="absolute left-1/2 top-[-6px] h-[11px] w-[11px] -translate-x-1/2 rounded-full shadow-[0_1px_2px_rgba(0,0,0,0.3)]"
        style={{ background: color }}
      />
      {/* A known type's label is short; an imported type of no known kind shows its own text, cut to the node. */}
      <div className={`mb-[3px] font-mono text-[8.5px] uppercase tracking-[0.1em] ${color ? '' : 'truncate'}`} style={{ color }}>
        {entityTypeLabel(entity.type, lang)}
      </div>
      <div className={nameMayNeedCut(entity.name) ? LONG_NAME : NAME}>{entity.name}</div>
    </div>
  );
});
