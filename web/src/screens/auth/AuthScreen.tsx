import { useState, type FormEvent } from 'react';
import { useAppStore, type User } from '../../store';
import { translateKey } from '../../texts';
import { invoke } from '../../host';
import { authErrorText } from './authError';
import { LanguageSwitch } from './LanguageSwitch';

const LABEL = 'mb-1.5 block font-mono text-[10.5px] uppercase tracking-[0.08em] text-[var(--ink-soft)]';
const FIELD =
  'w-full rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[14px] text-[var(--ink)] outline-none focus:border-[var(--thread)]';

/** The sign-in card: log in or register with an e-mail address and a password. */
export function AuthScreen({ onLogin }: { onLogin: (user: User) => void }) {
  const lang = useAppStore((s) => s.lang);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [registerMode, setRegisterMode] = useState(false);
  const [error, setError] = useState('');
  const t = (key: string) => translateKey(key, lang);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    try {
      // Sent exactly as typed: the host compares addresses byte for byte.
      const user = await invoke<User>(registerMode ? 'register' : 'login', { email, password });
      useAppStore.getState().setAuth({ user, loading: false });
      onLogin(user);
    } catch (reason) {
      setError(authErrorText(reason, useAppStore.getState().lang));
    }
  };

  return (
    <div className="relative flex h-full w-full items-center justify-center p-6">
      <LanguageSwitch />
      <div className="w-full max-w-[400px] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] p-8 shadow-[0_24px_60px_-18px_rgba(33,31,26,0.45)]">
        <div className="mb-8 text-center">
          <div className="font-mono text-[10.5px] uppercase tracking-[0.2em] text-[var(--ink-soft)]">{t('auth.welcome')}</div>
          <h1 className="mt-2 font-fraunces text-[32px] font-bold leading-tight">{t('auth.title')}</h1>
          <p className="mt-1 text-[13px] text-[var(--ink-soft)]">{t('auth.subtitle')}</p>
        </div>
        <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
          <label className="block">
            <span className={LABEL}>{t('auth.email')}</span>
            <input
              type="email"
              name="email"
              required
              autoComplete="username"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
              className={FIELD}
            />
          </label>
          <label className="block">
            <span className={LABEL}>{t('auth.password')}</span>
            <input
              type="password"
              name="password"
              required
              autoComplete={registerMode ? 'new-password' : 'current-password'}
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              className={FIELD}
            />
          </label>
          {error !== '' && (
            <div role="alert" className="rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[13px] text-[var(--thread)]">
              {error}
            </div>
          )}
          <button
            type="submit"
            className="w-full rounded-[3px] bg-[var(--ink)] px-4 py-2.5 text-[14px] font-semibold text-[var(--card)] transition-colors hover:bg-[var(--thread)]"
          >
            {t(registerMode ? 'auth.register' : 'auth.login')}
          </button>
        </form>
        <div className="mt-5 text-center">
          <button
            type="button"
            onClick={() => setRegisterMode((mode) => !mode)}
            className="font-mono text-[11px] text-[var(--ink-soft)] underline decoration-dotted underline-offset-2 hover:text-[var(--thread)]"
          >
            {t(registerMode ? 'auth.switchToLogin' : 'auth.switchToRegister')}
          </button>
        </div>
      </div>
    </div>
  );
}
