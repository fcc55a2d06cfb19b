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
