import { PAGE_SCROLL_BAR } from '../shared/scrollBar';

// Row looks shared by the sidebar's type list and its map and connections entries.
// Rows fill the column's scrolling box: their focus mark is drawn inside them.
const ROW_BASE =
  'focus-inset relative flex w-full cursor-pointer items-center gap-[10px] px-[20px] py-[7px] text-left text-[13.5px] transition-colors';
const ROW_ACTIVE =
  'bg-[var(--card)] font-semibold text-[var(--ink)] before:absolute before:inset-y-0 before:left-0 before:w-[3px] before:bg-[var(--thread)]';
const ROW_IDLE = 'text-[var(--ink-soft)] hover:bg-[rgba(33,31,26,0.06)] hover:text-[var(--ink)]';

export function rowClass(active: boolean): string {
  return `${ROW_BASE} ${active ? ROW_ACTIVE : ROW_IDLE}`;
}

// The entries at the foot of the column.
const FOOT_BASE =
  'focus-inset flex w-full items-center gap-[10px] px-[20px] py-[6px] text-left text-[13px] transition-colors hover:bg-[rgba(33,31,26,0.06)]';
export const FOOT_ENTRY = `${FOOT_BASE} text-[var(--ink-soft)]`;
export const FOOT_ENTRY_ALERT = `${FOOT_BASE} text-[var(--thread)]`;

export const SCROLL_AREA = `overflow-y-auto ${PAGE_SCROLL_BAR}`;
// Keeps the bar's room while nothing scrolls (an empty track), so that content
// growing past the box does not narrow it. This web view reserves no room for
// "scrollbar-gutter: stable".
export const STEADY_SCROLL_AREA = `overflow-y-scroll ${PAGE_SCROLL_BAR}`;
