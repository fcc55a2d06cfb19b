/** Room kept between the context menu and the window's edges. */
export const MENU_MARGIN = 8;
/** Wider than this, a row's name is cut rather than widening the menu. */
export const MENU_MAX_WIDTH = 320;

export interface Size {
  width: number;
  height: number;
}

/** The largest the menu may be drawn in a window of this size: the window less a margin on every side. */
export function menuBounds(window: Size): { maxWidth: number; maxHeight: number } {
  return {
    maxWidth: Math.max(0, Math.min(MENU_MAX_WIDTH, window.width - 2 * MENU_MARGIN)),
    maxHeight: Math.max(0, window.height - 2 * MENU_MARGIN),
  };
}

// Along one axis: after the pointer when the menu fits there, else before it
// (as desktop menus open upwards or leftwards at an edge), else as far as the
// window allows, never past its start.
function placeAlong(pointer: number, length: number, windowLength: number): number {
  const end = windowLength - MENU_MARGIN;
  const after = Math.max(MENU_MARGIN, pointer);
  if (after + length <= end) return after;
  const before = Math.min(pointer, end) - length;
  if (before >= MENU_MARGIN) return before;
  return Math.max(MENU_MARGIN, end - length);
}

/** Where a menu of `size`, opened at the pointer, is drawn so that it lies inside the window. */
export function placeMenu(pointer: { x: number; y: number }, size: Size, window: Size): { left: number; top: number } {
  return { left: placeAlong(pointer.x, size.width, window.width), top: placeAlong(pointer.y, size.height, window.height) };
}
