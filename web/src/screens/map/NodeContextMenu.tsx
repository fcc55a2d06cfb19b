import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'react';
import { useAppStore, type Entity, type Lang } from '../../store';
import { RELATION_COLORS, isRelationType, relationLabel, translateKey } from '../../texts';
import { linkStillShown, recordsStillShown } from './core/popupRules';
import { recordLinkRows } from './core/visible';
import { menuBounds, placeAtPointer } from '../shared/popupPlace';
import { PAGE_SCROLL_BAR } from '../shared/scrollBar';

export interface MenuState {
  /** The pointer's place in the window at the right-click. */
  x: number;
  y: number;
  /** The record as it was at the right-click. */
  entity: Entity;
  /** The universe shown at the right-click. */
  universeId: string | null;
}

interface NodeContextMenuProps {
  menu: MenuState;
  onOpenDetails: (entity: Entity) => void;
  onDelete: (entity: Entity) => void;
  onSever: (sourceId: string, targetId: string) => void;
  /** A press found the record or link gone from what the map shows: the menu closes, nothing is written. */
  onGone: () => void;
  lang: Lang;
}

const ITEM = 'block w-full shrink-0 px-[16px] py-[8px] text-left text-[13px] hover:bg-[var(--paper)]';
// The rows draw their own scroll bar beside them: the web view's overlay bar
// would lie over the "sever" buttons and catch their clicks.
const ROWS = `min-h-0 overflow-y-auto overscroll-contain ${PAGE_SCROLL_BAR}`;

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

/**
 * Details, delete, and every link of the record in both directions with
 * "sever". The menu stays inside the window: it opens away from an edge it
 * would cross, and its rows scroll when they are more than the window holds.
 * Each item acts only while its record (and link) is still shown, as the
 * store holds it at the press.
 */
export function NodeContextMenu({ menu, onOpenDetails, onDelete, onSever, onGone, lang }: NodeContextMenuProps) {
  const links = useAppStore((s) => s.links);
  const entities = useAppStore((s) => s.entities);
  const rows = useMemo(() => recordLinkRows(menu.entity.id, links, entities), [menu.entity.id, links, entities]);
  const t = (key: string) => translateKey(key, lang);
  const onRecord = (act: (record: Entity) => void) => () => {
    const [record] = recordsStillShown([menu.entity.id], menu.universeId, useAppStore.getState()) ?? [];
    if (record) act(record);
    else onGone();
  };
  const sever = (sourceId: string, targetId: string) => {
    if (linkStillShown(sourceId, targetId, menu.universeId, useAppStore.getState())) onSever(sourceId, targetId);
    else onGone();
  };

  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: menu.x, top: menu.y });
  const [, windowResized] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    window.addEventListener('resize', windowResized);
    return () => window.removeEventListener('resize', windowResized);
  }, []);
  const bounds = menuBounds(windowSize());
  // Measured before the menu is painted: its size does not depend on where it lies.
  useLayoutEffect(() => {
    const element = box.current!;
    const next = placeAtPointer(menu, { width: element.offsetWidth, height: element.offsetHeight }, windowSize());
    if (next.left !== place.left || next.top !== place.top) setPlace(next);
  });

  return (
    <div
      ref={box}
      role="menu"
      className="fixed z-(--layer-popup) flex w-max min-w-[180px] flex-col rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] py-[4px] shadow-[0_8px_24px_-12px_rgba(0,0,0,0.5)]"
      style={{ left: place.left, top: place.top, maxWidth: bounds.maxWidth, maxHeight: bounds.maxHeight }}
    >
      <button type="button" role="menuitem" onClick={onRecord(onOpenDetails)} className={`${ITEM} text-[var(--ink)]`}>
        {t('graph.openDetails')}
      </button>
      <button type="button" role="menuitem" onClick={onRecord(onDelete)} className={`${ITEM} text-[var(--thread)]`}>
        {t('detail.delete')}
      </button>
      <div className="my-[4px] shrink-0 border-t border-[var(--hairline)]" />
      <div className="shrink-0 px-[16px] py-[4px] font-mono text-[10px] uppercase tracking-[0.12em] text-[var(--ink-soft)]">
        {t('graph.connections')}
      </div>
      <div data-testid="menu-links" className={ROWS}>
        {rows.map(({ link, other }, index) => {
          const type = link.relationshipType;
          // An untyped link takes the colour of "custom"; a type of no known kind (an import can hold any text) has none.
          const color = !type ? RELATION_COLORS.custom : isRelationType(type) ? RELATION_COLORS[type] : undefined;
          return (
            <div key={index} data-testid="menu-link" className="flex items-center px-[16px] py-[6px] text-[12px]">
              <span className="min-w-0 flex-1 truncate">
                <span className="font-mono text-[10px]" style={{ color }}>
                  {type ? relationLabel(type, lang) : t('graph.connected')}
                </span>{' '}
                {/* Isolated, so a name's own direction cannot reorder the row around it. */}
                <bdi className="text-[var(--ink-soft)]">{other.name}</bdi>
              </span>
              <button
                type="button"
                onClick={() => sever(link.sourceId, link.targetId)}
                className="ml-[8px] shrink-0 text-[11px] text-[var(--thread)] hover:underline"
              >
                {t('graph.sever')}
              </button>
            </div>
          );
        })}
      </div>
    </div>
  );
}
