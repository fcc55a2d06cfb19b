import { useEffect } from 'react';
import { useAppStore } from '../../store';
import { NOTICE_MS, useNotice, withReason } from './notice';

/**
 * The latest notice, low in the middle of the window over the panel, gone
 * after a moment. It takes no clicks, so it never stands in the way.
 */
export function RefusalNotice() {
  const notice = useNotice((s) => s.notice);
  const dismiss = useNotice((s) => s.dismiss);
  const lang = useAppStore((s) => s.lang);
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => dismiss(notice.serial), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice, dismiss]);
  if (!notice) return null;
  return (
    <div
      role="status"
      data-testid="refusal-notice"
      className="pointer-events-none fixed bottom-[44px] left-1/2 z-(--layer-dialog) max-w-[min(560px,90vw)] -translate-x-1/2 break-words rounded-[3px] border border-[var(--hairline)] border-l-[3px] border-l-[var(--thread)] bg-[var(--card)] px-[16px] py-[10px] text-[12.5px] text-[var(--ink)] shadow-[0_10px_30px_-12px_rgba(33,31,26,0.5)]"
    >
      {withReason(notice.key, notice.reason, lang)}
    </div>
  );
}
