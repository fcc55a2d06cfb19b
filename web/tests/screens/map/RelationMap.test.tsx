// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity, type Link } from '../../../src/store';
import { loadLocalPersist } from '../../../src/host/loadLocalPersist';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { SYNC_QUEUE_KEY } from '../../../src/cloud';
import { RelationMap } from '../../../src/screens/map/RelationMap';
import { NodeContextMenu, type MenuState } from '../../../src/screens/map/NodeContextMenu';
import { NewUniverseDialog } from '../../../src/screens/sidebar/NewUniverseDialog';
import { openFileChooser, showMessage } from '../../../src/screens/shared/modalOpening';
import { NODE_MAX_WIDTH, NODE_MIN_WIDTH, NODE_NAME_LINES } from '../../../src/screens/map/core/layout';
import { byText, chooseInDropDown, cleanup, click, openDropDown, render, settle, typeInto } from '../dom';

vi.mock('../../../src/host/loadLocalPersist', () => ({ loadLocalPersist: vi.fn() }));
vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));

const USER = { id: 'usr', email: 'a@b.c' };

// Every host and backend write, in the order they were made.
let writes: unknown[][];
let persist: Record<string, ReturnType<typeof vi.fn>>;
let cloud: Record<string, ReturnType<typeof vi.fn>>;
/** The journal as it stood when the backend delete was sent; the change leaves it once taken. */
let journalWhenSent: unknown;

function entity(id: string, name: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u', ...fields };
}

const A = entity('a', 'Aren');
const B = entity('b', 'Bastion', { type: 'location' });
const C = entity('c', 'Cyr', { tags: ['kuzey'] });

beforeEach(() => {
  writes = [];
  localStorage.clear();
  persist = {
    setLinks: vi.fn(async (source: string, links: Link[]) => void writes.push(['host.setLinks', source, links])),
    deleteEntity: vi.fn(async (id: string) => void writes.push(['host.deleteEntity', id])),
  };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  cloud = {
    insertCloudLink: vi.fn(async (link: Link) => {
      writes.push(['cloud.insertCloudLink', link]);
      return null;
    }),
    deleteCloudLink: vi.fn(async (s: string, t: string) => void writes.push(['cloud.deleteCloudLink', s, t])),
    deleteEntity: vi.fn(async (id: string) => {
      writes.push(['cloud.deleteEntity', id]);
      journalWhenSent = JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY)!);
    }),
  };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  useAppStore.setState({ auth: { user: USER, loading: false }, activeView: 'graph' });
});

afterEach(async () => {
  await cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const store = () => useAppStore.getState();
const nodeOf = (container: HTMLElement, id: string) =>
  [...container.querySelectorAll<HTMLElement>('[data-id]')].find((node) => node.dataset.id === id)!;
const places = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>('[data-id]')].map((node) => [node.dataset.id, node.style.left, node.style.top]);

async function mouse(target: Element, type: string, init: MouseEventInit = {}) {
  await act(async () => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, ...init })));
}

// Lets the edge redraw of the next animation frame run.
async function nextFrame() {
  await act(async () => new Promise((resolve) => setTimeout(resolve, 40)));
}

async function openMap(entities: Entity[], links: Link[]) {
  useAppStore.setState({ entities, links });
  const container = await render(<RelationMap />);
  await nextFrame();
  return container;
}

async function openMenu(container: HTMLElement, id: string) {
  await mouse(nodeOf(container, id), 'contextmenu', { button: 2, clientX: 40, clientY: 50 });
  return container.querySelector<HTMLElement>('[role=menu]')!;
}

