import { useAppStore } from '../../store';
import { syncLine } from './syncLine';

/** The state of the mirror to the hosted backend, along the bottom of the main column. */
export function SyncStatusBar() {
  const syncStatus = useAppStore((s) => s.syncStatus);
  const pendingCount = useAppStore((s) => s.pendingCount);
  const lang = useAppStore((s) => s.lang);
  const line = syncLine(syncStatus, pendingCount, lang);
  return (
    <footer className="flex items-center border-t border-[var(--hairline)] bg-[var(--paper-deep)] px-[30px] py-[8px] font-mono text-[11px] text-[var(--ink-soft)]">
      <span className="mr-[8px] inline-block h-[6px] w-[6px] shrink-0 rounded-full" style={{ background: line.dotColor }} />
      <span data-testid="sync-status">{line.label}</span>
    </footer>
  );
}
