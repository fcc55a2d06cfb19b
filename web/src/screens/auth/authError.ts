import type { Lang } from '../../store';
import { translateKey } from '../../texts';

/**
 * What the sign-in card shows for a refused login or registration: the host's
 * own text (Turkish in every language), else the failure's message, else the
 * generic text of the page's language.
 */
export function authErrorText(reason: unknown, lang: Lang): string {
  if (typeof reason === 'string' && reason !== '') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return translateKey('auth.error', lang);
}
