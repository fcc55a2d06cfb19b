/** A node's place on the drawing layer, in drawing-layer units. */
export interface LayoutEntry {
  id: string;
  x: number;
  y: number;
}

export const COLUMN_WIDTH = 220;
export const ROW_HEIGHT = 160;
const ORIGIN_X = 80;
const ORIGIN_Y = 60;

/** A node is never narrower than this. */
export const NODE_MIN_WIDTH = 120;
/** Room kept between the widest node and the cell to its right. */
export const NODE_GAP = 20;
/**
 * The widest a node is drawn: its cell less the gap, so that neighbours never
 * touch. A longer name wraps within it and is cut after NODE_NAME_LINES lines,
 * which keeps the node well inside its row too.
 */
export const NODE_MAX_WIDTH = COLUMN_WIDTH - NODE_GAP;
export const NODE_NAME_LINES = 3;
/** The room for a name in the widest node: less 13px of padding and 1px of border on each side. */
export const NODE_NAME_ROOM = NODE_MAX_WIDTH - 2 * 14;
/** The names' font size; a CJK or full-width glyph is about this wide, and hardly any is wider. */
export const NODE_NAME_FONT_PX = 14.5;
/**
 * Up to this many UTF-16 code units a name fits in NODE_NAME_LINES lines even
 * in such glyphs, so only longer names are set up to be cut: the cut clips the
 * name's box, which costs drawing time on a map of thousands of nodes.
 */
export const NAME_NEVER_CUT_UP_TO = 24;

export const nameMayNeedCut = (name: string): boolean => name.length > NAME_NEVER_CUT_UP_TO;

/** 2 columns up to 4 records, 3 up to 9, 4 from 10 on. */
export function columnCount(nodeCount: number): number {
  return Math.min(4, Math.max(2, Math.ceil(Math.sqrt(nodeCount))));
}

/** The grid layout of the visible records, in their order. */
export function layoutNodes(ids: readonly string[]): LayoutEntry[] {
  const columns = columnCount(ids.length);
  return ids.map((id, index) => ({
    id,
    x: ORIGIN_X + (index % columns) * COLUMN_WIDTH,
    y: ORIGIN_Y + Math.floor(index / columns) * ROW_HEIGHT,
  }));
}

/** The size of the edge and caption layers: room beyond the last cell, or a fixed page when empty. */
export function layerSize(layout: readonly { x: number; y: number }[]): { width: number; height: number } {
  if (layout.length === 0) return { width: 1200, height: 800 };
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const entry of layout) {
    if (entry.x > maxX) maxX = entry.x;
    if (entry.y > maxY) maxY = entry.y;
  }
  return { width: maxX + 360, height: maxY + 260 };
}
