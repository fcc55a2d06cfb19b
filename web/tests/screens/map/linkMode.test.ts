import { describe, expect, it } from 'vitest';
import {
  LINK_MODE_OFF,
  isCandidate,
  linkModeReducer,
  pairToConnect,
  type LinkModeEvent,
  type LinkModeState,
} from '../../../src/screens/map/core/linkMode';

const on = (fields: Partial<LinkModeState> = {}): LinkModeState => ({ on: true, source: null, target: null, pickerOpen: false, ...fields });
const press = (id: string): LinkModeEvent => ({ type: 'press', id });
const TOGGLE: LinkModeEvent = { type: 'toggle' };
const CANCEL: LinkModeEvent = { type: 'cancel' };
const CONNECT: LinkModeEvent = { type: 'connect' };
const RESET: LinkModeEvent = { type: 'reset' };
const DISMISS_ALL_SHOWN: LinkModeEvent = { type: 'dismiss', shown: () => true };
const DISMISS_NONE_SHOWN: LinkModeEvent = { type: 'dismiss', shown: () => false };

const CHOOSING = on();
const SOURCE_CHOSEN = on({ source: 'a' });
const PICKER = on({ source: 'a', target: 'b', pickerOpen: true });
const PICKER_NO_SOURCE = on({ target: 'b', pickerOpen: true });

describe('link mode', () => {
  it.each<[string, LinkModeState, LinkModeEvent, LinkModeState]>([
    ['Off, toggle', LINK_MODE_OFF, TOGGLE, CHOOSING],
    ['Choosing source, toggle', CHOOSING, TOGGLE, LINK_MODE_OFF],
    ['Source chosen, toggle', SOURCE_CHOSEN, TOGGLE, LINK_MODE_OFF],
    ['Picker open, toggle', PICKER, TOGGLE, LINK_MODE_OFF],
    ['Picker open without source, toggle', PICKER_NO_SOURCE, TOGGLE, LINK_MODE_OFF],
    ['Choosing source, press', CHOOSING, press('a'), SOURCE_CHOSEN],
    ['Source chosen, press on the source', SOURCE_CHOSEN, press('a'), CHOOSING],
    ['Source chosen, press on another node', SOURCE_CHOSEN, press('b'), PICKER],
    ['Picker open, press on another node', PICKER, press('c'), on({ source: 'a', target: 'c', pickerOpen: true })],
    ['Picker open, press on the source', PICKER, press('a'), PICKER_NO_SOURCE],
    ['Picker open without source, press', PICKER_NO_SOURCE, press('c'), on({ source: 'c', target: 'b', pickerOpen: true })],
    ['Picker open, Connect', PICKER, CONNECT, LINK_MODE_OFF],
    ['Picker open without source, Connect', PICKER_NO_SOURCE, CONNECT, PICKER_NO_SOURCE],
    ['Picker open, Cancel', PICKER, CANCEL, LINK_MODE_OFF],
    ['Picker open without source, Cancel', PICKER_NO_SOURCE, CANCEL, LINK_MODE_OFF],
    ['Off, press', LINK_MODE_OFF, press('a'), LINK_MODE_OFF],
    // Another universe: whatever was chosen is dropped and link mode ends.
    ['Choosing source, universe changed', CHOOSING, RESET, LINK_MODE_OFF],
    ['Source chosen, universe changed', SOURCE_CHOSEN, RESET, LINK_MODE_OFF],
    ['Picker open, universe changed', PICKER, RESET, LINK_MODE_OFF],
    ['Picker open without source, universe changed', PICKER_NO_SOURCE, RESET, LINK_MODE_OFF],
    ['Off, universe changed', LINK_MODE_OFF, RESET, LINK_MODE_OFF],
    // A modal opened or the records changed under the map: the picker closes as Cancel closes it.
    ['Picker open, dismissed', PICKER, DISMISS_ALL_SHOWN, LINK_MODE_OFF],
    ['Picker open without source, dismissed', PICKER_NO_SOURCE, DISMISS_ALL_SHOWN, LINK_MODE_OFF],
    ['Source chosen, dismissed, source still shown', SOURCE_CHOSEN, DISMISS_ALL_SHOWN, SOURCE_CHOSEN],
    ['Source chosen, dismissed, source gone', SOURCE_CHOSEN, DISMISS_NONE_SHOWN, CHOOSING],
    ['Choosing source, dismissed', CHOOSING, DISMISS_NONE_SHOWN, CHOOSING],
    ['Off, dismissed', LINK_MODE_OFF, DISMISS_NONE_SHOWN, LINK_MODE_OFF],
  ])('%s', (_case, from, event, to) => {
    expect(linkModeReducer(from, event)).toEqual(to);
  });

  it('connects the chosen pair only, and never a record to itself', () => {
    expect(pairToConnect(PICKER)).toEqual({ sourceId: 'a', targetId: 'b' });
    expect(pairToConnect(PICKER_NO_SOURCE)).toBeNull();
    // The target chosen again as the source while the picker is open.
    const self = linkModeReducer(PICKER_NO_SOURCE, press('b'));
    expect(self).toEqual(on({ source: 'b', target: 'b', pickerOpen: true }));
    expect(pairToConnect(self)).toBeNull();
    expect(linkModeReducer(self, CONNECT)).toBe(self);
  });

  it('marks every node but the source as a candidate while on', () => {
    expect([isCandidate(LINK_MODE_OFF, 'a'), isCandidate(CHOOSING, 'a'), isCandidate(SOURCE_CHOSEN, 'a'), isCandidate(SOURCE_CHOSEN, 'b')]).toEqual([
      false,
      true,
      false,
      true,
    ]);
  });
});
