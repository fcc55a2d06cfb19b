import { useRef, useState, type ChangeEvent } from 'react';
import { useAppStore } from '../../store';
import { translateKey } from '../../texts';
import { UniverseSwitcher } from './UniverseSwitcher';
import { TypeList } from './TypeList';
import { ConnectionsList } from './ConnectionsList';
import { NewUniverseDialog } from './NewUniverseDialog';
import { ExportIcon, ImportIcon, LogoutIcon, MoonIcon, SunIcon } from '../shared/icons';
import { runExport, runImport } from '../transfer/exportImport';
import { openFileChooser } from '../shared/modalOpening';
import { logOut } from './sidebarActions';
import { leadingSign } from './sidebarModel';
import { FOOT_ENTRY, FOOT_ENTRY_ALERT, STEADY_SCROLL_AREA, rowClass } from './sidebarStyles';

/**
 * A foot entry's text whose leading sign stands in the icon's column, so its
 * words start where the others' do. One run of text, so it reads (and is
 * found) as the whole text: the blank between sign and words takes no room.
 */
function SignedLabel({ text }: { text: string }) {
  const parts = leadingSign(text);
  if (!parts) return <>{text}</>;
  return (
    <span>
      <span aria-hidden="true" className="inline-block w-[14px] text-center">
        {parts.sign}
      </span>
      <span className="text-[0px]"> </span>
      <span className="ml-[10px]">{parts.words}</span>
    </span>
  );
}

/** The workspace's left column: universes, record types, map, connections, file, theme, log-out. */
export function Sidebar() {
  const activeView = useAppStore((s) => s.activeView);
  const linkCount = useAppStore((s) => s.links.length);
  const theme = useAppStore((s) => s.theme);
  const lang = useAppStore((s) => s.lang);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [connectionsOpen, setConnectionsOpen] = useState(false);
  const fileField = useRef<HTMLInputElement>(null);
  const t = (key: string) => translateKey(key, lang);

  const onFileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    void runImport(file);
    // Cleared at once, so that choosing the same file again imports it again.
    input.value = '';
  };

  return (
    <aside className="flex h-full w-[230px] shrink-0 flex-col border-r border-[var(--hairline)] bg-[var(--paper-deep)]">
      {/* Everything above the foot scrolls as one, so that neither a long
          universe name nor the open connections list can push the foot out of
          a small window or squeeze the list. */}
      {/* Its scroll bar's room is kept while nothing scrolls: opening the
          connections list does not narrow the column and reflow its title. */}
      <div data-testid="sidebar-scroll" className={`min-h-0 flex-1 ${STEADY_SCROLL_AREA}`}>
        <div className="px-[20px] pb-2 pt-[22px] font-mono text-[10.5px] uppercase tracking-[0.16em] text-[var(--ink-soft)]">
          {t('sidebar.activeUniverse')}
        </div>
        <UniverseSwitcher onNewUniverse={() => setDialogOpen(true)} />
        <div className="mt-4">
          <TypeList />
        </div>
        <div className="mx-[20px] my-2 border-t border-[var(--hairline)]" />
        <button type="button" onClick={() => useAppStore.getState().setActiveView('graph')} className={rowClass(activeView === 'graph')}>
          <span aria-hidden="true">🕸</span>
          <span className="truncate">{t('sidebar.relationMap')}</span>
        </button>
        <button type="button" onClick={() => setConnectionsOpen((open) => !open)} className={rowClass(connectionsOpen)}>
          <span aria-hidden="true">🔗</span>
          <span className="truncate">{`${t('sidebar.connections')} (${linkCount})`}</span>
        </button>
        {connectionsOpen && <ConnectionsList />}
      </div>

      <div className="shrink-0 border-t border-[var(--hairline)] py-2">
        <button type="button" onClick={() => void runExport()} className={FOOT_ENTRY}>
          <ExportIcon size={14} />
          {t('sidebar.export')}
        </button>
        <button type="button" onClick={() => openFileChooser(fileField.current)} className={FOOT_ENTRY}>
          <ImportIcon size={14} />
          {t('sidebar.import')}
        </button>
        <input ref={fileField} type="file" accept=".json" className="hidden" onChange={onFileChosen} data-testid="import-file" />
        <button type="button" onClick={() => setDialogOpen(true)} className={FOOT_ENTRY}>
          <SignedLabel text={t('sidebar.newUniverse')} />
        </button>
      </div>
      <div className="shrink-0 border-t border-[var(--hairline)] py-2">
        <button
          type="button"
          onClick={() => useAppStore.getState().setTheme(theme === 'light' ? 'dark' : 'light')}
          className={FOOT_ENTRY}
        >
          {theme === 'dark' ? <SunIcon size={14} /> : <MoonIcon size={14} />}
          {t(theme === 'dark' ? 'sidebar.lightTheme' : 'sidebar.darkTheme')}
        </button>
        <button type="button" onClick={() => void logOut()} className={FOOT_ENTRY_ALERT}>
          <LogoutIcon size={14} />
          {t('sidebar.logout')}
        </button>
      </div>
      {dialogOpen && <NewUniverseDialog onClose={() => setDialogOpen(false)} />}
    </aside>
  );
}
