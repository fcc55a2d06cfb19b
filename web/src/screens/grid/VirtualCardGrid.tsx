import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useAppStore, type Entity, type Lang } from '../../store';
import { cardContentHeight, RecordCard } from './RecordCard';
import { cardHeight, noteCardHeight } from './cardHeight';
import { prepareCardShadow } from './cardShadow';
import { columnCount, columnWidth, MIN_COLUMN, PAD_X, planRows, rowsBetween, type RowPlan } from './gridGeometry';

/** The scroll box's view of the grid: its content width, the scrolled offset into it, the view's height. */
interface View {
  width: number;
  top: number;
  height: number;
}

// Rows are drawn this far beyond each edge of the view (half a view, at
// least 300 px), so that scrolling shows drawn cards while the next rows are
// being added; every card more costs layout on each search and switch.
const MIN_MARGIN = 300;

function scrollBoxOf(list: HTMLElement): HTMLElement {
  return list.closest('main') ?? list.parentElement ?? list;
}

function readView(list: HTMLElement, box: HTMLElement): View {
  const listRect = list.getBoundingClientRect();
  const boxTop = box.getBoundingClientRect().top + box.clientTop;
  return { width: Math.max(0, listRect.width - 2 * PAD_X), top: boxTop - listRect.top, height: box.clientHeight };
}

function margin(view: View): number {
  return Math.max(MIN_MARGIN, view.height / 2);
}

function visibleRows(plan: RowPlan, view: View | null) {
  if (!view) return null;
  return rowsBetween(plan, view.top - margin(view), view.top + view.height + margin(view));
}

function sameRows(a: { first: number; last: number } | null, b: { first: number; last: number } | null): boolean {
  return a === b || (a !== null && b !== null && a.first === b.first && a.last === b.last);
}

function planFor(items: readonly Entity[], columns: number, width: number, lang: Lang): RowPlan {
  const heights = new Float64Array(Math.ceil(items.length / columns));
  for (let index = 0; index < items.length; index += 1) {
    const row = Math.floor(index / columns);
    heights[row] = Math.max(heights[row]!, cardHeight(items[index]!, width, lang));
  }
  return planRows(heights);
}

/**
 * The cards in rows of the responsive grid, of which only the rows in and
 * near the view are in the page. Each drawn card's height is measured and
 * kept (see cardHeight); rows not yet drawn count with an estimate, and when
 * a drawn row turns out taller or shorter the view is shifted by as much, so
 * what is on screen stays put.
 */
export function VirtualCardGrid({ items }: { items: readonly Entity[] }) {
  const lang = useAppStore((s) => s.lang);
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<View | null>(null);
  // Bumped when measured heights differ from those the rows were placed with.
  const [measures, setMeasures] = useState(0);

  const columns = view ? columnCount(view.width) : 1;
  const width = view ? columnWidth(view.width, columns) : MIN_COLUMN;
  // `measures` stands for the heights noted since the last plan.
  const plan = useMemo(() => planFor(items, columns, width, lang), [items, columns, width, lang, measures]);
  const range = visibleRows(plan, view);

  // What the scroll and resize handlers need of the latest render.
  const latest = useRef({ plan, range, view });
  const pinToEnd = useRef(false);

  // After every render, before it is painted: find the view, then measure the drawn cards.
  useLayoutEffect(() => {
    latest.current = { plan, range, view };
    const element = list.current;
    if (!element) return;
    const box = scrollBoxOf(element);
    if (pinToEnd.current) {
      pinToEnd.current = false;
      box.scrollTop = box.scrollHeight;
    }
    const now = readView(element, box);
    if (!view || now.width !== view.width || now.height !== view.height || !sameRows(visibleRows(plan, now), range)) {
      setView(now);
      return;
    }
    if (!range) return;

    let changed = false;
    let anchor: { row: number; top: number } | null = null;
    const listTop = element.getBoundingClientRect().top;
    for (const rowElement of element.children) {
      const rowText = (rowElement as HTMLElement).dataset.row;
      if (rowText === undefined) continue; // the end marker
      const row = Number(rowText);
      const rect = rowElement.getBoundingClientRect();
      if (!anchor && rect.bottom - listTop > now.top) anchor = { row, top: rect.top - listTop };
      let column = 0;
      for (const card of rowElement.children) {
        const item = items[row * columns + column];
        column += 1;
        if (item && noteCardHeight(item, width, lang, cardContentHeight(card))) changed = true;
      }
    }
    if (!changed) return;
    if (now.top > 0 && now.top + now.height >= plan.total - 1) {
      // Held at the end, as a scroll bar dragged to its end expects.
      pinToEnd.current = true;
    } else if (anchor) {
      // Rows drawn above the first visible one pushed it by this much.
      const shift = anchor.top - plan.tops[anchor.row]!;
      if (Math.abs(shift) >= 0.5) box.scrollTop += shift;
    }
    setMeasures((count) => count + 1);
  });

  // Scrolling draws other rows only when the rows in reach change; they are
  // drawn before the frame is painted.
  useEffect(() => {
    const element = list.current;
    if (!element) return;
    prepareCardShadow();
    const box = scrollBoxOf(element);
    const update = () => {
      const { plan: current, range: drawn, view: known } = latest.current;
      const now = readView(element, box);
      const resized = !known || now.width !== known.width || now.height !== known.height;
      if (resized || !sameRows(visibleRows(current, now), drawn)) flushSync(() => setView(now));
    };
    box.addEventListener('scroll', update, { passive: true });
    const resizes = new ResizeObserver(update);
    resizes.observe(element);
    resizes.observe(box);
    // A web font arriving late changes the cards' heights.
    const fonts = typeof document.fonts === 'undefined' ? null : document.fonts;
    const remeasure = () => setMeasures((count) => count + 1);
    fonts?.addEventListener('loadingdone', remeasure);
    return () => {
      box.removeEventListener('scroll', update);
      resizes.disconnect();
      fonts?.removeEventListener('loadingdone', remeasure);
    };
  }, []);

  const rows = [];
  if (range) {
    for (let row = range.first; row <= range.last; row += 1) {
      const cards = items.slice(row * columns, (row + 1) * columns);
      rows.push(
        <div key={row} data-row={row} className="grid gap-[20px]" style={{ gridTemplateColumns: `repeat(${columns}, minmax(${MIN_COLUMN}px, 1fr))` }}>
          {cards.map((entity, column) => (
            // Keyed by place: a search or a switch fills the drawn cards anew instead of building new ones.
            <RecordCard key={column} entity={entity} />
          ))}
        </div>,
      );
    }
  }
  return (
    <div ref={list} className="relative flex flex-col gap-[20px] px-[30px]" style={{ paddingTop: range ? plan.tops[range.first] : 0 }}>
      {rows}
      {/* The grid's whole height, for the scroll bar, is where this speck
          lies: a change of the list's own height would repaint all of it. */}
      <div data-testid="grid-end" aria-hidden="true" className="absolute left-0 h-px w-px" style={{ top: plan.total - 1 }} />
    </div>
  );
}
