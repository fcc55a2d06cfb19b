import { memo, useCallback, type MouseEvent } from 'react';
import type { Entity, Lang } from '../../store';
import { ENTITY_COLORS, entityTypeLabel, isEntityType } from '../../texts';
import { NODE_MAX_WIDTH, NODE_MIN_WIDTH, NODE_NAME_LINES, nameMayNeedCut } from './core/layout';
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
const BASE = 'absolute w-max select-none rounded-[2px] border bg-[var(--card)] px-[13px] pb-[9px] pt-[10px]';
const MARKS: Record<NodeMark, string> = {
  none: 'border-[var(--hairline)] shadow-[0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-grab active:cursor-grabbing',
  source:
    'border-[var(--thread)] shadow-[0_0_0_2px_var(--thread),0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-crosshair',
  candidate:
    'link-candidate border-[var(--hairline)] shadow-[0_8px_14px_-10px_rgba(33,31,26,0.4)] cursor-grab active:cursor-grabbing hover:border-[var(--thread)] hover:shadow-[0_0_0_1px_var(--thread),0_8px_14px_-10px_rgba(33,31,26,0.4)]',
};

// A name wraps, even inside a word; a long one is cut after a few lines.
const NAME_STYLE = { overflowWrap: 'anywhere' } as const;
const LONG_NAME_STYLE = {
  ...NAME_STYLE,
  display: '-webkit-box',
  WebkitBoxOrient: 'vertical',
  WebkitLineClamp: NODE_NAME_LINES,
  overflow: 'hidden',
} as const;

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
      style={{ left: x, top: y, minWidth: NODE_MIN_WIDTH, maxWidth: NODE_MAX_WIDTH }}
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
      <div className="font-fraunces text-[14.5px] font-semibold leading-[1.2]" style={nameMayNeedCut(entity.name) ? LONG_NAME_STYLE : NAME_STYLE}>
        {entity.name}
      </div>
    </div>
  );
});