describe('view', () => {
  it('lays the visible records out on the grid and again after a type filter', async () => {
    const five = ['a', 'b', 'c', 'd', 'e'].map((id) => entity(id, id.toUpperCase(), { type: id === 'b' ? 'location' : 'character' }));
    const container = await openMap(five, []);
    expect(places(container)).toEqual([
      ['a', '80px', '60px'],
      ['b', '300px', '60px'],
      ['c', '520px', '60px'],
      ['d', '80px', '220px'],
      ['e', '300px', '220px'],
    ]);
    await click(byText(container, 'Karakter', 'button'));
    expect(places(container)).toEqual([
      ['a', '80px', '60px'],
      ['c', '300px', '60px'],
      ['d', '80px', '220px'],
      ['e', '300px', '220px'],
    ]);
  });

  it('keeps a dropped node across a rename and draws it whole at its new cell when an earlier record goes', async () => {
    const five = ['a', 'b', 'c', 'd', 'e'].map((id) => entity(id, id.toUpperCase()));
    const container = await openMap(five, [{ sourceId: 'b', targetId: 'c' }]);
    // jsdom lays nothing out: boxes sit at 0, so the drop lands at the pointer's travel.
    await mouse(nodeOf(container, 'c'), 'mousedown', { clientX: 10, clientY: 10 });
    await mouse(window.document.body, 'mousemove', { clientX: 160, clientY: 110 });
    await mouse(window.document.body, 'mouseup');
    await mouse(window.document.body, 'mousemove', { clientX: 400, clientY: 400 });
    expect(places(container)[2]).toEqual(['c', '150px', '100px']);
    await nextFrame();
    expect(container.querySelector('[data-testid=edge-layer] path')!.getAttribute('d')).toBe('M 300 60 Q 225 106 150 100');

    await act(async () => store().updateEntity('a', { name: 'Renamed' }));
    await nextFrame();
    expect(places(container)[2]).toEqual(['c', '150px', '100px']);
    // Four records lie in two columns: C moves from (520, 60) to (300, 60), top included.
    await act(async () => store().removeEntity('a'));
    expect(places(container)[1]).toEqual(['c', '300px', '60px']);
  });

  it('consumes every wheel event and zooms one step per event; the buttons step and reset', async () => {
    const container = await openMap([A], []);
    const canvas = container.querySelector('[data-testid=map-canvas]')!;
    const percent = () => container.querySelector('[title="Yakınlaştırmayı sıfırla"]')!.textContent;
    const wheel = async (deltaY: number) => {
      const event = new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true });
      await act(async () => void canvas.dispatchEvent(event));
      return event.defaultPrevented;
    };
    expect(await wheel(-500)).toBe(true);
    expect(percent()).toBe('115%');
    expect(await wheel(0)).toBe(true);
    expect(percent()).toBe('100%');
    for (let i = 0; i < 20; i += 1) await click(container.querySelector('[title=Yakınlaş]'));
    expect(percent()).toBe('300%');
    await click(container.querySelector('[title="Yakınlaştırmayı sıfırla"]'));
    expect(percent()).toBe('100%');
    expect(container.querySelector<HTMLElement>('[data-testid=map-layer]')!.style.transform).toBe('translate(0px, 0px) scale(1)');
  });

  it('shows the tag chooser only while some record has a tag, and counts the visible links', async () => {
    const links: Link[] = [
      { sourceId: 'a', targetId: 'b' },
      { sourceId: 'a', targetId: 'c' },
      { sourceId: 'c', targetId: 'elsewhere' },
    ];
    const container = await openMap([A, B], links);
    expect(container.querySelector('[role=combobox]')).toBeNull();
    expect(container.querySelector('[data-testid=link-count]')!.textContent).toBe('1 bağlantı');
    await act(async () => store().setEntities([A, B, C]));
    expect(await openDropDown(container.querySelector('[role=combobox]'))).toEqual(['Tüm etiketler', 'kuzey']);
    expect(container.querySelector('[data-testid=link-count]')!.textContent).toBe('2 bağlantı');
  });

  it('drops a tag filter once no record holds its tag, so no node stays hidden out of reach', async () => {
    const container = await openMap([A, B, C], []);
    await chooseInDropDown(container.querySelector('[role=combobox]'), 'kuzey');
    expect([...container.querySelectorAll<HTMLElement>('[data-id]')].map((node) => node.dataset.id)).toEqual(['c']);
    // Another universe, without tags: the chooser is gone and every record shows.
    await act(async () => store().setEntities([A, B]));
    await nextFrame();
    expect(container.querySelector('[role=combobox]')).toBeNull();
    expect([...container.querySelectorAll<HTMLElement>('[data-id]')].map((node) => node.dataset.id)).toEqual(['a', 'b']);
    // Back again: the filter does not come back with the tag.
    await act(async () => store().setEntities([A, B, C]));
    await nextFrame();
    expect(container.querySelector('[role=combobox]')!.textContent).toContain('Tüm etiketler');
    expect(container.querySelectorAll('[data-id]')).toHaveLength(3);
  });

  it('draws a label with markup as text on the caption, and finds nodes whose ids hold quotes', async () => {
    const odd = entity('a"]', 'Tırnak');
    const container = await openMap([odd, B], [{ sourceId: 'a"]', targetId: 'b', relationshipType: 'ally', relationshipLabel: '<i>eski</i> dost' }]);
    const path = container.querySelector('[data-testid=edge-layer] path')!;
    expect(path.getAttribute('data-source')).toBe('a"]');
    expect(path.getAttribute('stroke')).toBe('#4a8c6f');
    const caption = container.querySelector('[data-testid=caption-layer] text')!;
    expect(caption.textContent).toBe('Müttefik: <i>eski</i> dost');
    expect(caption.children).toHaveLength(0);
  });
});

