/**
 * Link mode: choosing a source and a target on the map, then the relation
 * picker. The picker's type and label are kept apart (they outlive a link).
 */
export interface LinkModeState {
  on: boolean;
  source: string | null;
  target: string | null;
  pickerOpen: boolean;
}

export type LinkModeEvent =
  | { type: 'toggle' }
  /** A press with any button on the node of this record while link mode is on. */
  | { type: 'press'; id: string }
  | { type: 'cancel' }
  | { type: 'connect' }
  /** The records shown were replaced (another universe): nothing chosen among them holds. */
  | { type: 'reset' }
  /**
   * A modal opened, or the records or links changed under the map: the
   * picker closes as Cancel closes it; a source no longer shown is dropped.
   */
  | { type: 'dismiss'; shown: (id: string) => boolean };

export const LINK_MODE_OFF: LinkModeState = { on: false, source: null, target: null, pickerOpen: false };
const CHOOSING_SOURCE: LinkModeState = { ...LINK_MODE_OFF, on: true };

/**
 * The pair Connect would link, or null when it does nothing: no source, no
 * target, or both the same record (the source can be chosen again from the
 * target's node while the picker is open).
 */
export function pairToConnect(state: LinkModeState): { sourceId: string; targetId: string } | null {
  if (!state.pickerOpen || state.source === null || state.target === null) return null;
  if (state.source === state.target) return null;
  return { sourceId: state.source, targetId: state.target };
}

export function linkModeReducer(state: LinkModeState, event: LinkModeEvent): LinkModeState {
  switch (event.type) {
    case 'toggle':
      return state.on ? LINK_MODE_OFF : CHOOSING_SOURCE;
    case 'cancel':
    case 'reset':
      return LINK_MODE_OFF;
    case 'dismiss':
      if (state.pickerOpen) return LINK_MODE_OFF;
      return state.source !== null && !event.shown(state.source) ? { ...state, source: null } : state;
    case 'connect':
      // Whether or not the pair was new, a Connect that had a pair ends link mode.
      return pairToConnect(state) ? LINK_MODE_OFF : state;
    case 'press':
      if (!state.on) return state;
      if (state.source === null) return { ...state, source: event.id };
      if (state.source === event.id) return { ...state, source: null };
      return { ...state, target: event.id, pickerOpen: true };
  }
}

/** Every visible node other than the source is a candidate while link mode is on. */
export const isCandidate = (state: LinkModeState, id: string): boolean => state.on && state.source !== id;
