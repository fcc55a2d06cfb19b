import type { Lang, Theme } from './types';

export const THEME_KEY = 'quorvane-theme';
export const LANG_KEY = 'quorvane-lang';

function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

/** The stored theme when it is exactly "dark" or "light", else the system's preference. */
export function startTheme(): Theme {
  const stored = readStored(THEME_KEY);
  if (stored === 'dark' || stored === 'light') return stored;
  return systemPrefersDark() ? 'dark' : 'light';
}

/** The stored language when it is exactly "tr" or "en", else Turkish. */
export function startLang(): Lang {
  const stored = readStored(LANG_KEY);
  return stored === 'tr' || stored === 'en' ? stored : 'tr';
}

/** A refused write (storage full or unavailable) only loses the choice for the next start. */
export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // ignored on purpose
  }
}