describe('in English', () => {
  it('labels the toolbar, legend, zoom controls, picker and menu in English', async () => {
    useAppStore.setState({ lang: 'en' });
    const container = await openMap([A, B, C], [{ sourceId: 'a', targetId: 'b' }, { sourceId: 'b', targetId: 'c', relationshipType: 'mentor' }]);
    const buttons = [...container.querySelectorAll('button')];
    expect(buttons.map((b) => b.textContent)).toEqual([
      'All', 'Character', 'Faction', 'Lore', 'Family', 'Location', 'Item', 'Event', 'Organization', 'All tags', '🧶 Add Link', '−', '100%', '+', '',
    ]);
    expect(buttons.slice(-4).map((b) => b.title)).toEqual(['Zoom Out', 'Reset zoom', 'Zoom In', 'Fit graph']);
    expect(container.textContent).toContain('Filter:');
    expect(await openDropDown(container.querySelector('[role=combobox]'))).toEqual(['All tags', 'kuzey']);
    expect(container.querySelector('input')!.placeholder).toBe('Search node...');
    expect(container.querySelector('[data-testid=link-count]')!.textContent).toBe('2 connection(s)');
    expect([...container.querySelectorAll('[data-testid=caption-layer] text')].map((t) => t.textContent)).toEqual(['Mentor']);
    const menu = await openMenu(container, 'b');
    expect([...menu.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Open Details', 'Delete', 'sever', 'sever']);
    expect([...menu.querySelectorAll('[data-testid=menu-link]')].map((row) => row.textContent)).toEqual(['linked Arensever', 'Mentor Cyrsever']);
    expect(menu.querySelector<HTMLElement>('[data-testid=menu-link] span span')!.style.color).toBe('rgb(136, 136, 136)');
    await click(byText(container, '🧶 Add Link', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    expect(byText(container, 'Click a node to connect')).not.toBeNull();
    await mouse(nodeOf(container, 'c'), 'mousedown');
    const picker = container.querySelector('[role=dialog]')!;
    expect(picker.firstElementChild!.textContent).toBe('Select Relationship Type');
    expect(picker.querySelector('input')!.placeholder).toBe('Relationship description (optional)');
    expect([...picker.querySelectorAll('button')].slice(-2).map((b) => b.textContent)).toEqual(['Connect', 'Cancel']);
    expect(byText(container, '🔴 Link Mode', 'button')).not.toBeNull();
  });
});

describe('hover', () => {
  it('thickens the hovered edge, shows its ends and caption as text on top, and clears on leaving', async () => {
    const links: Link[] = [
      { sourceId: 'a', targetId: 'b', relationshipType: 'ally', relationshipLabel: '<i>eski</i>' },
      { sourceId: 'b', targetId: 'c' },
    ];
    const container = await openMap([A, B, C], links);
    const paths = () => [...container.querySelectorAll('[data-testid=edge-layer] path')];
    const widths = () => paths().map((p) => [p.getAttribute('stroke-width'), p.getAttribute('stroke-opacity')]);
    expect(widths()).toEqual([['1.4', '0.55'], ['1.4', '0.55']]);
    await mouse(paths()[0]!, 'mouseover');
    await nextFrame();
    expect(widths()).toEqual([['2.8', '0.9'], ['1.4', '0.55']]);
    const tooltip = container.querySelector('[data-testid=edge-tooltip]')!;
    expect(tooltip.textContent).toBe('Aren → Bastion(Müttefik: <i>eski</i>)');
    expect(tooltip.querySelector('i')).toBeNull();
    await mouse(paths()[0]!, 'mouseout');
    await mouse(paths()[1]!, 'mouseover');
    await nextFrame();
    expect(widths()).toEqual([['1.4', '0.55'], ['2.8', '0.9']]);
    // An untyped link has no caption: the names alone.
    expect(container.querySelector('[data-testid=edge-tooltip]')!.textContent).toBe('Bastion → Cyr');
    await mouse(paths()[1]!, 'mouseout');
    expect(container.querySelector('[data-testid=edge-tooltip]')).toBeNull();
  });
});

describe('a large map', () => {
  // 40 records in ten rows and 480 links: each record to the next twelve.
  const records = Array.from({ length: 40 }, (_, i) => entity(`r${i}`, `R${i}`));
  const links: Link[] = records.flatMap((_, i) => Array.from({ length: 12 }, (_, k) => ({ sourceId: `r${i}`, targetId: `r${(i + k + 1) % 40}` })));

  async function openLarge() {
    // As in the web view, sizes are watched, so a drag does not measure every node again.
    vi.stubGlobal('ResizeObserver', class { observe() {} unobserve() {} disconnect() {} });
    const container = await openMap(records, links);
    // The edges out of view follow over the next frames.
    for (let i = 0; i < 3; i += 1) await nextFrame();
    const canvas = container.querySelector<HTMLElement>('[data-testid=map-canvas]')!;
    vi.spyOn(canvas, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 0, 1000, 600));
    const strokes = vi.fn();
    const picture = { setTransform() {}, beginPath() {}, rect() {}, clip() {}, moveTo() {}, quadraticCurveTo() {}, stroke: strokes };
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(picture as never);
    const backdrop = canvas.querySelector('canvas')!;
    const group = container.querySelector<SVGGElement>('[data-testid=edge-layer] g')!;
    return { container, canvas, strokes, backdrop, group };
  }

  it('draws every edge, in link order', async () => {
    const { container } = await openLarge();
    const drawn = [...container.querySelectorAll('[data-testid=edge-layer] path[data-source]')].map((p) => `${p.getAttribute('data-source')}>${p.getAttribute('data-target')}`);
    expect(drawn).toEqual(links.map((link) => `${link.sourceId}>${link.targetId}`));
  });

  it('shows the edges from one picture while panning, moved with the view, and as paths again on release', async () => {
    const { canvas, strokes, backdrop, group } = await openLarge();
    await mouse(canvas, 'mousedown', { button: 0, clientX: 10, clientY: 10 });
    expect(group.style.visibility).toBe('hidden');
    expect(backdrop.style.display).toBe('block');
    const drawnAtPress = strokes.mock.calls.length;
    expect(drawnAtPress).toBeGreaterThan(0);
    await mouse(window.document.body, 'mousemove', { clientX: 40, clientY: 30 });
    await nextFrame();
    expect(backdrop.style.transform).toBe('translate(30px, 20px)');
    expect(strokes.mock.calls.length).toBe(drawnAtPress);
    await mouse(window.document.body, 'mouseup');
    expect(group.style.visibility).toBe('');
    expect(backdrop.style.display).toBe('none');
  });

  it('keeps the dragged node\'s edges as paths during a drag, the others in the picture', async () => {
    const { container, strokes, group } = await openLarge();
    await mouse(nodeOf(container, 'r0'), 'mousedown', { button: 0, clientX: 10, clientY: 10 });
    const shown = [...group.querySelectorAll<SVGPathElement>('path')].filter((p) => p.style.visibility === 'visible');
    expect(group.style.visibility).toBe('hidden');
    // Twelve links out of r0 and twelve into it.
    expect(shown).toHaveLength(24);
    expect(shown.every((p) => p.getAttribute('data-source') === 'r0' || p.getAttribute('data-target') === 'r0')).toBe(true);
    expect(strokes.mock.calls.length).toBeLessThanOrEqual(links.length - 24);
    await mouse(window.document.body, 'mousemove', { clientX: 60, clientY: 40 });
    await nextFrame();
    expect(group.style.visibility).toBe('hidden');
    await mouse(window.document.body, 'mouseup');
    expect(group.style.visibility).toBe('');
    expect(shown.every((p) => p.style.visibility === '')).toBe(true);
  });
});

describe('link mode', () => {
  async function pickPair(container: HTMLElement, from: string, to: string) {
    await mouse(nodeOf(container, from), 'mousedown');
    await mouse(nodeOf(container, to), 'mousedown');
  }

  it('connects A to B through the picker: store, then the host with A\'s whole list, then the backend', async () => {
    const earlier: Link = { sourceId: 'a', targetId: 'c', relationshipType: 'ally' };
    const container = await openMap([A, B, C], [earlier, { sourceId: 'b', targetId: 'a' }]);
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    expect(container.querySelectorAll('.link-candidate')).toHaveLength(3);
    await mouse(nodeOf(container, 'a'), 'mousedown');
    expect(byText(container, "Bağlamak için bir node'a tıklayın")).not.toBeNull();
    expect(nodeOf(container, 'a').classList.contains('link-candidate')).toBe(false);
    await nextFrame();
    expect(container.querySelectorAll('[data-testid=edge-layer] path[stroke-dasharray="5,3"]')).toHaveLength(2);
    await mouse(nodeOf(container, 'b'), 'mousedown');
    const picker = container.querySelector('[role=dialog]')!;
    expect([...picker.querySelectorAll('button')].map((b) => b.textContent)).toEqual([
      'Ebeveyn', 'Çocuk', 'Kardeş', 'Eş', 'Müttefik', 'Düşman', 'Mentor', 'Rakip', 'Üye', 'Lider', 'Özel', 'Bağla', 'İptal',
    ]);
    await click(byText(picker, 'Düşman', 'button'));
    await typeInto(picker.querySelector('input'), 'kan davası');
    await click(byText(picker, 'Bağla', 'button'));
    await settle();

    const added: Link = { sourceId: 'a', targetId: 'b', relationshipType: 'enemy', relationshipLabel: 'kan davası' };
    expect(store().links.at(-1)).toEqual(added);
    expect(writes).toEqual([
      ['host.setLinks', 'a', [earlier, added]],
      ['cloud.insertCloudLink', added],
    ]);
    expect(container.querySelector('[role=dialog]')).toBeNull();
    expect(byText(container, '🧶 Bağlantı Ekle', 'button')).not.toBeNull();

    // The next picker starts from the last type and label.
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await pickPair(container, 'c', 'b');
    expect(container.querySelector<HTMLInputElement>('[role=dialog] input')!.value).toBe('kan davası');
    expect(byText(container, 'Düşman', 'button')!.style.background).not.toBe('');
  });

  it('adds nothing and sends nothing for a pair it holds already, and turns link mode off', async () => {
    const container = await openMap([A, B], [{ sourceId: 'a', targetId: 'b' }]);
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await pickPair(container, 'a', 'b');
    await click(byText(container, 'Bağla', 'button'));
    await settle();
    expect(store().links).toEqual([{ sourceId: 'a', targetId: 'b' }]);
    expect(writes).toEqual([]);
    expect(byText(container, '🧶 Bağlantı Ekle', 'button')).not.toBeNull();
  });

  it('never links a record to itself: Connect then does nothing', async () => {
    const container = await openMap([A, B], []);
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await pickPair(container, 'a', 'b');
    await mouse(nodeOf(container, 'a'), 'mousedown'); // source cleared, picker open
    await mouse(nodeOf(container, 'b'), 'mousedown'); // the target chosen as source
    await click(byText(container, 'Bağla', 'button'));
    await settle();
    expect(store().links).toEqual([]);
    expect(writes).toEqual([]);
    expect(container.querySelector('[role=dialog]')).not.toBeNull();
  });

  it('logs a refused backend insert other than a repeat, with an empty label sent as none', async () => {
    cloud.insertCloudLink!.mockResolvedValue({ code: '42501', message: 'denied' });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await openMap([A, B], []);
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await pickPair(container, 'a', 'b');
    await click(byText(container, 'Bağla', 'button'));
    await settle();
    expect(store().links).toEqual([{ sourceId: 'a', targetId: 'b', relationshipType: 'custom', relationshipLabel: '' }]);
    expect(errors.mock.calls).toEqual([[{ code: '42501', message: 'denied' }]]);
  });
});

describe('context menu', () => {
  const links: Link[] = [
    { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
    { sourceId: 'c', targetId: 'b' },
    { sourceId: 'c', targetId: 'a', relationshipType: 'rival' },
    { sourceId: 'b', targetId: 'ghost' },
  ];

  it('lists every link of the record both ways, hidden ends included, and severs an incoming one', async () => {
    const container = await openMap([A, B, C], links);
    await click(byText(container, 'Konum', 'button')); // only B stays visible
    const menu = await openMenu(container, 'b');
    expect(menu.style.left).toBe('40px');
    expect([...menu.querySelectorAll('[data-testid=menu-link]')].map((row) => row.textContent)).toEqual([
      'Müttefik Arenkopar',
      'bağlı Cyrkopar',
    ]);
    await click(byText(menu, 'kopar', 'button')!.closest('[data-testid=menu-link]')!.nextElementSibling!.querySelector('button'));
    await settle();
    expect(store().links).toEqual([links[0], links[2], links[3]]);
    expect(writes).toEqual([
      ['host.setLinks', 'c', [links[2]]],
      ['cloud.deleteCloudLink', 'c', 'b'],
    ]);
    expect(container.querySelector('[role=menu]')).toBeNull();
  });

  it('opens the details by selecting the record', async () => {
    const container = await openMap([A, B], []);
    const menu = await openMenu(container, 'a');
    await click(byText(menu, 'Detayı Aç', 'button'));
    expect(store().selectedEntity).toBe(A);
    expect(container.querySelector('[role=menu]')).toBeNull();
  });

  it('deletes the record without asking: store, host, journal, backend, then the status', async () => {
    const container = await openMap([A, B, C], links);
    await nextFrame();
    expect(container.querySelectorAll('[data-testid=edge-layer] path')).toHaveLength(3);
    await click(byText(await openMenu(container, 'b'), 'Sil', 'button'));
    await settle();
    expect(store().entities).toEqual([A, C]);
    expect(store().links).toEqual([links[2]]);
    expect(container.querySelector('[data-id=b]')).toBeNull();
    await nextFrame();
    expect(container.querySelectorAll('[data-testid=edge-layer] path')).toHaveLength(1);
    expect(writes).toEqual([
      ['host.deleteEntity', 'b'],
      ['cloud.deleteEntity', 'b'],
    ]);
    expect(journalWhenSent).toEqual([
      { id: expect.any(String), entityId: 'b', action: 'delete', payload: { id: 'b' }, retries: 0, createdAt: expect.any(String), userId: USER.id },
    ]);
    expect(JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY)!)).toEqual([]);
    expect(store().syncStatus).toBe('synced');
  });

  it('counts a failed backend delete as pending', async () => {
    cloud.deleteEntity!.mockRejectedValue({ code: '', message: 'offline' });
    const container = await openMap([A, B], []);
    await click(byText(await openMenu(container, 'a'), 'Sil', 'button'));
    await settle();
    expect(store().entities).toEqual([B]);
    expect(persist.deleteEntity).toHaveBeenCalledWith('a');
    expect([store().syncStatus, store().pendingCount]).toEqual(['offline', 1]);
  });

  it('still sends the delete when the journal refuses the entry, and the menu closes', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const container = await openMap([A, B], []);
    const menu = await openMenu(container, 'a');
    // A press on the menu itself does not close it; the item's click does.
    await mouse(menu, 'mousedown');
    await click(byText(menu, 'Sil', 'button'));
    await settle();
    expect(writes).toEqual([['host.deleteEntity', 'a'], ['cloud.deleteEntity', 'a']]);
    expect([store().syncStatus, store().pendingCount]).toEqual(['synced', 0]);
    expect(localStorage.getItem(SYNC_QUEUE_KEY)).toBeNull();
    expect(container.querySelector('[role=menu]')).toBeNull();
  });

  it('takes the delete back when the host module cannot load, and goes no further', async () => {
    vi.mocked(loadLocalPersist).mockRejectedValue(new Error('module missing'));
    const container = await openMap([A, B], [{ sourceId: 'a', targetId: 'b' }]);
    await click(byText(await openMenu(container, 'b'), 'Sil', 'button'));
    await settle();
    expect(store().entities).toEqual([A, B]);
    expect(store().links).toEqual([{ sourceId: 'a', targetId: 'b' }]);
    expect(writes).toEqual([]);
    expect(localStorage.getItem(SYNC_QUEUE_KEY)).toBeNull();
  });
});

describe('following the universe', () => {
  const HERE = { id: 'u', name: 'Burası', createdAt: '' };
  const THERE = { id: 'v', name: 'Orası', createdAt: '' };
  const X = entity('x', 'Xan', { universeId: 'v' });
  const Y = entity('y', 'Yara', { universeId: 'v' });

  it('ends link mode and closes the picker, the menu and the tooltip when another universe is chosen', async () => {
    useAppStore.setState({ currentUniverse: HERE });
    const container = await openMap([A, B, C], [{ sourceId: 'a', targetId: 'b' }]);
    await mouse(container.querySelector('[data-testid=edge-layer] path')!, 'mouseover');
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    await mouse(nodeOf(container, 'c'), 'mousedown');
    await openMenu(container, 'b');
    const shown = () =>
      ['[role=dialog]', '[role=menu]', '[data-testid=edge-tooltip]'].map((selector) => container.querySelector(selector) !== null);
    expect(shown()).toEqual([true, true, true]);

    // The same universe chosen again changes nothing.
    await act(async () => store().setCurrentUniverse({ ...HERE }));
    expect(shown()).toEqual([true, true, true]);

    await act(async () => store().setCurrentUniverse(THERE));
    expect(shown()).toEqual([false, false, false]);
    expect(byText(container, '🧶 Bağlantı Ekle', 'button')).not.toBeNull();
    expect(container.querySelectorAll('.link-candidate')).toHaveLength(0);
  });

  it('closes the picker on records left behind while the next universe loaded, and connects nothing', async () => {
    useAppStore.setState({ currentUniverse: HERE });
    const container = await openMap([A, B], []);
    await act(async () => store().setCurrentUniverse(THERE));
    // The old records are still shown until the load answers.
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    await mouse(nodeOf(container, 'b'), 'mousedown');
    expect(byText(container, 'Bağla', 'button')).not.toBeNull();
    // The load's answer replaces the records under the picker: it closes at once.
    await act(async () => store().setEntities([X, Y]));
    await settle();
    expect(store().links).toEqual([]);
    expect(writes).toEqual([]);
    expect(container.querySelector('[role=dialog]')).toBeNull();
    expect(byText(container, '🧶 Bağlantı Ekle', 'button')).not.toBeNull();
  });

  it('refuses to connect to a record deleted from the menu while the picker waited', async () => {
    const container = await openMap([A, B, C], []);
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    await mouse(nodeOf(container, 'b'), 'mousedown');
    await click(byText(await openMenu(container, 'b'), 'Sil', 'button'));
    await settle();
    await click(byText(container, 'Bağla', 'button'));
    await settle();
    expect(store().links).toEqual([]);
    expect(writes).toEqual([
      ['host.deleteEntity', 'b'],
      ['cloud.deleteEntity', 'b'],
    ]);
    expect(container.querySelector('[role=dialog]')).toBeNull();
  });
});

describe('pop-ups living only as long as what they were opened for', () => {
  const HERE = { id: 'u', name: 'Burası', createdAt: '' };
  const links: Link[] = [
    { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
    { sourceId: 'c', targetId: 'b' },
  ];
  const shown = (container: HTMLElement) =>
    ['[role=dialog]', '[role=menu]', '[data-testid=edge-tooltip]'].map((selector) => container.querySelector(selector) !== null);

  // The tooltip over the first edge, the picker for A → C, the menu of B.
  async function openAll(container: HTMLElement) {
    await mouse(container.querySelector('[data-testid=edge-layer] path')!, 'mouseover');
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    await mouse(nodeOf(container, 'c'), 'mousedown');
    await openMenu(container, 'b');
    expect(shown(container)).toEqual([true, true, true]);
  }

  it.each<[string, () => void]>([
    ['an import replaces the records', () => store().setEntities([A, C])],
    ['the sidebar deletes a link', () => store().removeLink('c', 'b')],
    ['the detail panel deletes a record', () => store().removeEntity('c')],
    ['the records are loaded again', () => store().setEntities([A, B, C])],
    ['the user signs out', () => store().logout()],
  ])('closes the menu, the picker and the tooltip when %s, and link mode ends', async (_what, change) => {
    useAppStore.setState({ currentUniverse: HERE });
    const container = await openMap([A, B, C], links);
    await openAll(container);
    await act(async () => change());
    expect(shown(container)).toEqual([false, false, false]);
    expect(byText(container, '🧶 Bağlantı Ekle', 'button')).not.toBeNull();
    expect(writes).toEqual([]);
  });

  it("keeps the picker open across the map's own sever, and drops a chosen source that another view deleted", async () => {
    useAppStore.setState({ currentUniverse: HERE });
    const container = await openMap([A, B, C], links);
    await openAll(container);
    await click(byText(container, 'kopar', 'button'));
    await settle();
    expect(store().links).toEqual([links[1]]);
    expect(shown(container)).toEqual([true, false, false]);

    await click(byText(container, 'İptal', 'button'));
    await click(byText(container, '🧶 Bağlantı Ekle', 'button'));
    await mouse(nodeOf(container, 'a'), 'mousedown');
    expect(container.querySelector('[data-id=a]')!.className).not.toContain('link-candidate');
    await act(async () => store().removeEntity('a'));
    // Still in link mode, choosing a source again: every node is a candidate.
    expect(byText(container, '🔴 Bağlantı Modu', 'button')).not.toBeNull();
    expect(container.querySelectorAll('.link-candidate')).toHaveLength(2);
  });

  it.each<[string, () => Promise<unknown>]>([
    ['a dialog of the page', () => render(<NewUniverseDialog onClose={() => {}} />)],
    ['a message box', async () => act(async () => showMessage('Dosya okunamadı'))],
    ['a file chooser', async () => act(async () => openFileChooser(document.createElement('input')))],
  ])('closes the menu, the picker, the tooltip and an open list when %s opens', async (_what, open) => {
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    useAppStore.setState({ currentUniverse: HERE });
    const container = await openMap([A, B, C].map((e) => ({ ...e, tags: ['kuzey'] })), links);
    await openAll(container);
    const tags = container.querySelector('[role=combobox]')!;
    await openDropDown(tags);
    expect(tags.getAttribute('aria-expanded')).toBe('true');
    await open();
    expect(shown(container)).toEqual([false, false, false]);
    expect(tags.getAttribute('aria-expanded')).toBe('false');
  });

  describe('each item checks its record at the press', () => {
    const menuOn = (entity: Entity, universeId: string | null = 'u'): MenuState => ({ x: 10, y: 10, entity, universeId });
    const handlers = () => ({ onOpenDetails: vi.fn(), onDelete: vi.fn(), onSever: vi.fn(), onGone: vi.fn() });

    it.each<[string, () => void, string]>([
      ['deleted since the right-click', () => store().removeEntity('b'), 'Sil'],
      ['not in the imported records', () => store().setEntities([A]), 'Detayı Aç'],
      ['left in another universe', () => store().setCurrentUniverse({ id: 'v', name: 'Orası', createdAt: '' }), 'Sil'],
      // Its links stay listed: the store keeps them when a record goes.
      ['deleted elsewhere, severing one of its links', () => store().removeEntity('b'), 'kopar'],
    ])('a record %s: the menu closes and nothing is written', async (_what, change, item) => {
      useAppStore.setState({ currentUniverse: HERE, entities: [A, B], links: [links[0]!] });
      const on = handlers();
      const container = await render(<NodeContextMenu menu={menuOn(B)} lang="tr" {...on} />);
      const button = byText(container, item, 'button')!;
      await act(async () => change());
      await click(button);
      expect(on.onGone).toHaveBeenCalledTimes(1);
      expect([on.onOpenDetails, on.onDelete, on.onSever].map((f) => f.mock.calls.length)).toEqual([0, 0, 0]);
    });

    it('acts on the record as the store holds it at the press', async () => {
      useAppStore.setState({ currentUniverse: HERE, entities: [A, B], links: [links[0]!] });
      const on = handlers();
      const container = await render(<NodeContextMenu menu={menuOn(B)} lang="tr" {...on} />);
      const renamed = { ...B, name: 'Bastion Kalesi' };
      await act(async () => store().setEntities([A, renamed]));
      await click(byText(container, 'Detayı Aç', 'button'));
      await click(byText(container, 'kopar', 'button'));
      expect(on.onOpenDetails).toHaveBeenCalledWith(renamed);
      expect(on.onSever).toHaveBeenCalledWith('a', 'b');
      expect(on.onGone).not.toHaveBeenCalled();
    });
  });
});

describe('small faults', () => {
  it('takes the focus from a field on a press on empty canvas, still without selecting text', async () => {
    const container = await openMap([A], []);
    const search = container.querySelector<HTMLInputElement>('input[type=text]')!;
    search.focus();
    expect(document.activeElement).toBe(search);
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
    await act(async () => void container.querySelector('[data-testid=map-canvas]')!.dispatchEvent(press));
    await mouse(window.document.body, 'mouseup');
    expect(press.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(document.body);
  });

  it('ends the hover when the hovered path is reused for another link', async () => {
    const links: Link[] = [
      { sourceId: 'a', targetId: 'c' },
      { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
      { sourceId: 'b', targetId: 'c' },
    ];
    const container = await openMap([A, B, C], links);
    const paths = () => [...container.querySelectorAll('[data-testid=edge-layer] path')];
    const hoveredPath = paths()[1]!;
    await mouse(hoveredPath, 'mouseover');
    await nextFrame();
    expect(container.querySelector('[data-testid=edge-tooltip]')!.textContent).toBe('Aren → Bastion(Müttefik)');
    // The first link goes: the hovered path now draws B → C, and A → B moves to the first path.
    await act(async () => store().removeLink('a', 'c'));
    await nextFrame();
    await nextFrame();
    expect(hoveredPath.getAttribute('data-source')).toBe('b');
    expect(container.querySelector('[data-testid=edge-tooltip]')).toBeNull();
    expect(paths().map((p) => p.getAttribute('stroke-width'))).toEqual(['1.4', '1.4']);
  });
});

describe('fitting the window', () => {
  const menuSized = (width: number, height: number) => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(width);
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(height);
  };

  it('opens the menu away from the edges it would cross, never taller than the window less its margin', async () => {
    const container = await openMap([A, B], [{ sourceId: 'a', targetId: 'b' }]);
    menuSized(200, 150);
    await mouse(nodeOf(container, 'a'), 'contextmenu', { button: 2, clientX: innerWidth - 10, clientY: innerHeight - 20 });
    const menu = container.querySelector<HTMLElement>('[role=menu]')!;
    expect([menu.style.left, menu.style.top]).toEqual([`${innerWidth - 210}px`, `${innerHeight - 170}px`]);
    expect(menu.style.maxHeight).toBe(`${innerHeight - 16}px`);
    // The link rows are the part that scrolls.
    expect(menu.querySelector('[data-testid=menu-links]')!.className).toContain('overflow-y-auto');
    await mouse(nodeOf(container, 'b'), 'contextmenu', { button: 2, clientX: 30, clientY: 40 });
    expect([menu.style.left, menu.style.top]).toEqual(['30px', '40px']);
  });

  it('bounds every node\'s width and sets up only a long name to be cut', async () => {
    const long = entity('l', 'Kuzeyin Unutulmuş Krallıklarının Son Bekçisi');
    const container = await openMap([A, long], []);
    for (const id of ['a', 'l']) {
      expect(nodeOf(container, id).className.split(' ')).toEqual(expect.arrayContaining([`min-w-[${NODE_MIN_WIDTH}px]`, `max-w-[${NODE_MAX_WIDTH}px]`]));
    }
    const cut = (id: string) => nodeOf(container, id).lastElementChild!.classList.contains(`line-clamp-${NODE_NAME_LINES}`);
    expect([cut('a'), cut('l')]).toEqual([false, true]);
  });

  it('keeps names apart from the text around them in menu rows and the edge tooltip', async () => {
    const odd = entity('o', '\u202Eters isim', { type: 'location' });
    const container = await openMap([A, odd], [{ sourceId: 'a', targetId: 'o', relationshipType: 'ally', relationshipLabel: '\u202Eetiket' }]);
    const row = (await openMenu(container, 'a')).querySelector('[data-testid=menu-link]')!;
    expect([...row.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual([odd.name]);
    await mouse(container.querySelector('[data-testid=edge-layer] path')!, 'mouseover');
    const tooltip = container.querySelector('[data-testid=edge-tooltip]')!;
    expect([...tooltip.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual(['Aren', odd.name, 'Müttefik: \u202Eetiket']);
  });
});
