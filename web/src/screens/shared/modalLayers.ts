/**
 * The modal layers open over the workspace, the newest last. Only the newest
 * one takes keys; while any is open, nothing behind it may act on a key.
 */
export class ModalLayers<T> {
  private readonly open: T[] = [];

  add(layer: T): void {
    this.open.push(layer);
  }

  remove(layer: T): void {
    const at = this.open.lastIndexOf(layer);
    if (at >= 0) this.open.splice(at, 1);
  }

  top(): T | null {
    return this.open.length > 0 ? this.open[this.open.length - 1] : null;
  }

  any(): boolean {
    return this.open.length > 0;
  }
}

/**
 * Where Tab (or Shift+Tab when `backwards`) moves the focus among `count`
 * controls of a layer: the next one, round from the last to the first and
 * back. A focus outside the layer (`current` -1) enters it at its first
 * control, or at its last going backwards. Null when there is no control.
 */
export function nextFocusIndex(count: number, current: number, backwards: boolean): number | null {
  if (count <= 0) return null;
  if (current < 0 || current >= count) return backwards ? count - 1 : 0;
  return backwards ? (current - 1 + count) % count : (current + 1) % count;
}

/**
 * Tab or Shift+Tab without other modifiers. This web view reports Shift+Tab
 * with the key value "Unidentified" (the toolkit's left-tab key), so the key's
 * place decides too.
 */
export function isFocusStepKey(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'metaKey'>): boolean {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');
}
