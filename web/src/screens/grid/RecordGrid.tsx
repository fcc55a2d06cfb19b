import { useEffect, useMemo, useRef, useState } from 'react';
import { useAppStore, type Entity } from '../../store';
import { matchingRecords } from './recordMatch';
import { RecordCard } from './RecordCard';

// Cards are drawn a page at a time: a few screens' worth at once, more as the
// view is scrolled towards the end. A type with thousands of records then
// switches, and a keystroke narrows it, without building every card first.
const PAGE = 60;
const AHEAD = '1200px';

// An import or a repeated add can hold one id twice; each card still needs its own key.
function withKeys(entities: readonly Entity[]): { key: string; entity: Entity }[] {
  const seen = new Map<string, number>();
  return entities.map((entity) => {
    const count = seen.get(entity.id) ?? 0;
    seen.set(entity.id, count + 1);
    return { key: count === 0 ? entity.id : `${entity.id}#${count}`, entity };
  });
}

/** The cards of one record type that match the search text, in load order. */
export function RecordGrid({ type }: { type: string }) {
  const entities = useAppStore((s) => s.entities);
  const searchQuery = useAppStore((s) => s.searchQuery);
  const shown = useMemo(() => withKeys(matchingRecords(entities, type, searchQuery)), [entities, type, searchQuery]);

  // Without IntersectionObserver (tests in jsdom) every card is drawn at once.
  const paged = typeof IntersectionObserver !== 'undefined';
  const [limit, setLimit] = useState(PAGE);
  // A new type or search starts from the first page; an edited record does not.
  const view = `${type}\u0000${searchQuery}`;
  const [limitFor, setLimitFor] = useState(view);
  if (limitFor !== view) {
    setLimitFor(view);
    setLimit(PAGE);
  }

  const end = useRef<HTMLDivElement>(null);
  const more = paged && limit < shown.length;
  useEffect(() => {
    const marker = end.current;
    if (!more || !marker) return;
    // Observed afresh after every page, so a page that still leaves the end in reach asks for the next.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setLimit((current) => current + PAGE);
      },
      { root: marker.closest('main'), rootMargin: `0px 0px ${AHEAD} 0px` },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [more, limit]);

  const drawn = paged ? shown.slice(0, limit) : shown;
  return (
    <>
      <div className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-[20px] px-[30px] pb-[40px] pt-[28px]">
        {drawn.map(({ key, entity }) => (
          <RecordCard key={key} entity={entity} />
        ))}
      </div>
      {more && <div ref={end} aria-hidden="true" className="h-px" />}
    </>
  );
}
