import { useAppStore } from '../../store';
import { translateKey } from '../../texts';

/** Shown while the start-up asks the host for a session. */
export function LoadingScreen() {
  const lang = useAppStore((s) => s.lang);
  return (
    <div className="flex h-full w-full items-center justify-center bg-[var(--paper)] font-mono text-[13px] text-[var(--ink-soft)]">
      {translateKey('app.loading', lang)}
    </div>
  );
}
