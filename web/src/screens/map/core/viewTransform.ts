import type { LayoutEntry } from './layout';

/** Translation by (panX, panY) screen pixels, then scale by zoom, about the layer's top-left corner. */
export interface ViewTransform {
  zoom: number;
  panX: number;
  panY: number;
}

export const IDENTITY_VIEW: ViewTransform = { zoom: 1, panX: 0, panY: 0 };
export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 3;
export const WHEEL_STEP = 1.15;
export const BUTTON_STEP = 1.2;
export const FIT_MAX_ZOOM = 1.25;
const FIT_MARGIN = 60;
/** The size fit assumes for a node that is not drawn. */
export const FIT_FALLBACK_SIZE = { width: 140, height: 50 };

export const clampZoom = (zoom: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

/** One step per wheel event: in when the wheel turns up, out for everything else (a zero delta too). */
export const wheelFactor = (deltaY: number): number => (deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP);

/** Zooms by `factor`, keeping the drawing-layer point under (px, py) of the canvas where it is. */
export function zoomAround(view: ViewTransform, factor: number, px: number, py: number): ViewTransform {
  const zoom = clampZoom(view.zoom * factor);
  return {
    zoom,
    panX: px - ((px - view.panX) / view.zoom) * zoom,
    panY: py - ((py - view.panY) / view.zoom) * zoom,
  };
}

/** The button zoom: the canvas's centre stays in place. */
export const zoomAboutCentre = (view: ViewTransform, factor: number, width: number, height: number): ViewTransform =>
  zoomAround(view, factor, width / 2, height / 2);

export const zoomPercent = (zoom: number): string => `${Math.round(zoom * 100)}%`;

export const transformCss = (view: ViewTransform): string => `translate(${view.panX}px, ${view.panY}px) scale(${view.zoom})`;

/** A point of the canvas (relative to its top-left corner) in drawing-layer units. */
export const canvasToLayer = (view: ViewTransform, cx: number, cy: number): { x: number; y: number } => ({
  x: (cx - view.panX) / view.zoom,
  y: (cy - view.panY) / view.zoom,
});

/**
 * Frames the grid: the box of the layout positions (dragged places do not
 * count) with a margin of 60, never above 125%, centred in the canvas.
 * `sizeOf` answers a node's size in drawing-layer units, or null when it is not drawn.
 */
export function fitTransform(
  layout: readonly LayoutEntry[],
  sizeOf: (id: string) => { width: number; height: number } | null,
  canvasWidth: number,
  canvasHeight: number,
): ViewTransform {
  if (layout.length === 0) return IDENTITY_VIEW;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const entry of layout) {
    const size = sizeOf(entry.id) ?? FIT_FALLBACK_SIZE;
    minX = Math.min(minX, entry.x);
    minY = Math.min(minY, entry.y);
    maxX = Math.max(maxX, entry.x + size.width);
    maxY = Math.max(maxY, entry.y + size.height);
  }
  const boxWidth = maxX - minX;
  const boxHeight = maxY - minY;
  const zoom = clampZoom(
    Math.min(canvasWidth / (boxWidth + 2 * FIT_MARGIN), canvasHeight / (boxHeight + 2 * FIT_MARGIN), FIT_MAX_ZOOM),
  );
  const cx = minX + boxWidth / 2;
  const cy = minY + boxHeight / 2;
  return { zoom, panX: canvasWidth / 2 - cx * zoom, panY: canvasHeight / 2 - cy * zoom };
}
