import { describe, expect, it } from 'vitest';
import { isFocusStepKey, ModalLayers, nextFocusIndex } from '../../../src/screens/shared/modalLayers';

describe('Tab inside a modal layer', () => {
  it.each<[string, number, number, boolean, number | null]>([
    ['Tab moves to the next control', 4, 1, false, 2],
    ['Tab on the last control goes round to the first', 4, 3, false, 0],
    ['Shift+Tab moves to the previous control', 4, 2, true, 1],
    ['Shift+Tab on the first control goes round to the last', 4, 0, true, 3],
    ['a focus outside the layer enters at its first control', 4, -1, false, 0],
    ['a focus outside the layer enters at its last control going back', 4, -1, true, 3],
    ['one control keeps the focus', 1, 0, false, 0],
    ['no control: nowhere to go', 0, -1, false, null],
  ])('%s', (_, count, current, backwards, expected) => {
    expect(nextFocusIndex(count, current, backwards)).toBe(expected);
  });
});

describe('open modal layers', () => {
  it('the newest open layer is on top; closing it uncovers the one below', () => {
    const layers = new ModalLayers<string>();
    expect([layers.any(), layers.top()]).toEqual([false, null]);
    layers.add('editor');
    layers.add('dialog');
    expect(layers.top()).toBe('dialog');
    layers.remove('dialog');
    expect([layers.any(), layers.top()]).toEqual([true, 'editor']);
    layers.remove('unknown');
    layers.remove('editor');
    expect(layers.any()).toBe(false);
  });
});

describe('the keys that step the focus', () => {
  const key = (key: string, code: string, modifiers: Partial<Record<'ctrlKey' | 'altKey' | 'metaKey', boolean>> = {}) => ({
    key,
    code,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...modifiers,
  });
  it.each<[string, ReturnType<typeof key>, boolean]>([
    ['Tab', key('Tab', 'Tab'), true],
    ['Shift+Tab as this web view reports it', key('Unidentified', 'Tab'), true],
    ['Ctrl+Tab', key('Tab', 'Tab', { ctrlKey: true }), false],
    ['Alt+Tab', key('Tab', 'Tab', { altKey: true }), false],
    ['another unidentified key', key('Unidentified', 'KeyQ'), false],
    ['a letter', key('t', 'KeyT'), false],
  ])('%s', (_, event, expected) => {
    expect(isFocusStepKey(event)).toBe(expected);
  });
});
