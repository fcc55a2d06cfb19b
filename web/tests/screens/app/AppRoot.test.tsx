// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { AppRoot } from '../../../src/screens/app/AppRoot';
import { runImport } from '../../../src/screens/transfer/exportImport';
import { newRecordRequest } from '../../../src/screens/workspace/newRecordRequest';
import { byText, cleanup, click, deferred, render, settle, submit, typeInto } from '../dom';
import { answerHost, commandsSent, entityRow, universeRow } from '../hostMock';

vi.mock('../../../src/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/host')>()),
  invoke: vi.fn(),
  // A host that takes every write.
  loadLocalPersist: vi.fn(async () => ({ applyWrites: async () => {}, upsertEntity: async () => {}, setLinks: async () => {}, deleteEntity: async () => {} })),
}));

vi.mock('../../../src/screens/editor/EntryEditor', () => ({
  EntryEditor: ({ editEntity, onClose }: { editEntity: Entity | null; onClose: () => void }) => (
    <div data-testid="editor" data-mode={editEntity ? 'edit' : 'new'}>
      <button onClick={onClose}>close-editor</button>
    </div>
  ),
}));

afterEach(async () => {
  await cleanup();
  vi.restoreAllMocks();
});

const store = () => useAppStore.getState();
const USER = { id: 'usr', email: 'a@b.c' };

async function signInOnCard(container: HTMLElement, email = 'a@b.c', password = 'pw') {
  await typeInto(container.querySelector('input[type=email]'), email);
  await typeInto(container.querySelector('input[type=password]'), password);
  await submit(container.querySelector('form'));
  await settle();
}

describe('session restore at start', () => {
  it('shows the loading line, then the card when the host holds no session', async () => {
    const session = deferred<null>();
    answerHost({ get_session: () => session.promise });
    const container = await render(<AppRoot />);
    expect(container.textContent).toBe('Yükleniyor...');
    session.resolve(null);
    await settle();
    expect(store().auth).toEqual({ user: null, loading: false });
    expect(byText(container, 'Giriş Yap', 'button')).not.toBeNull();
    expect(commandsSent()).toEqual(['get_session']);
  });

  it('restores the user, takes the newest universe and loads its records and every link', async () => {
    answerHost({
      get_session: () => ({ id: 'usr', email: 'a@b.c', extra: 1 }),
      get_universes: () => [universeRow('u2', 'Newest'), universeRow('u1', 'Older')],
      get_entities: (args) => (args?.universeId === 'u2' ? [entityRow('e1', 'u2', 'Aren')] : []),
      get_links: () => [
        { sourceId: 'e1', targetId: 'elsewhere', relationshipType: 'ally', relationshipLabel: '' },
      ],
    });
    const container = await render(<AppRoot />);
    await settle();
    expect(store().auth).toEqual({ user: USER, loading: false });
    expect(store().universes).toEqual([
      { id: 'u2', name: 'Newest', createdAt: '2024-01-02T00:00:00+00:00' },
      { id: 'u1', name: 'Older', createdAt: '2024-01-02T00:00:00+00:00' },
    ]);
    expect(store().currentUniverse?.id).toBe('u2');
    expect(store().entities).toEqual([
      expect.objectContaining({ id: 'e1', data: { status: 'alive' }, body: '', tags: ['t'], imagePaths: [] }),
    ]);
    expect(store().links).toEqual([{ sourceId: 'e1', targetId: 'elsewhere', relationshipType: 'ally' }]);
    expect(commandsSent()).toEqual(['get_session', 'get_universes', 'get_entities', 'get_links']);
    expect(byText(container, 'Newest', 'button')).not.toBeNull();
    expect(byText(container, 'Aren', 'h3')).not.toBeNull();
  });

  it('makes the default universe in the current language for a user without one', async () => {
    useAppStore.setState({ lang: 'en' });
    const created = vi.fn(() => ({ id: 'new', name: 'My Universe', created_at: 'now' }));
    answerHost({
      get_session: () => USER,
      get_universes: () => [],
      create_universe: created,
      get_entities: () => [],
      get_links: () => [],
    });
    await render(<AppRoot />);
    await settle();
    expect(created).toHaveBeenCalledWith({ name: 'My Universe' });
    expect(store().currentUniverse).toEqual({ id: 'new', name: 'My Universe', createdAt: 'now' });
    expect(store().universes).toEqual([store().currentUniverse]);
  });

  it.each([
    ['get_session', { get_session: () => Promise.reject('boom') }, null],
    ['get_universes', { get_session: () => USER, get_universes: () => Promise.reject('db') }, USER],
    ['create_universe', { get_session: () => USER, get_universes: () => [], create_universe: () => Promise.reject('db') }, USER],
  ])('a refused %s ends loading and keeps what was stored', async (_command, handlers, user) => {
    answerHost(handlers);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await render(<AppRoot />);
    await settle();
    expect(store().auth).toEqual({ user, loading: false });
    expect(store().currentUniverse).toBeNull();
    expect(errors).not.toHaveBeenCalled();
    if (user) expect(byText(container, 'Evren Seçilmedi', 'button')).not.toBeNull();
  });
});

