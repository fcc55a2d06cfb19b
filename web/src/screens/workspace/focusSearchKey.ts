/** Ctrl+K or Cmd+K with the key value exactly "k" (so not with Shift, which gives "K"). */
export function isFocusSearchKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return event.key === 'k' && (event.ctrlKey || event.metaKey);
}
