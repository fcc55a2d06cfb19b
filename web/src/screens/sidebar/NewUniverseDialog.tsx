import { useRef, useState, type FormEvent } from 'react';
import { useAppStore } from '../../store';
import { translateKey } from '../../texts';
import { createUniverse } from './sidebarActions';
import { useModalKeyboard } from '../shared/useModalKeyboard';

/**
 * Asks for a new universe's name. Only its two buttons (and Enter) close it:
 * the backdrop and Escape do nothing. There is no busy state. It keeps the
 * keyboard while it is open.
 */
export function NewUniverseDialog({ onClose }: { onClose: () => void }) {
  const lang = useAppStore((s) => s.lang);
  const [name, setName] = useState('');
  const t = (key: string) => translateKey(key, lang);
  const dialog = useRef<HTMLFormElement>(null);
  useModalKeyboard(dialog);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const attempted = await createUniverse(name);
    if (!attempted) return;
    setName('');
    onClose();
  };

  return (
    <div className="fixed inset-0 z-(--layer-dialog) flex items-center justify-center bg-[rgba(33,31,26,0.35)] p-6">
      <form
        ref={dialog}
        role="dialog"
        aria-modal="true"
        onSubmit={(event) => void submit(event)}
        className="w-full max-w-[360px] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] p-6 shadow-[0_24px_60px_-18px_rgba(33,31,26,0.45)]"
      >
        <h3 className="mb-4 font-fraunces text-[18px] font-bold">{t('sidebar.newUniverseShort')}</h3>
        <input
          autoFocus
          type="text"
          value={name}
          onChange={(event) => setName(event.target.value)}
          placeholder={t('sidebar.universeName')}
          className="mb-4 w-full rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[14px] text-[var(--ink)] outline-none focus:border-[var(--thread)]"
        />
        <div className="flex gap-2">
          <button
            type="submit"
            className="flex-1 rounded-[3px] bg-[var(--ink)] px-3 py-2 text-[13px] font-semibold text-[var(--card)] transition-colors hover:bg-[var(--thread)]"
          >
            {t('sidebar.create')}
          </button>
          <button
            type="button"
            onClick={() => {
              setName('');
              onClose();
            }}
            className="flex-1 rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[13px] text-[var(--ink-soft)]"
          >
            {t('sidebar.cancel')}
          </button>
        </div>
      </form>
    </div>
  );
}
