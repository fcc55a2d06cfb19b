// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { TopBar } from '../../../src/screens/workspace/TopBar';
import { RecordGrid } from '../../../src/screens/grid/RecordGrid';
import { SyncStatusBar } from '../../../src/screens/workspace/SyncStatusBar';
import { NewUniverseDialog } from '../../../src/screens/sidebar/NewUniverseDialog';
import { byText, cleanup, click, render, typeInto } from '../dom';

afterEach(cleanup);

const store = () => useAppStore.getState();

function entity(id: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name: id, data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '', ...fields };
}

function press(key: string, modifiers: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers });
  document.activeElement!.dispatchEvent(event);
  return event;
}

describe('top bar', () => {
  it('Ctrl+K or Cmd+K focuses the search wherever the focus is; Shift+K does not', async () => {
    const container = await render(<TopBar />);
    const other = document.createElement('input');
    document.body.append(other);
    const search = container.querySelector('input')!;
    for (const [key, modifiers, focused] of [
      ['k', { ctrlKey: true }, true],
      ['k', { metaKey: true }, true],
      ['K', { ctrlKey: true, shiftKey: true }, false],
      ['k', {}, false],
      ['j', { ctrlKey: true }, false],
    ] as const) {
      other.focus();
      let event!: KeyboardEvent;
      await act(async () => {
        event = press(key, modifiers);
      });
      expect([key, modifiers, document.activeElement === search]).toEqual([key, modifiers, focused]);
      expect(event.defaultPrevented).toBe(focused);
    }
    other.remove();
  });

  it('Ctrl+K does nothing while a modal dialog is open, and works again once it has closed', async () => {
    const container = await render(<TopBar />);
    const search = container.querySelector('input')!;
    let close!: () => void;
    function Host() {
      const [open, setOpen] = useState(true);
      close = () => setOpen(false);
      return open ? <NewUniverseDialog onClose={() => setOpen(false)} /> : null;
    }
    const dialog = await render(<Host />);
    const field = dialog.querySelector('input')!;
    expect(document.activeElement).toBe(field);
    let event!: KeyboardEvent;
    await act(async () => {
      event = press('k', { ctrlKey: true });
    });
    expect(document.activeElement).toBe(field);
    expect(event.defaultPrevented).toBe(true);

    await act(async () => close());
    await act(async () => {
      press('k', { ctrlKey: true });
    });
    expect(document.activeElement).toBe(search);
  });

  it('keeps the search text untrimmed and shows the view title', async () => {
    const container = await render(<TopBar />);
    await typeInto(container.querySelector('input'), ' ar ');
    expect(store().searchQuery).toBe(' ar ');
    expect(container.querySelector('h2')!.textContent).toBe('Karakter');
    await act(async () => store().setActiveView('graph'));
    expect(container.querySelector('h2')!.textContent).toBe('İlişki Haritası');
    await act(async () => store().setActiveView('nothing'));
    expect(container.querySelector('h2')!.textContent).toBe('Quorvane');
    expect(store().searchQuery).toBe(' ar ');
  });

  it.each([
    ['event', 'event'],
    ['graph', 'character'],
  ])('the new-item button on view %s asks for a new %s', async (view, type) => {
    useAppStore.setState({ activeView: view });
    const container = await render(<TopBar />);
    await click(byText(container, 'Yeni Öge', 'button'));
    expect(store().selectedEntity).toEqual({
      id: '',
      universeId: '',
      type,
      name: '',
      data: {},
      body: '',
      tags: [],
      imagePaths: [],
      createdAt: '',
      updatedAt: '',
    });
  });
});

describe('record grid and cards', () => {
  it('shows the matching cards of its type in order, with status dot, first alias and tags', async () => {
    useAppStore.setState({
      lang: 'en',
      entities: [
        entity('a', { name: 'Aren', data: { status: 'dead', aliases: ['Shade', 'Ghost'] }, tags: ['north', 'exile'] }),
        entity('f', { type: 'faction', name: 'Arbiters', data: { status: 'alive' } }),
        entity('b', { name: 'Bryn', data: null }),
        entity('c', { name: 'Cael', data: { status: 'zombie' } }),
      ],
    });
    const container = await render(<RecordGrid type="character" />);
    const cards = [...container.querySelectorAll('article')];
    expect(cards.map((c) => c.querySelector('h3')!.textContent)).toEqual(['Aren', 'Bryn', 'Cael']);
    expect(cards[0]!.textContent).toBe('CharacterArenaka "Shade"northexile');
    const dots = cards.map((c) => (c.querySelector('[data-testid=status-dot]') as HTMLElement).style.background);
    expect(dots).toEqual(['var(--ink-soft)', 'var(--brass)', 'var(--brass)']);

    await act(async () => store().setSearchQuery('EXIL'));
    expect([...container.querySelectorAll('article h3')].map((h) => h.textContent)).toEqual(['Aren']);
    await click(container.querySelector('article'));
    expect(store().selectedEntity?.id).toBe('a');
  });

  it('shows no dot for other types, even with a status in their data', async () => {
    useAppStore.setState({ entities: [entity('f', { type: 'faction', data: { status: 'alive' } })] });
    const container = await render(<RecordGrid type="faction" />);
    expect(container.querySelectorAll('article')).toHaveLength(1);
    expect(container.querySelector('[data-testid=status-dot]')).toBeNull();
  });
});

describe('status line', () => {
  it.each([
    ['synced', 0, 'tr', 'Senkronize edildi ✓', 'rgb(76, 107, 63)'],
    ['offline', 2, 'tr', 'Çevrimdışı — 2 değişiklik bekliyor', 'var(--thread)'],
    ['offline', 1, 'en', 'Offline — 1 change(s) pending', 'var(--thread)'],
  ] as const)('%s with %i pending in %s', async (syncStatus, pendingCount, lang, label, colour) => {
    useAppStore.setState({ syncStatus, pendingCount, lang });
    const container = await render(<SyncStatusBar />);
    expect(container.querySelector('[data-testid=sync-status]')!.textContent).toBe(label);
    expect((container.querySelector('footer > span') as HTMLElement).style.background).toBe(colour);
  });
});
