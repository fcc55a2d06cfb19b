import { useMemo } from 'react';
import { useAppStore } from '../../store';
import { ENTITY_DOT_CLASSES, ENTITY_TYPES, entityTypeLabel } from '../../texts';
import { countByType } from './sidebarModel';
import { SCROLL_AREA, rowClass } from './sidebarStyles';

/** The eight record types with the number of loaded records of each. */
export function TypeList() {
  const entities = useAppStore((s) => s.entities);
  const activeView = useAppStore((s) => s.activeView);
  const lang = useAppStore((s) => s.lang);
  const counts = useMemo(() => countByType(entities), [entities]);
  return (
    <nav className={`max-h-[50vh] ${SCROLL_AREA}`}>
      {ENTITY_TYPES.map((type) => (
        <button key={type} type="button" onClick={() => useAppStore.getState().setActiveView(type)} className={rowClass(activeView === type)}>
          <span className={`h-[7px] w-[7px] shrink-0 rounded-full ${ENTITY_DOT_CLASSES[type]}`} />
          <span className="min-w-0 flex-1 truncate">{entityTypeLabel(type, lang)}</span>
          <span className="font-mono text-[10.5px] font-normal text-[var(--ink-soft)] opacity-70">{counts[type]}</span>
        </button>
      ))}
    </nav>
  );
}
