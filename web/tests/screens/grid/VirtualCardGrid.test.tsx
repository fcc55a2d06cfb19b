// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { RecordGrid } from '../../../src/screens/grid/RecordGrid';
import { cleanup, click, render } from '../dom';

// jsdom lays nothing out, so these tests lay the grid out themselves, the way
// the web view does: the list's rows one below the other from its top padding,
// 20 px apart, each as tall as its tallest card. A card is 150 px tall, or 290
// px when its name says "tall"; the view is 1000 px wide and 700 px high.
const VIEW_WIDTH = 1000;
const VIEW_HEIGHT = 700;
const cardHeight = (card: Element) => (card.querySelector('h3')!.textContent!.includes('tall') ? 290 : 150);

interface Box {
  top: number;
  height: number;
}

let scrollTop = 0;
const resizeCallbacks: ResizeObserverCallback[] = [];

const mainOf = () => document.querySelector('main')!;
const listOf = () => mainOf().firstElementChild as HTMLElement;

// The grid's whole height: the bottom of the speck at its end.
function gridHeight(): number {
  return parseFloat((listOf().querySelector('[data-testid=grid-end]') as HTMLElement).style.top) + 1;
}

function maxScroll(): number {
  return Math.max(0, gridHeight() - VIEW_HEIGHT);
}

// Positions in the view's coordinates (the view's top is 0).
function boxOf(element: Element): Box | null {
  if (element.tagName === 'MAIN') return { top: 0, height: VIEW_HEIGHT };
  const list = listOf();
  const listTop = -scrollTop;
  if (element === list) return { top: listTop, height: gridHeight() };
  let y = listTop + parseFloat(list.style.paddingTop || '0');
  for (const row of [...list.children].filter((child) => child.hasAttribute('data-row'))) {
    const height = Math.max(...[...row.children].map(cardHeight));
    if (element === row) return { top: y, height };
    for (const cell of row.children) {
      const card = cell.lastElementChild!;
      if (element === cell || element === card) return { top: y, height };
      if (element === card.lastElementChild) return { top: y, height: cardHeight(cell) };
    }
    y += height + 20;
  }
  return null;
}

async function scrollTo(top: number) {
  scrollTop = Math.max(0, Math.min(top, maxScroll()));
  await act(async () => mainOf().dispatchEvent(new Event('scroll')));
}

/** The cards in the page, by name, with their tops in the view. */
function drawn(): { name: string; top: number }[] {
  return [...mainOf().querySelectorAll('article')].map((card) => ({ name: card.querySelector('h3')!.textContent!, top: boxOf(card)!.top }));
}

function firstVisible() {
  return drawn().find((card) => card.top + 150 > 0)!;
}

function entity(id: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name: id, data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '', ...fields };
}

beforeEach(() => {
  scrollTop = 0;
  resizeCallbacks.length = 0;
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: ResizeObserverCallback) {
        resizeCallbacks.push(callback);
      }
      observe() {}
      disconnect() {}
    },
  );
  layOut(VIEW_WIDTH);
  const isMain = (element: Element) => element.tagName === 'MAIN';
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return isMain(this) ? VIEW_HEIGHT : 0;
  });
  vi.spyOn(Element.prototype, 'scrollHeight', 'get').mockImplementation(function (this: Element) {
    return isMain(this) ? gridHeight() : 0;
  });
  vi.spyOn(Element.prototype, 'scrollTop', 'get').mockImplementation(() => scrollTop);
  vi.spyOn(Element.prototype, 'scrollTop', 'set').mockImplementation((value: number) => {
    scrollTop = Math.max(0, Math.min(value, maxScroll()));
  });
});

function layOut(width: number) {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const box = boxOf(this) ?? { top: 0, height: 0 };
    const wide = this.tagName === 'MAIN' || this === listOf() ? width : 0;
    return { x: 0, y: box.top, top: box.top, bottom: box.top + box.height, left: 0, right: wide, width: wide, height: box.height, toJSON: () => ({}) } as DOMRect;
  });
}

afterEach(cleanup);

async function renderGrid() {
  await render(
    <main>
      <RecordGrid type="character" />
    </main>,
  );
}

describe('the virtual card grid', () => {
  it('draws only the rows near the view, in order, and the last card after scrolling to the end', async () => {
    useAppStore.setState({
      entities: [
        ...Array.from({ length: 2000 }, (_, i) => entity(`r${i}`)),
        entity('f', { type: 'faction' }),
        entity('r5'), // the same id again: its own card, its own key
      ],
    });
    await renderGrid();
    const atTop = drawn();
    // Three columns of 150 px rows 170 apart: the view and 700 px below it.
    expect(atTop.length).toBeLessThan(40);
    expect(atTop.slice(0, 7).map((card) => card.name)).toEqual(['r0', 'r1', 'r2', 'r3', 'r4', 'r5', 'r6']);

    await scrollTo(50_000);
    const middle = drawn();
    expect(middle.length).toBeLessThan(60);
    // A run of cards in their order that covers the whole view.
    const first = Number(middle[0]!.name.slice(1));
    expect(middle.map((card) => card.name)).toEqual(middle.map((_, i) => `r${first + i}`));
    expect(middle[0]!.top).toBeLessThanOrEqual(0);
    expect(middle.at(-1)!.top + 150).toBeGreaterThanOrEqual(VIEW_HEIGHT);

    await scrollTo(Number.MAX_SAFE_INTEGER);
    const atEnd = drawn();
    expect(atEnd.at(-1)!.name).toBe('r5');
    expect(atEnd.at(-2)!.name).toBe('r1999');
    await click(mainOf().querySelectorAll('article')[atEnd.length - 1]!);
    expect(useAppStore.getState().selectedEntity).toBe(useAppStore.getState().entities[2001]);
  });

  it('keeps the view still while rows above it turn out taller than assumed', async () => {
    useAppStore.setState({ entities: Array.from({ length: 900 }, (_, i) => entity(`r${i}`, { name: i % 7 === 0 ? `tall ${i}` : `r${i}` })) });
    await renderGrid();
    await scrollTo(30_000);
    // Each step scrolls up by 120 px; what was at the top moves down by exactly that.
    for (let step = 0; step < 40; step += 1) {
      const before = firstVisible();
      await scrollTo(scrollTop - 120);
      const after = drawn().find((card) => card.name === before.name)!;
      expect(after.top - before.top).toBeCloseTo(120, 3);
    }
    expect(scrollTop).toBeGreaterThan(0);
  });

  it('draws what a new search matches', async () => {
    useAppStore.setState({ entities: Array.from({ length: 600 }, (_, i) => entity(`r${i}`, { name: i % 2 ? `odd ${i}` : `even ${i}` })) });
    await renderGrid();
    await act(async () => useAppStore.getState().setSearchQuery('odd'));
    expect(drawn().slice(0, 3).map((card) => card.name)).toEqual(['odd 1', 'odd 3', 'odd 5']);
    expect(drawn().every((card) => card.name.startsWith('odd'))).toBe(true);
  });

  it('takes another number of columns when the view is resized', async () => {
    useAppStore.setState({ entities: Array.from({ length: 30 }, (_, i) => entity(`r${i}`)) });
    await renderGrid();
    expect((listOf().firstElementChild as HTMLElement).style.gridTemplateColumns).toBe('repeat(3, minmax(240px, 1fr))');
    layOut(1400);
    await act(async () => resizeCallbacks.forEach((callback) => callback([], {} as ResizeObserver)));
    expect((listOf().firstElementChild as HTMLElement).style.gridTemplateColumns).toBe('repeat(5, minmax(240px, 1fr))');
  });
});
