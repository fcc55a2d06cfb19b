import type { ReactNode } from 'react';

/** The small caption above a field of the form. */
export function FieldLabel({ children, htmlFor }: { children: ReactNode; htmlFor?: string }) {
  return (
    <label htmlFor={htmlFor} className="mb-1.5 block font-mono text-[10.5px] uppercase tracking-[0.08em] text-[var(--ink-soft)]">
      {children}
    </label>
  );
}

export const FIELD_CLASS =
  'w-full rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[14px] text-[var(--ink)] outline-none focus:border-[var(--thread)]';
