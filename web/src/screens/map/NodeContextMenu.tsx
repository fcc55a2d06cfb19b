import { useMemo } from 'react';
import { useAppStore, type Entity, type Lang } from '../../store';
import { RELATION_COLORS, isRelationType, relationLabel, translateKey } from '../../texts';
import { recordLinkRows } from './core/visible';

export interface MenuState {
  /** The pointer's place in the window at the right-click. */
  x: number;
  y: number;
  /** The record as it was at the right-click. */
  entity: Entity;
}

interface NodeContextMenuProps {
  menu: MenuState;
  onOpenDetails: (entity: Entity) => void;
  onDelete: (entity: Entity) => void;
  onSever: (sourceId: string, targetId: string) => void;
  lang: Lang;
}

const ITEM = 'block w-full px-[16px] py-[8px] text-left text-[13px] hover:bg-[var(--paper)]';

/** Details, delete, and every link of the record in both directions with "sever". */
export function NodeContextMenu({ menu, onOpenDetails, onDelete, onSever, lang }: NodeContextMenuProps) {
  const links = useAppStore((s) => s.links);
  const entities = useAppStore((s) => s.entities);
  const rows = useMemo(() => recordLinkRows(menu.entity.id, links, entities), [menu.entity.id, links, entities]);
  const t = (key: string) => translateKey(key, lang);
  return (
    <div
      role="menu"
      className="fixed z-50 min-w-[180px] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] py-[4px] shadow-[0_8px_24px_-12px_rgba(0,0,0,0.5)]"
      style={{ left: menu.x, top: menu.y }}
    >
      <button type="button" role="menuitem" onClick={() => onOpenDetails(menu.entity)} className={`${ITEM} text-[var(--ink)]`}>
        {t('graph.openDetails')}
      </button>
      <button type="button" role="menuitem" onClick={() => onDelete(menu.entity)} className={`${ITEM} text-[var(--thread)]`}>
        {t('detail.delete')}
      </button>
      <div className="my-[4px] border-t border-[var(--hairline)]" />
      <div className="px-[16px] py-[4px] font-mono text-[10px] uppercase tracking-[0.12em] text-[var(--ink-soft)]">{t('graph.connections')}</div>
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
              <span className="text-[var(--ink-soft)]">{other.name}</span>
            </span>
            <button
              type="button"
              onClick={() => onSever(link.sourceId, link.targetId)}
              className="ml-[8px] shrink-0 text-[11px] text-[var(--thread)] hover:underline"
            >
              {t('graph.sever')}
            </button>
          </div>
        );
      })}
    </div>
  );
}
