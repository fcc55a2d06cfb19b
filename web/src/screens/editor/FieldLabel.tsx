import type { ReactNode } from 'react';

/** The small caption above a field of the form. */
export function FieldLabel({ children, htmlFor, id }: { children: ReactNode; htmlFor?: string; id?: string }) {
  return (
    <label htmlFor={htmlFor} id={id} className="mb-1.5 block font-mono text-[10.5px] uppercase tracking-[0.08em] text-[var(--ink-soft)]">
      {children}
    </label>
  );
}

// A field's text box: its border, side padding and text size.
const FIELD_TEXT_BOX = 'border px-3 text-[14px]';

export const FIELD_CLASS = `w-full rounded-[3px] ${FIELD_TEXT_BOX} border-[var(--hairline)] bg-[var(--paper)] py-2 text-[var(--ink)] outline-none focus:border-[var(--thread)]`;

/**
 * A text field with a placeholder. An unseen copy of the placeholder, in the
 * field's text box, comes first in the box around it, so that box is never
 * narrower than the whole placeholder (nor than 140px): it is never cut.
 */
export function WholePlaceholderField({ placeholder, value, onChange }: { placeholder: string; value: string; onChange: (value: string) => void }) {
  return (
    <>
      <span aria-hidden="true" className={`invisible block h-0 min-w-[140px] overflow-hidden whitespace-pre border-y-0 ${FIELD_TEXT_BOX}`}>
        {placeholder}
      </span>
      <input type="text" value={value} onChange={(event) => onChange(event.target.value)} placeholder={placeholder} className={FIELD_CLASS} />
    </>
  );
}
