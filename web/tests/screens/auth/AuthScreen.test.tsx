// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../../src/store';
import { AuthScreen } from '../../../src/screens/auth/AuthScreen';
import { authErrorText } from '../../../src/screens/auth/authError';
import { byText, cleanup, click, render, settle, submit, typeInto } from '../dom';
import { answerHost } from '../hostMock';

vi.mock('../../../src/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/host')>()),
  invoke: vi.fn(),
}));

afterEach(cleanup);

const email = (c: HTMLElement) => c.querySelector<HTMLInputElement>('input[type=email]')!;
const password = (c: HTMLElement) => c.querySelector<HTMLInputElement>('input[name=password]')!;
const alertBox = (c: HTMLElement) => c.querySelector('[role=alert]');

describe('the sign-in card', () => {
  it('masks the password and gives autocomplete hints for each mode', async () => {
    const container = await render(<AuthScreen onLogin={() => {}} />);
    expect(password(container).type).toBe('password');
    expect(password(container).autocomplete).toBe('current-password');
    expect(email(container).autocomplete).toBe('username');
    expect(email(container).required && password(container).required).toBe(true);
    await click(byText(container, 'Hesabın yok mu? Kayıt ol', 'button'));
    expect(password(container).autocomplete).toBe('new-password');
  });

  it('toggling the mode keeps the fields and the error text', async () => {
    answerHost({ login: () => Promise.reject('E-posta veya şifre hatalı') });
    const container = await render(<AuthScreen onLogin={() => {}} />);
    await typeInto(email(container), 'a@b.c');
    await typeInto(password(container), 'secret');
    await submit(container.querySelector('form'));
    await settle();
    expect(alertBox(container)?.textContent).toBe('E-posta veya şifre hatalı');
    await click(byText(container, 'Hesabın yok mu? Kayıt ol', 'button'));
    expect(byText(container, 'Kayıt Ol', 'button')).not.toBeNull();
    expect(email(container).value).toBe('a@b.c');
    expect(password(container).value).toBe('secret');
    expect(alertBox(container)?.textContent).toBe('E-posta veya şifre hatalı');
    await click(byText(container, 'Zaten hesabın var mı? Giriş yap', 'button'));
    expect(byText(container, 'Giriş Yap', 'button')).not.toBeNull();
    expect(email(container).value).toBe('a@b.c');
  });

  it('registers in register mode, stores the user before calling onLogin, and clears the old error', async () => {
    const user = { id: 'u1', email: 'n@e.w' };
    const register = vi.fn(() => user);
    answerHost({ login: () => Promise.reject('E-posta veya şifre hatalı'), register });
    const onLogin = vi.fn(() => expect(useAppStore.getState().auth).toEqual({ user, loading: false }));
    const container = await render(<AuthScreen onLogin={onLogin} />);
    await typeInto(email(container), 'n@e.w');
    await typeInto(password(container), 'pw');
    await submit(container.querySelector('form'));
    await settle();
    await click(byText(container, 'Hesabın yok mu? Kayıt ol', 'button'));
    await submit(container.querySelector('form'));
    await settle();
    expect(register).toHaveBeenCalledWith({ email: 'n@e.w', password: 'pw' });
    expect(onLogin).toHaveBeenCalledWith(user);
    expect(alertBox(container)).toBeNull();
  });

  it("shows the host's Turkish text also in English", async () => {
    useAppStore.setState({ lang: 'en' });
    answerHost({ register: () => Promise.reject('Bu e-posta adresi zaten kayıtlı') });
    const container = await render(<AuthScreen onLogin={() => {}} />);
    await click(byText(container, "Don't have an account? Sign up", 'button'));
    await typeInto(email(container), 'a@b.c');
    await typeInto(password(container), 'pw');
    await submit(container.querySelector('form'));
    await settle();
    expect(alertBox(container)?.textContent).toBe('Bu e-posta adresi zaten kayıtlı');
  });
});

describe('authErrorText', () => {
  it.each([
    ['the reason when it is text', 'E-posta veya şifre hatalı', 'en', 'E-posta veya şifre hatalı'],
    ['else the failure message', new TypeError('Load failed'), 'tr', 'Load failed'],
    ['a message on a plain object', { message: 'odd' }, 'tr', 'odd'],
    ['else the generic text in Turkish', undefined, 'tr', 'Bir hata oluştu'],
    ['else the generic text in English', { code: 5 }, 'en', 'An error occurred'],
    ['a message that is no text', { message: 42 }, 'en', 'An error occurred'],
    ['an empty reason', '', 'en', 'An error occurred'],
  ] as const)('%s', (_case, reason, lang, text) => {
    expect(authErrorText(reason, lang)).toBe(text);
  });
});
