import type { Link } from '../../../store';
import { RELATION_COLORS, isRelationType, relationLabel } from '../../../texts';

/** Untyped and "custom" links share the thread red, in both themes. */
export const UNTYPED_EDGE_COLOR = '#8f2d2d';

/** Every edge bows this many drawing-layer units below the midpoint of its ends. */
export const EDGE_BOW = 26;

export interface Point {
  x: number;
  y: number;
}

/**
 * The stroke of a link's edge. A type that is none of the eleven (an import can
 * carry any text) has no colour of its own and is drawn like an untyped link.
 */
export function edgeColor(link: Link): string {
  const type = link.relationshipType;
  if (!type || type === 'custom' || !isRelationType(type)) return UNTYPED_EDGE_COLOR;
  return RELATION_COLORS[type];
}

/** The type's label, then ": " and the free label when there is one; empty for a bare link. */
export function edgeCaption(link: Link, lang: string): string {
  const base = link.relationshipType ? relationLabel(link.relationshipType, lang) : '';
  return link.relationshipLabel ? `${base}: ${link.relationshipLabel}` : base;
}

export function controlPoint(from: Point, to: Point): Point {
  return { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 + EDGE_BOW };
}

/** A quadratic curve from one centre to the other through the control point. */
export function edgePathData(from: Point, to: Point): string {
  const control = controlPoint(from, to);
  return `M ${from.x} ${from.y} Q ${control.x} ${control.y} ${to.x} ${to.y}`;
}

export interface EdgePair {
  sourceId: string;
  targetId: string;
}

export const samePair = (a: EdgePair | null, b: EdgePair | null): boolean =>
  a === b || (a !== null && b !== null && a.sourceId === b.sourceId && a.targetId === b.targetId);

/** What one edge path and its caption show. */
export interface EdgeSpec {
  sourceId: string;
  targetId: string;
  d: string;
  /** The curve's ends and control point. */
  points: { from: Point; to: Point; control: Point };
  color: string;
  hovered: boolean;
  caption: string;
  /** Where the caption stands: 8 units above the control point. */
  captionX: number;
  captionY: number;
}

/** The path and caption of one link between two node centres. */
export function edgeSpec(link: Link, from: Point, to: Point, hovered: EdgePair | null, lang: string): EdgeSpec {
  const control = controlPoint(from, to);
  return {
    sourceId: link.sourceId,
    targetId: link.targetId,
    d: edgePathData(from, to),
    points: { from, to, control },
    color: edgeColor(link),
    hovered: samePair(hovered, link),
    caption: edgeCaption(link, lang),
    captionX: control.x,
    captionY: control.y - 8,
  };
}

/**
 * The edges of the visible links whose two nodes are drawn (`centres` holds
 * the centre of each drawn node by record id), in link order, with the links
 * they were made from.
 */
export function edgeSpecs(
  links: readonly Link[],
  centres: ReadonlyMap<string, Point>,
  hovered: EdgePair | null,
  lang: string,
): { specs: EdgeSpec[]; drawnLinks: Link[] } {
  const specs: EdgeSpec[] = [];
  const drawnLinks: Link[] = [];
  for (const link of links) {
    const from = centres.get(link.sourceId);
    const to = centres.get(link.targetId);
    if (!from || !to) continue;
    specs.push(edgeSpec(link, from, to, hovered, lang));
    drawnLinks.push(link);
  }
  return { specs, drawnLinks };
}

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Room for a caption beside its anchor, in drawing-layer units: 8 above the control point and half a long label to each side. */
export const CAPTION_ROOM = 120;

/**
 * Whether an edge can reach into `rect`, allowing `room` around it (for its
 * caption). A quadratic curve stays within the triangle of its three points.
 */
export function edgeMeets(edge: EdgeSpec, rect: Rect, room: number): boolean {
  const { from, to, control } = edge.points;
  return (
    Math.max(from.x, to.x, control.x) + room >= rect.left &&
    Math.min(from.x, to.x, control.x) - room <= rect.right &&
    Math.max(from.y, to.y, control.y) >= rect.top &&
    Math.min(from.y, to.y, control.y) - room <= rect.bottom
  );
}