describe('sign-in on the card', () => {
  it('stores the answer as the user, then chooses the universe and loads it', async () => {
    const login = vi.fn(() => USER);
    answerHost({
      get_session: () => null,
      login,
      get_universes: () => [universeRow('u1', 'Mine')],
      get_entities: () => [entityRow('e1', 'u1', 'Aren')],
      get_links: () => [],
    });
    const container = await render(<AppRoot />);
    await settle();
    await signInOnCard(container, 'A@B.c', ' pw ');
    expect(login).toHaveBeenCalledWith({ email: 'A@B.c', password: ' pw ' });
    expect(store().auth.user).toEqual(USER);
    expect(store().currentUniverse?.name).toBe('Mine');
    expect(store().entities.map((e) => e.name)).toEqual(['Aren']);
  });

  it('drops a refused universe list silently; the user stays signed in without a universe', async () => {
    answerHost({ get_session: () => null, login: () => USER, get_universes: () => Promise.reject('db') });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await render(<AppRoot />);
    await settle();
    await signInOnCard(container);
    expect(store().auth.user).toEqual(USER);
    expect(store().currentUniverse).toBeNull();
    expect(errors).not.toHaveBeenCalled();
    expect(byText(container, 'Evren Seçilmedi', 'button')).not.toBeNull();
  });

  it('ignores a universe list that arrives after the user logged out', async () => {
    const universes = deferred<unknown[]>();
    answerHost({ get_session: () => null, login: () => USER, get_universes: () => universes.promise });
    const container = await render(<AppRoot />);
    await settle();
    await signInOnCard(container);
    await act(async () => store().logout());
    universes.resolve([universeRow('u1', 'Theirs')]);
    await settle();
    expect(store().universes).toEqual([]);
    expect(store().currentUniverse).toBeNull();
  });
});

describe('data load', () => {
  function hostWithPendingLoads() {
    const pending = new Map<string, ReturnType<typeof deferred<unknown[]>>>();
    const linkAnswers: ReturnType<typeof deferred<unknown[]>>[] = [];
    // Once set, record and link reads (an import's check) answer at once, empty.
    const reads = { waitForTest: true };
    answerHost({
      get_session: () => USER,
      get_universes: () => [universeRow('uA', 'A'), universeRow('uB', 'B')],
      get_entities: (args) => {
        if (!reads.waitForTest) return [];
        const answer = deferred<unknown[]>();
        pending.set(args!.universeId as string, answer);
        return answer.promise;
      },
      get_links: () => {
        if (!reads.waitForTest) return [];
        const answer = deferred<unknown[]>();
        linkAnswers.push(answer);
        return answer.promise;
      },
    });
    return { pending, linkAnswers, reads };
  }

  it('drops the answer of a universe that is no longer current', async () => {
    const { pending, linkAnswers } = hostWithPendingLoads();
    await render(<AppRoot />);
    await settle();
    expect(store().currentUniverse?.id).toBe('uA');
    await act(async () => store().setCurrentUniverse(store().universes[1]!));
    await settle();
    pending.get('uB')!.resolve([entityRow('b1', 'uB', 'From B')]);
    await settle();
    linkAnswers[0]!.resolve([{ sourceId: 'b1', targetId: 'x' }]);
    pending.get('uA')!.resolve([entityRow('a1', 'uA', 'From A')]);
    await settle();
    expect(store().entities.map((e) => e.name)).toEqual(['From B']);
    expect(store().links).toEqual([{ sourceId: 'b1', targetId: 'x' }]);
    expect(linkAnswers).toHaveLength(1);
  });

  it('drops answers that arrive after a log-out', async () => {
    const { pending, linkAnswers } = hostWithPendingLoads();
    await render(<AppRoot />);
    await settle();
    pending.get('uA')!.resolve([entityRow('a1', 'uA', 'Secret')]);
    await settle();
    await act(async () => store().logout());
    await settle();
    linkAnswers[0]!.resolve([{ sourceId: 'a1', targetId: 'b' }]);
    await settle();
    expect(store().entities).toEqual([]);
    expect(store().links).toEqual([]);
  });

  it('keeps an import when a load that was still running answers after it', async () => {
    const { pending, linkAnswers, reads } = hostWithPendingLoads();
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    await render(<AppRoot />);
    await settle();
    reads.waitForTest = false;
    const file = { entities: [{ id: 'i1', type: 'character', name: 'Imported' }], links: [] };
    await act(async () => runImport(new File([JSON.stringify(file)], 'import.json')));
    pending.get('uA')!.resolve([entityRow('a1', 'uA', 'Loaded late')]);
    linkAnswers[0]?.resolve([{ sourceId: 'a1', targetId: 'b' }]);
    await settle();
    expect(store().entities.map((e) => e.name)).toEqual(['Imported']);
    expect(store().links).toEqual([]);
  });

  it('choosing the current universe again loads nothing', async () => {
    answerHost({
      get_session: () => USER,
      get_universes: () => [universeRow('uA', 'A')],
      get_entities: () => [],
      get_links: () => [],
    });
    await render(<AppRoot />);
    await settle();
    await act(async () => store().setCurrentUniverse({ ...store().universes[0]! }));
    await settle();
    expect(commandsSent().filter((c) => c === 'get_entities')).toHaveLength(1);
  });

  it('logs a failure and keeps the records replaced before it', async () => {
    answerHost({
      get_session: () => USER,
      get_universes: () => [universeRow('uA', 'A')],
      get_entities: () => [entityRow('a1', 'uA', 'Kept')],
      get_links: () => Promise.reject('links failed'),
    });
    useAppStore.setState({ links: [{ sourceId: 'old', targetId: 'old2' }] });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await render(<AppRoot />);
    await settle();
    expect(errors).toHaveBeenCalledWith('Data load error:', 'links failed');
    expect(store().entities.map((e) => e.name)).toEqual(['Kept']);
    expect(store().links).toEqual([{ sourceId: 'old', targetId: 'old2' }]);
  });
});

