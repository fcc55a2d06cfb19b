import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAppStore, LANG_KEY, THEME_KEY, type AppState, type Entity, type Link } from '../src/store';

function entity(id: string, name = id): Entity {
  return {
    id,
    universeId: 'u1',
    type: 'character',
    name,
    data: null,
    body: '',
    tags: [],
    imagePaths: [],
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
  };
}

const link = (sourceId: string, targetId: string, extra: Partial<Link> = {}): Link => ({ sourceId, targetId, ...extra });

function setMatchMedia(dark: boolean | 'throws' | 'missing') {
  if (dark === 'missing') {
    // jsdom has no matchMedia of its own.
    delete (window as { matchMedia?: unknown }).matchMedia;
    return;
  }
  window.matchMedia = vi.fn(() => {
    if (dark === 'throws') throw new Error('no media queries');
    return { matches: dark } as MediaQueryList;
  });
}

function breakLocalStorage() {
  const original = Object.getOwnPropertyDescriptor(window, 'localStorage');
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() {
      throw new DOMException('storage disabled', 'SecurityError');
    },
  });
  return () => {
    if (original) Object.defineProperty(window, 'localStorage', original);
    else delete (window as { localStorage?: unknown }).localStorage;
  };
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
  setMatchMedia('missing');
});

describe('start values', () => {
  it.each([
    // stored theme, system dark, expected
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['Dark', true, 'dark'],
    ['Dark', false, 'light'],
    [' dark', false, 'light'],
    ['', true, 'dark'],
    [null, false, 'light'],
    ['"dark"', false, 'light'],
  ] as const)('stored theme %j with system dark %s gives %s', (stored, systemDark, expected) => {
    if (stored !== null) localStorage.setItem(THEME_KEY, stored);
    setMatchMedia(systemDark);
    expect(createAppStore().getState().theme).toBe(expected);
  });

  it('takes "light" when the system cannot be asked', () => {
    expect(createAppStore().getState().theme).toBe('light');
    setMatchMedia('throws');
    expect(createAppStore().getState().theme).toBe('light');
  });

  it.each([
    ['en', 'en'],
    ['tr', 'tr'],
    ['EN', 'tr'],
    ['de', 'tr'],
    ['', 'tr'],
    [null, 'tr'],
    ['__proto__', 'tr'],
  ] as const)('stored language %j gives %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem(LANG_KEY, stored);
    expect(createAppStore().getState().lang).toBe(expected);
  });

  it('starts with the documented values', () => {
    const s = createAppStore().getState();
    expect({
      auth: s.auth,
      currentUniverse: s.currentUniverse,
      universes: s.universes,
      entities: s.entities,
      links: s.links,
      activeView: s.activeView,
      selectedEntity: s.selectedEntity,
      syncStatus: s.syncStatus,
      pendingCount: s.pendingCount,
      searchQuery: s.searchQuery,
    }).toEqual({
      auth: { user: null, loading: true },
      currentUniverse: null,
      universes: [],
      entities: [],
      links: [],
      activeView: 'character',
      selectedEntity: null,
      syncStatus: 'synced',
      pendingCount: 0,
      searchQuery: '',
    });
  });

  it('reads the stored values only once, at creation', () => {
    localStorage.setItem(THEME_KEY, 'dark');
    const store = createAppStore();
    localStorage.setItem(THEME_KEY, 'light');
    expect(store.getState().theme).toBe('dark');
  });
});

