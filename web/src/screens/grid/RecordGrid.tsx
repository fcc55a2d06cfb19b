import { useEffect, useMemo } from 'react';
import { useAppStore } from '../../store';
import { matchingRecords, prepareSearch } from './recordMatch';
import { RecordCard } from './RecordCard';
import { VirtualCardGrid } from './VirtualCardGrid';

/** The cards of one record type that match the search text, in load order. */
export function RecordGrid({ type }: { type: string }) {
  const entities = useAppStore((s) => s.entities);
  const searchQuery = useAppStore((s) => s.searchQuery);
  const shown = useMemo(() => matchingRecords(entities, type, searchQuery), [entities, type, searchQuery]);
  useEffect(() => prepareSearch(entities), [entities]);

  // Only the rows near the view are drawn; that needs layout, so without
  // ResizeObserver (tests in jsdom) every card is drawn in one grid.
  if (typeof ResizeObserver !== 'undefined') return <VirtualCardGrid items={shown} />;
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-[20px] px-[30px] pb-[40px] pt-[28px]">
      {shown.map((entity, index) => (
        <RecordCard key={index} entity={entity} />
      ))}
    </div>
  );
}
