import { useAppStore } from '../../store';
import { translateKey } from '../../texts';

const BUTTON = 'rounded-[2px] px-2 py-0.5 font-mono text-[11px]';
const ACTIVE = 'bg-[var(--ink)] text-[var(--card)] border border-[var(--ink)]';
const IDLE = 'bg-[var(--paper)] text-[var(--ink-soft)] border border-[var(--hairline)]';

/** "Dil: TR EN" in the card screen's top-right corner; either button toggles the language. */
export function LanguageSwitch() {
  const lang = useAppStore((s) => s.lang);
  const toggle = () => useAppStore.getState().setLang(lang === 'tr' ? 'en' : 'tr');
  return (
    <div className="absolute right-[24px] top-[20px] flex items-center gap-1.5">
      <span className="font-mono text-[10px] uppercase text-[var(--ink-soft)]">{translateKey('auth.langLabel', lang)}:</span>
      <button type="button" onClick={toggle} className={`${BUTTON} ${lang === 'tr' ? ACTIVE : IDLE}`}>
        TR
      </button>
      <button type="button" onClick={toggle} className={`${BUTTON} ${lang === 'en' ? ACTIVE : IDLE}`}>
        EN
      </button>
    </div>
  );
}
