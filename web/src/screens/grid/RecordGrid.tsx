import { useEffect, useMemo } from 'react';
import { useAppStore, type Entity } from '../../store';
import { matchingRecords, prepareSearch } from './recordMatch';
import { RecordCard } from './RecordCard';
import { VirtualCardGrid, type KeyedRecord } from './VirtualCardGrid';

// An import or a repeated add can hold one id twice; each card still needs its own key.
function withKeys(entities: readonly Entity[]): KeyedRecord[] {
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
  useEffect(() => prepareSearch(entities), [entities]);

  // Only the rows near the view are drawn; that needs layout, so without
  // ResizeObserver (tests in jsdom) every card is drawn in one grid.
  if (typeof ResizeObserver !== 'undefined') return <VirtualCardGrid items={shown} />;
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-[20px] px-[30px] pb-[40px] pt-[28px]">
      {shown.map(({ key, entity }) => (
        <RecordCard key={key} entity={entity} />
      ))}
    </div>
  );
}