describe('the window', () => {
  it('keeps the theme class in step and carries the language on its own element', async () => {
    answerHost({ get_session: () => null });
    document.documentElement.lang = 'tr';
    useAppStore.setState({ theme: 'dark', lang: 'en' });
    const container = await render(<AppRoot />);
    await settle();
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(container.firstElementChild!.getAttribute('lang')).toBe('en');
    await click(byText(container, 'TR', 'button'));
    expect(container.firstElementChild!.getAttribute('lang')).toBe('tr');
    expect(document.documentElement.lang).toBe('tr');
    await act(async () => useAppStore.getState().setTheme('light'));
    await settle();
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });

  it('opens the editor for a new record and closes it leaving nothing selected', async () => {
    answerHost({ get_session: () => USER, get_universes: () => [universeRow('uA', 'A')], get_entities: () => [], get_links: () => [] });
    useAppStore.setState({ activeView: 'lore' });
    const container = await render(<AppRoot />);
    await settle();
    expect(container.querySelector('[data-testid=editor]')).toBeNull();
    await click(byText(container, 'Yeni Öge', 'button'));
    expect(store().selectedEntity).toEqual(expect.objectContaining({ id: '', type: 'lore' }));
    expect(container.querySelector('[data-testid=editor]')?.getAttribute('data-mode')).toBe('new');
    await click(byText(container, 'close-editor', 'button'));
    expect(container.querySelector('[data-testid=editor]')).toBeNull();
    expect(store().selectedEntity).toBeNull();
  });

  it('keeps an open edit form in edit mode when a new record is asked for meanwhile', async () => {
    answerHost({ get_session: () => USER, get_universes: () => [universeRow('uA', 'A')], get_entities: () => [entityRow('e1', 'uA', 'Aren')], get_links: () => [] });
    const container = await render(<AppRoot />);
    await settle();
    await act(async () => store().setSelectedEntity(store().entities[0]!));
    await click(byText(container, '✎', 'button'));
    expect(container.querySelector('[data-testid=editor]')?.getAttribute('data-mode')).toBe('edit');
    await act(async () => store().setSelectedEntity(newRecordRequest('lore')));
    expect(container.querySelector('[data-testid=editor]')?.getAttribute('data-mode')).toBe('edit');
    await click(byText(container, 'close-editor', 'button'));
    expect(store().selectedEntity).toBeNull();
  });

  it('shows a short message instead of a blank window when a screen fails to render', async () => {
    answerHost({ get_session: () => USER, get_universes: () => [universeRow('uA', 'A')], get_entities: () => [], get_links: () => [] });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await render(<AppRoot />);
    await settle();
    // A record whose name is no text breaks its card.
    await act(async () => useAppStore.setState({ entities: [{ ...(entityRow('e', 'uA', 'x') as unknown as Entity), tags: [], name: { bad: 1 } as unknown as string }] }));
    await settle();
    expect(container.querySelector('[role=alert]')?.textContent).toBe('Bir hata oluştu');
    expect(errors).toHaveBeenCalledWith('Render error:', expect.anything(), expect.anything());
  });
});
