import { useMemo, useState } from 'react';
import { useAppStore, type Lang } from '../../store';
import { relationBadgeColor, relationLabel, translateKey } from '../../texts';
import { connectionRows, type ConnectionRow } from './sidebarModel';
import { deleteConnection } from './sidebarActions';
import { SCROLL_AREA } from './sidebarStyles';
import { revealWhenShown } from '../shared/reveal';

// Rows have one fixed height, so only those in view (and a few around them) are
// drawn: a universe with tens of thousands of links opens the list at once.
const ROW_HEIGHT = 26;
const BOX_HEIGHT = 200;
const OVERSCAN = 6;

function ConnectionLine({ row, lang }: { row: ConnectionRow; lang: Lang }) {
  const { link } = row;
  const type = link.relationshipType;
  // Source and target names each take their full 60 px, so every row's
  // columns line up whatever its badge: the arrows, the targets and the
  // badges start at one place, the delete buttons end at one place. A badge
  // gives way with an ellipsis when the row lacks room for its whole label,
  // which then shows as its tooltip. Names are isolated for direction, so one
  // written right to left cannot reorder the row.
  const label = type === undefined ? '' : relationLabel(type, lang);
  return (
    <div className="flex items-center gap-[3px] px-[4px] text-[11px] text-[var(--ink)]" style={{ height: ROW_HEIGHT }}>
      <span data-testid="connection-source" className="w-[60px] shrink-0 truncate">
        <bdi>{row.sourceName}</bdi>
      </span>
      <span className="shrink-0 text-[var(--ink-soft)]">→</span>
      <span data-testid="connection-target" className="w-[60px] shrink-0 truncate">
        <bdi>{row.targetName}</bdi>
      </span>
      {type !== undefined && (
        <span
          data-testid="relation-badge"
          title={label}
          className="min-w-0 truncate rounded-[2px] px-[3px] font-mono text-[9px] text-[var(--card)]"
          style={{ background: relationBadgeColor(type) }}
        >
          <bdi>{label}</bdi>
        </span>
      )}
      <button
        type="button"
        onClick={() => void deleteConnection(link)}
        className="ml-auto shrink-0 text-[10px] text-[var(--thread)] hover:underline"
      >
        {translateKey('sidebar.delete', lang)}
      </button>
    </div>
  );
}


/** Every loaded link, with a way to delete it. */
export function ConnectionsList() {
  const entities = useAppStore((s) => s.entities);
  const links = useAppStore((s) => s.links);
  const lang = useAppStore((s) => s.lang);
  const rows = useMemo(() => connectionRows(entities, links), [entities, links]);
  const [scrollTop, setScrollTop] = useState(0);
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((scrollTop + BOX_HEIGHT) / ROW_HEIGHT) + OVERSCAN);
  // Near the foot of a small window the list opens below the fold.
  return (
    <div
      ref={revealWhenShown}
      data-testid="connections-list"
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      className={`mx-[8px] my-1 max-h-[200px] border border-[var(--hairline)] bg-[var(--card)] ${SCROLL_AREA}`}
    >
      {rows.length === 0 ? (
        <div className="py-3 text-center text-[11px] text-[var(--ink-soft)]">{translateKey('sidebar.noConnections', lang)}</div>
      ) : (
        <div className="relative" style={{ height: rows.length * ROW_HEIGHT }}>
          {rows.slice(first, last).map((row, offset) => (
            <div key={first + offset} className="absolute inset-x-0" style={{ top: (first + offset) * ROW_HEIGHT }}>
              <ConnectionLine row={row} lang={lang} />
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
