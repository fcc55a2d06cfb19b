// The card grid's geometry, the same as the style sheet's
// `repeat(auto-fill, minmax(240px, 1fr))` with 20 px gaps, so that it can be
// cut into rows and only the rows near the view drawn.

export const MIN_COLUMN = 240;
export const GAP = 20;
export const PAD_X = 30;
export const PAD_TOP = 28;
export const PAD_BOTTOM = 40;

/** How many columns auto-fill makes in a content box this wide (at least one). */
export function columnCount(contentWidth: number): number {
  // A hair of slack, so a width that is a fraction of a pixel short of a
  // whole number of columns (layout rounds to 1/64 px) still gets them.
  return Math.max(1, Math.floor((contentWidth + GAP + 1 / 64) / (MIN_COLUMN + GAP)));
}

/** The width of one column: the free width shared equally, never under the minimum. */
export function columnWidth(contentWidth: number, columns: number): number {
  return Math.max(MIN_COLUMN, (contentWidth - GAP * (columns - 1)) / columns);
}

/** Where each row starts, from the top of the grid's box, and the box's whole height. */
export interface RowPlan {
  tops: Float64Array;
  heights: Float64Array;
  total: number;
}

export function planRows(heights: Float64Array): RowPlan {
  const tops = new Float64Array(heights.length);
  let y = PAD_TOP;
  for (let i = 0; i < heights.length; i += 1) {
    tops[i] = y;
    y += heights[i]! + GAP;
  }
  const total = heights.length === 0 ? PAD_TOP + PAD_BOTTOM : y - GAP + PAD_BOTTOM;
  return { tops, heights, total };
}

/** The index of the row that covers `y` (or the nearest one); -1 without rows. */
export function rowAt(plan: RowPlan, y: number): number {
  const { tops } = plan;
  if (tops.length === 0) return -1;
  let low = 0;
  let high = tops.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (tops[middle]! <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** First and last row (inclusive) that reach into [from, to]; null without rows. */
export function rowsBetween(plan: RowPlan, from: number, to: number): { first: number; last: number } | null {
  if (plan.tops.length === 0) return null;
  let first = rowAt(plan, from);
  // A gap above `from` belongs to no row: the row before it ends above.
  if (plan.tops[first]! + plan.heights[first]! < from && first < plan.tops.length - 1) first += 1;
  const last = Math.max(first, rowAt(plan, to));
  return { first, last };
}