describe('actions', () => {
  type Case = {
    name: string;
    before: Partial<AppState>;
    act: (s: AppState) => void;
    after: Partial<AppState>;
  };
  const a = entity('a');
  const b = entity('b');
  const cases: Case[] = [
    {
      name: 'removeLink removes every link of the pair and keeps the reverse one',
      before: { links: [link('a', 'b'), link('b', 'a'), link('a', 'b', { relationshipType: 'ally' }), link('a', 'c')] },
      act: (s) => s.removeLink('a', 'b'),
      after: { links: [link('b', 'a'), link('a', 'c')] },
    },
    {
      name: 'addLink appends without checking for the same pair',
      before: { links: [link('a', 'b')] },
      act: (s) => s.addLink(link('a', 'b')),
      after: { links: [link('a', 'b'), link('a', 'b')] },
    },
    {
      name: 'removeEntity removes every record with the id and keeps links',
      before: { entities: [a, b, a], links: [link('a', 'b')] },
      act: (s) => s.removeEntity('a'),
      after: { entities: [b], links: [link('a', 'b')] },
    },
    {
      name: 'addEntity appends without checking the id',
      before: { entities: [a] },
      act: (s) => s.addEntity(a),
      after: { entities: [a, a] },
    },
    {
      name: 'updateEntity lays the patch over every record with the id',
      before: { entities: [a, b, a] },
      act: (s) => s.updateEntity('a', { name: 'A2', tags: ['x'] }),
      after: { entities: [{ ...a, name: 'A2', tags: ['x'] }, b, { ...a, name: 'A2', tags: ['x'] }] },
    },
    {
      name: 'updateEntity with an unknown id changes nothing',
      before: { entities: [a, b] },
      act: (s) => s.updateEntity('zzz', { name: 'nope' }),
      after: { entities: [a, b] },
    },
    {
      name: 'setAuth keeps the fields it is not given',
      before: { auth: { user: { id: 'u', email: 'e@x.tr' }, loading: true } },
      act: (s) => s.setAuth({ loading: false }),
      after: { auth: { user: { id: 'u', email: 'e@x.tr' }, loading: false } },
    },
    {
      name: 'setActiveView keeps the selection and the search text',
      before: { selectedEntity: a, searchQuery: 'q' },
      act: (s) => s.setActiveView('graph'),
      after: { activeView: 'graph', selectedEntity: a, searchQuery: 'q' },
    },
    {
      name: 'logout resets the signed-in state and keeps theme and language',
      before: {
        auth: { user: { id: 'u', email: 'e@x.tr' }, loading: false },
        currentUniverse: { id: 'u1', name: 'U', createdAt: 't' },
        universes: [{ id: 'u1', name: 'U', createdAt: 't' }],
        entities: [a],
        links: [link('a', 'b')],
        activeView: 'graph',
        selectedEntity: a,
        syncStatus: 'offline',
        pendingCount: 3,
        searchQuery: 'q',
        theme: 'dark',
        lang: 'en',
      },
      act: (s) => s.logout(),
      after: {
        auth: { user: null, loading: false },
        currentUniverse: null,
        universes: [],
        entities: [],
        links: [],
        activeView: 'character',
        selectedEntity: null,
        syncStatus: 'synced',
        pendingCount: 0,
        searchQuery: '',
        theme: 'dark',
        lang: 'en',
      },
    },
  ];

  it.each(cases)('$name', ({ before, act, after }) => {
    const store = createAppStore();
    store.setState(before);
    const previous = store.getState();
    act(store.getState());
    const next = store.getState();
    expect(next).toMatchObject(after);
    expect(next).not.toBe(previous);
    // Lists that changed are new lists, never the old ones changed in place.
    for (const key of ['entities', 'links'] as const) {
      if (key in after && previous[key] !== next[key]) expect(previous[key]).toEqual(before[key]);
    }
  });

  it('tells subscribers after each action', () => {
    const store = createAppStore();
    const seen: string[] = [];
    store.subscribe((s) => seen.push(s.searchQuery));
    store.getState().setSearchQuery('a');
    store.getState().setSearchQuery('ab');
    expect(seen).toEqual(['a', 'ab']);
  });
});

describe('theme and language', () => {
  afterEach(() => vi.restoreAllMocks());

  it('setTheme stores the value and sets the class "dark" on the root element', () => {
    const store = createAppStore();
    store.getState().setTheme('dark');
    expect(localStorage.getItem(THEME_KEY)).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    store.getState().setTheme('light');
    expect(localStorage.getItem(THEME_KEY)).toBe('light');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(store.getState().theme).toBe('light');
  });

  it('setLang stores the raw value and leaves the document language alone', () => {
    document.documentElement.lang = 'tr';
    const store = createAppStore();
    store.getState().setLang('en');
    expect(localStorage.getItem(LANG_KEY)).toBe('en');
    expect(store.getState().lang).toBe('en');
    expect(document.documentElement.lang).toBe('tr');
  });

  it('works without local storage: system theme, Turkish, and changes still apply', () => {
    localStorage.setItem(THEME_KEY, 'light');
    localStorage.setItem(LANG_KEY, 'en');
    setMatchMedia(true);
    const restore = breakLocalStorage();
    try {
      const store = createAppStore();
      expect(store.getState().theme).toBe('dark');
      expect(store.getState().lang).toBe('tr');
      store.getState().setTheme('light');
      store.getState().setLang('en');
      expect(store.getState().theme).toBe('light');
      expect(store.getState().lang).toBe('en');
      expect(document.documentElement.classList.contains('dark')).toBe(false);
    } finally {
      restore();
    }
  });

  it('a refused storage write still changes the field', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const store = createAppStore();
    store.getState().setTheme('dark');
    expect(store.getState().theme).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
  });
});
