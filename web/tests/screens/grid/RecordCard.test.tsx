// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { RecordCard } from '../../../src/screens/grid/RecordCard';
import { cleanup, render } from '../dom';

afterEach(cleanup);

const record = (name: string): Entity => ({
  id: 'a1',
  universeId: 'u',
  type: 'character',
  name,
  data: {},
  body: '',
  tags: ['T'.repeat(300)],
  imagePaths: [],
  createdAt: '',
  updatedAt: '',
});

const press = (element: Element, key: string) =>
  act(async () => void element.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));

describe('record card', () => {
  it.each(['Enter', ' '])('takes the focus and opens its record with %j, as a click does', async (key) => {
    const entity = record('Ayla');
    const container = await render(<RecordCard entity={entity} />);
    const card = container.querySelector<HTMLElement>('[role=button]')!;
    expect(card.tabIndex).toBe(0);
    await press(card, 'a');
    expect(useAppStore.getState().selectedEntity).toBeNull();
    await press(card, key);
    expect(useAppStore.getState().selectedEntity).toBe(entity);
  });

  it('takes the focus from its click, not from the press', async () => {
    const container = await render(<RecordCard entity={record('Ayla')} />);
    const card = container.querySelector<HTMLElement>('[role=button]')!;
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    await act(async () => void card.querySelector('h3')!.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    await act(async () => card.querySelector('h3')!.click());
    expect(document.activeElement).toBe(card);
  });

  it('cuts a long name after three lines, the alias line after two and a long tag at the card\'s edge', async () => {
    const container = await render(<RecordCard entity={{ ...record('Ş'.repeat(10_000)), data: { aliases: ['A'.repeat(2_000)] } }} />);
    const [name, alias] = [container.querySelector('h3')!, container.querySelector('h3 + div')!];
    expect(name.className).toContain('line-clamp-3');
    expect(alias.className).toContain('line-clamp-2');
    expect(container.querySelector('span.truncate')!.className).toContain('max-w-full');
    // The text itself stays whole; only its drawing is cut.
    expect(name.textContent).toHaveLength(10_000);
  });
});
