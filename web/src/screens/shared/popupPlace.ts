// Where a pop-up drawn in the window's coordinates goes so that it fits the
// window: the context menu at the pointer, a drop-down's list at its control.
// One rule per axis, the same for every pop-up.

/** Room kept free between a pop-up and the window's edges. */
export const WINDOW_MARGIN = 8;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface AxisRule {
  /** Space between the anchor and the pop-up. */
  gap: number;
  /** It may open before the anchor (above, to the left) when it does not fit after it. */
  flip: boolean;
  /**
   * Fitting on neither side: 'slide' keeps its length and moves it back
   * inside the window; 'shrink' opens on the side with more room (after it
   * when it may not flip) and is cut to that room, to scroll.
   */
  tight: 'slide' | 'shrink';
  /** Never longer than this, however much room there is. */
  maxLength?: number;
}

export interface AxisPlace {
  start: number;
  /** The longest it may be drawn there. */
  room: number;
}

/** The longest a pop-up may be along an axis of the window: the window less a margin at each end, and its cap. */
export function windowRoom(windowLength: number, maxLength = Infinity): number {
  return Math.max(0, Math.min(maxLength, windowLength - 2 * WINDOW_MARGIN));
}

/**
 * Along one axis: after the anchor (`end` plus the gap) when the pop-up fits
 * there, else before it (`start` less the gap) when it may flip and fits
 * there, else as the rule's `tight` says. Never before the window's margin.
 */
export function placeAlong(anchor: { start: number; end: number }, length: number, windowLength: number, rule: AxisRule): AxisPlace {
  const low = WINDOW_MARGIN;
  const high = windowLength - WINDOW_MARGIN;
  const room = windowRoom(windowLength, rule.maxLength);
  const wanted = Math.min(length, room);
  const after = Math.max(low, anchor.end + rule.gap);
  const beforeEnd = Math.min(high, anchor.start - rule.gap);
  const shrinking = rule.tight === 'shrink';
  const roomAfter = Math.max(0, Math.min(room, high - after));
  const roomBefore = Math.max(0, Math.min(room, beforeEnd - low));
  if (after + wanted <= high) return { start: after, room: shrinking ? roomAfter : room };
  if (rule.flip && beforeEnd - wanted >= low) return { start: beforeEnd - wanted, room: shrinking ? roomBefore : room };
  if (!shrinking) return { start: Math.max(low, high - wanted), room };
  if (!rule.flip || roomAfter >= roomBefore) return { start: after, room: roomAfter };
  return { start: beforeEnd - Math.min(wanted, roomBefore), room: roomBefore };
}

export interface PopupPlace {
  left: number;
  top: number;
  maxWidth: number;
  maxHeight: number;
}

/** Where a pop-up of `size` opening from `anchor` (a box in the window) is drawn, axis by axis. */
export function placePopup(anchor: Box, size: Size, window: Size, rules: { x: AxisRule; y: AxisRule }): PopupPlace {
  const x = placeAlong({ start: anchor.left, end: anchor.right }, size.width, window.width, rules.x);
  const y = placeAlong({ start: anchor.top, end: anchor.bottom }, size.height, window.height, rules.y);
  return { left: x.start, top: y.start, maxWidth: x.room, maxHeight: y.room };
}

/** Wider than this, the context menu's rows cut their names rather than widen it. */
export const MENU_MAX_WIDTH = 320;
const MENU_AXIS: AxisRule = { gap: 0, flip: true, tight: 'slide' };
const MENU_RULES = { x: { ...MENU_AXIS, maxLength: MENU_MAX_WIDTH }, y: MENU_AXIS };

/**
 * A menu opened at the pointer: after the pointer where it fits, else before
 * it (as desktop menus open upwards or leftwards at an edge), else as far as
 * the window allows. Its largest size does not depend on where it lies.
 */
export function placeAtPointer(pointer: { x: number; y: number }, size: Size, window: Size): PopupPlace {
  return placePopup({ left: pointer.x, top: pointer.y, right: pointer.x, bottom: pointer.y }, size, window, MENU_RULES);
}

export function menuBounds(window: Size): { maxWidth: number; maxHeight: number } {
  return { maxWidth: windowRoom(window.width, MENU_MAX_WIDTH), maxHeight: windowRoom(window.height) };
}

/** A list longer than this scrolls, however much room the window has. */
export const LIST_MAX_HEIGHT = 280;
const LIST_RULES = {
  // From the control's left edge, moved left rather than past the window's right edge.
  x: { gap: 0, flip: false, tight: 'slide' },
  y: { gap: 4, flip: true, tight: 'shrink', maxLength: LIST_MAX_HEIGHT },
} satisfies { x: AxisRule; y: AxisRule };

/**
 * A drop-down's open list: below its control, or above it when it does not
 * fit below and there is more room above, cut to the room it has; at least
 * as wide as the control and never wider than the window allows.
 */
export function placeBelow(control: Box, list: Size, window: Size): PopupPlace & { minWidth: number } {
  const minWidth = Math.min(control.right - control.left, windowRoom(window.width));
  const size = { width: Math.max(list.width, minWidth), height: list.height };
  const anchor = { ...control, right: control.left };
  return { ...placePopup(anchor, size, window, LIST_RULES), minWidth };
}
