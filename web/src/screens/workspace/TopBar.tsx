import { useEffect, useRef } from 'react';
import { useAppStore } from '../../store';
import { entityTypeLabel, isEntityType, translateKey } from '../../texts';
import { SearchIcon, PlusIcon } from '../shared/icons';
import { newRecordRequest } from './newRecordRequest';
import { isFocusSearchKey } from './focusSearchKey';
import { modalOpen } from '../shared/useModalKeyboard';

function viewTitle(activeView: string, lang: string): string {
  if (activeView === 'graph') return translateKey('topbar.graphTitle', lang);
  if (isEntityType(activeView)) return entityTypeLabel(activeView, lang);
  return translateKey('topbar.fallbackTitle', lang);
}

/** Search box, the view's title and the new-record button across the main column. */
export function TopBar() {
  const activeView = useAppStore((s) => s.activeView);
  const searchQuery = useAppStore((s) => s.searchQuery);
  const lang = useAppStore((s) => s.lang);
  const searchField = useRef<HTMLInputElement>(null);

  // Capture phase: the shortcut works wherever the focus is. A modal dialog
  // keeps the focus, so while one is open the shortcut does nothing.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isFocusSearchKey(event)) return;
      event.preventDefault();
      if (!modalOpen()) searchField.current?.focus();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);

  return (
    <header className="flex items-center gap-[14px] border-b border-[var(--hairline)] bg-[var(--paper)] px-[30px] py-[18px]">
      <label className="flex min-w-0 max-w-[420px] shrink grow-0 basis-[420px] items-center gap-2 rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] px-3 py-[7px] text-[var(--ink-soft)] focus-within:border-[var(--thread)]">
        <SearchIcon size={14} />
        <input
          ref={searchField}
          type="text"
          value={searchQuery}
          onChange={(event) => useAppStore.getState().setSearchQuery(event.target.value)}
          placeholder={translateKey('topbar.search', lang)}
          className="min-w-0 flex-1 border-0 bg-transparent text-[13.5px] text-[var(--ink)] outline-none placeholder:text-[var(--ink-soft)] placeholder:opacity-60"
        />
      </label>
      <h2 className="shrink-0 font-fraunces text-[15px] font-semibold text-[var(--ink-soft)]">{viewTitle(activeView, lang)}</h2>
      <div className="flex-1" />
      <button
        type="button"
        onClick={() => useAppStore.getState().setSelectedEntity(newRecordRequest(useAppStore.getState().activeView))}
        className="inline-flex shrink-0 items-center gap-1.5 whitespace-nowrap rounded-[3px] bg-[var(--ink)] px-[14px] py-[8px] text-[13px] font-semibold text-[var(--card)] transition-colors hover:bg-[var(--thread)]"
      >
        <PlusIcon size={12} />
        {translateKey('topbar.newRecord', lang)}
      </button>
    </header>
  );
}
