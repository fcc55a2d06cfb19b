// Sizes for drawing a record's picture into its box: what part of it shows
// and at what size, so that a very large picture is shrunk once instead of
// on every paint.

export interface Size {
  width: number;
  height: number;
}

export interface Crop {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The largest size of the picture's shape within `limit`, never larger than the picture (at least 1 × 1). */
export function fitWithin(natural: Size, limit: Size): Size {
  const scale = Math.min(1, limit.width / natural.width, limit.height / natural.height);
  return { width: Math.max(1, Math.round(natural.width * scale)), height: Math.max(1, Math.round(natural.height * scale)) };
}

/** The centred part of the picture that fills a box of `box`'s shape, as "object-fit: cover" shows it. */
export function coverCrop(natural: Size, box: Size): Crop {
  const scale = Math.max(box.width / natural.width, box.height / natural.height);
  const width = Math.min(natural.width, box.width / scale);
  const height = Math.min(natural.height, box.height / scale);
  return { x: (natural.width - width) / 2, y: (natural.height - height) / 2, width, height };
}

/**
 * Whether the picture is worth shrinking before it is drawn at `drawn` device
 * pixels: it is more than twice as large on a side. Smaller ones the web view
 * draws cheaply as they are.
 */
export function worthShrinking(natural: Size, drawn: Size): boolean {
  return natural.width > 2 * drawn.width || natural.height > 2 * drawn.height;
}
