// A modal opening over the page: a dialog of the page, a message box or a
// file chooser of the web view. The page's pop-ups close then: what they were
// opened for is out of reach while the modal is open, and may have changed
// when it closes.

const listeners = new Set<() => void>();

/** Calls `listener` whenever a modal opens; answers the function that stops it. */
export function whenModalOpens(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Tells every open pop-up that a modal opens. */
export function modalOpens(): void {
  for (const listener of [...listeners]) listener();
}

/** The page's message box (a native dialog of the host). */
export function showMessage(text: string): void {
  modalOpens();
  window.alert(text);
}

/** Opens the web view's file chooser of a (hidden) file field. */
export function openFileChooser(field: HTMLInputElement | null): void {
  if (!field) return;
  modalOpens();
  field.click();
}
