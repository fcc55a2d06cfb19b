/**
 * What a refused host call says, as text: the host's own refusal text, or the
 * message of what stopped the call (a module that did not load, a lost host).
 */
export function refusalText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** The host's refusal of a record or universe that belongs to another account. */
export const NOT_YOURS = 'Bu kayıt için yetkiniz yok';
