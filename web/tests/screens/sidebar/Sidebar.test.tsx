// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity, type Link } from '../../../src/store';
import { invoke, loadLocalPersist, type HostWrite } from '../../../src/host';
import { loadCloudApi } from '../../../src/cloud';
import { Sidebar } from '../../../src/screens/sidebar/Sidebar';
import { useNotice } from '../../../src/screens/shared/notice';
import { whenModalOpens } from '../../../src/screens/shared/modalOpening';
import { leadingSign } from '../../../src/screens/sidebar/sidebarModel';
import { byText, cleanup, click, render, settle, submit, typeInto } from '../dom';
import { answerHost, commandsSent, entityRow } from '../hostMock';

vi.mock('../../../src/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/host')>()),
  invoke: vi.fn(),
  loadLocalPersist: vi.fn(),
}));
vi.mock('../../../src/cloud', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/cloud')>()),
  loadCloudApi: vi.fn(),
}));

const USER = { id: 'usr', email: 'a@b.c' };
const UNIVERSE = { id: 'cur', name: 'Mine', createdAt: 'c' };

// One log of every host and backend write, in the order they were made.
let writes: unknown[][];
let cloud: Record<string, ReturnType<typeof vi.fn>>;
let persist: Record<string, ReturnType<typeof vi.fn>>;

function entity(id: string, name: string, type = 'character'): Entity {
  return { id, universeId: 'old', type, name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u' };
}

beforeEach(() => {
  writes = [];
  persist = {
    setLinks: vi.fn(async (source: string, links: Link[]) => void writes.push(['setLinks', source, links.map((l) => l.targetId)])),
    applyWrites: vi.fn(async (list: readonly HostWrite[]) => {
      for (const write of list) {
        writes.push(
          write.command === 'upsert_entity'
            ? ['upsertEntity', write.entity.id, write.entity.universeId]
            : ['setLinks', write.sourceId, write.links.map((l) => l.targetId)],
        );
      }
    }),
  };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  cloud = {
    createUniverse: vi.fn(async (name: string, userId: string) => void writes.push(['cloud.createUniverse', name, userId])),
    createEntity: vi.fn(async (row: { id: string; universe_id: string; user_id: string }) => {
      writes.push(['cloud.createEntity', row.id, row.universe_id, row.user_id]);
      return row;
    }),
    insertCloudLink: vi.fn(async (link: Link) => {
      writes.push(['cloud.insertCloudLink', link.sourceId, link.targetId]);
      return null;
    }),
    deleteCloudLink: vi.fn(async (s: string, t: string) => void writes.push(['cloud.deleteCloudLink', s, t])),
  };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  useAppStore.setState({ auth: { user: USER, loading: false }, currentUniverse: UNIVERSE, universes: [UNIVERSE] });
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});

afterEach(async () => {
  await cleanup();
  vi.restoreAllMocks();
});

const store = () => useAppStore.getState();

describe('sidebar lists', () => {
  it('counts records per type and lists every link with names, "?" for ends not loaded', async () => {
    useAppStore.setState({
      entities: [entity('a', 'Aren'), entity('b', 'Bastion', 'location'), entity('c', 'Cyr')],
      links: [
        { sourceId: 'a', targetId: 'b', relationshipType: 'enemy' },
        { sourceId: 'b', targetId: 'elsewhere', relationshipType: 'wizardry' },
      ],
    });
    const container = await render(<Sidebar />);
    const rows = [...container.querySelectorAll('nav button')].map((b) => b.textContent);
    expect(rows).toEqual(['Karakter2', 'Fraksiyon0', 'Lore0', 'Aile0', 'Konum1', 'Eşya0', 'Olay0', 'Organizasyon0']);
    await click(byText(container, 'Bağlantılar (2)', 'span')!.closest('button'));
    const list = [...container.querySelectorAll('[data-testid=connections-list] .absolute')].map((row) => row.textContent);
    expect(list).toEqual(['Aren→BastionDüşmansil', 'Bastion→?rel.wizardrysil']);
    // A type of no known kind gets the neutral badge colour, not the card colour on nothing.
    const badges = [...container.querySelectorAll<HTMLElement>('[data-testid=relation-badge]')].map((badge) => badge.style.background);
    expect(badges).toEqual(['rgb(196, 74, 74)', 'var(--ink-soft)']);
  });

  it('draws only the rows in view of a long list, and the rows scrolled to', async () => {
    const many = Array.from({ length: 5000 }, (_, i) => ({ sourceId: `s${i}`, targetId: `t${i}` }));
    useAppStore.setState({ entities: [entity('s4000', 'Deep')], links: many });
    const container = await render(<Sidebar />);
    await click(byText(container, 'Bağlantılar (5000)', 'span')!.closest('button'));
    const box = container.querySelector<HTMLElement>('[data-testid=connections-list]')!;
    expect(box.querySelectorAll('.absolute').length).toBeLessThan(30);
    box.scrollTop = 4000 * 26;
    await act(async () => box.dispatchEvent(new Event('scroll')));
    const shown = [...box.querySelectorAll('.absolute')].map((row) => row.textContent);
    expect(shown).toContain('Deep→?sil');
    expect(shown.length).toBeLessThan(30);
  });

  it('deleting a connection sets the source\'s remaining links on the host, then tells the backend', async () => {
    useAppStore.setState({
      entities: [entity('a', 'Aren'), entity('b', 'Bastion'), entity('c', 'Cyr')],
      links: [
        { sourceId: 'a', targetId: 'b' },
        { sourceId: 'b', targetId: 'a' },
        { sourceId: 'a', targetId: 'c' },
      ],
    });
    const container = await render(<Sidebar />);
    await click(byText(container, 'Bağlantılar (3)', 'span')!.closest('button'));
    await click(byText(container, 'sil', 'button'));
    await settle();
    expect(store().links).toEqual([
      { sourceId: 'b', targetId: 'a' },
      { sourceId: 'a', targetId: 'c' },
    ]);
    expect(writes).toEqual([
      ['setLinks', 'a', ['c']],
      ['cloud.deleteCloudLink', 'a', 'b'],
    ]);
  });
  it('a delete the host refuses gives the connection back where it stood and says why; the backend is not told', async () => {
    const links = [
      { sourceId: 'a', targetId: 'b' },
      { sourceId: 'b', targetId: 'a' },
    ];
    useAppStore.setState({ entities: [entity('a', 'Aren'), entity('b', 'Bastion')], links });
    persist.setLinks.mockRejectedValueOnce('database is locked');
    const container = await render(<Sidebar />);
    await click(byText(container, 'Bağlantılar (2)', 'span')!.closest('button'));
    await click(byText(container, 'sil', 'button'));
    await settle();
    expect(store().links).toEqual(links);
    expect(useNotice.getState().notice).toMatchObject({ key: 'graph.severFailed', reason: 'database is locked' });
    expect(cloud.deleteCloudLink).not.toHaveBeenCalled();
  });
});

describe('new universe dialog', () => {
  async function openDialog() {
    const container = await render(<Sidebar />);
    await click(byText(container, '＋ Yeni Evren', 'button'));
    return container;
  }

  it('refuses a blank name and stays open; Escape and the backdrop do nothing', async () => {
    answerHost({});
    const container = await openDialog();
    const field = container.querySelector<HTMLInputElement>('[role=dialog] input')!;
    expect(document.activeElement).toBe(field);
    await typeInto(field, '   ');
    await submit(container.querySelector('[role=dialog]'));
    await act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    await click(container.querySelector('.fixed.inset-0'));
    await settle();
    expect(container.querySelector('[role=dialog]')).not.toBeNull();
    expect(field.value).toBe('   ');
    expect(commandsSent()).toEqual([]);
  });

  it('creates a universe with the trimmed name, lists it last, makes it current and mirrors it', async () => {
    const create = vi.fn(() => ({ id: 'nu', name: 'Yeni Dünya', created_at: 't' }));
    answerHost({ create_universe: create });
    const container = await openDialog();
    await typeInto(container.querySelector('[role=dialog] input'), '  Yeni Dünya ');
    await submit(container.querySelector('[role=dialog]'));
    await settle();
    expect(create).toHaveBeenCalledWith({ name: 'Yeni Dünya' });
    expect(store().universes).toEqual([UNIVERSE, { id: 'nu', name: 'Yeni Dünya', createdAt: 't' }]);
    expect(store().currentUniverse?.id).toBe('nu');
    expect(writes).toEqual([['cloud.createUniverse', 'Yeni Dünya', 'usr']]);
    expect(container.querySelector('[role=dialog]')).toBeNull();
  });

  it('a refused create logs, adds nothing and closes the dialog', async () => {
    answerHost({ create_universe: () => Promise.reject('db gone') });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await openDialog();
    await typeInto(container.querySelector('[role=dialog] input'), 'X');
    await submit(container.querySelector('[role=dialog]'));
    await settle();
    expect(errors).toHaveBeenCalledWith('Universe creation failed:', 'db gone');
    expect(store().universes).toEqual([UNIVERSE]);
    expect(container.querySelector('[role=dialog]')).toBeNull();
    expect(writes).toEqual([]);
  });
});

describe('theme and log-out', () => {
  it('toggles the theme and logs out even when the host refuses', async () => {
    answerHost({ logout: () => Promise.reject('x') });
    useAppStore.setState({ theme: 'light' });
    const container = await render(<Sidebar />);
    await click(byText(container, 'Karanlık Tema', 'button'));
    expect(store().theme).toBe('dark');
    expect(byText(container, 'Aydınlık Tema', 'button')).not.toBeNull();
    await click(byText(container, 'Çıkış Yap', 'button'));
    await settle();
    expect(commandsSent()).toEqual(['logout']);
    expect(store().auth).toEqual({ user: null, loading: false });
    expect(store().theme).toBe('dark');
  });
});

describe('export', () => {
  it.each([
    ['a written file', () => '/tmp/x.json', 'Dışa aktarıldı.'],
    ['a cancelled dialog', () => null, null],
    ['a refused write', () => Promise.reject('Permission denied'), 'Dışa aktarma başarısız oldu.'],
  ])('%s', async (_case, answer, alertText) => {
    const exportJson = vi.fn((_args: Record<string, unknown> | undefined) => answer());
    answerHost({ export_json: exportJson });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    useAppStore.setState({ entities: [entity('a', 'Aren')], links: [{ sourceId: 'a', targetId: 'z' }] });
    const container = await render(<Sidebar />);
    await click(byText(container, 'Dışa Aktar', 'button'));
    await settle();
    const args = exportJson.mock.calls[0]![0] as unknown as { defaultName: string; content: string };
    expect(args.defaultName).toBe('Mine-export.json');
    expect(JSON.parse(args.content)).toEqual({
      entities: [entity('a', 'Aren')],
      links: [{ sourceId: 'a', targetId: 'z' }],
      exportedAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/),
    });
    if (alertText) expect(window.alert).toHaveBeenCalledWith(alertText);
    else expect(window.alert).not.toHaveBeenCalled();
    if (alertText === 'Dışa aktarma başarısız oldu.') expect(errors).toHaveBeenCalledWith('Export failed:', 'Permission denied');
  });
});

describe('dialogs over the page', () => {
  it("tells the open pop-ups of the page when the import's file chooser, the export's save dialog or a message box opens", async () => {
    answerHost({ export_json: () => '/tmp/x.json' });
    const container = await render(<Sidebar />);
    const opened = vi.fn();
    const stop = whenModalOpens(opened);
    const chooserOpened = vi.spyOn(container.querySelector<HTMLInputElement>('input[type=file]')!, 'click');
    await click(byText(container, 'İçe Aktar', 'button'));
    expect([opened.mock.calls.length, chooserOpened.mock.calls.length]).toEqual([1, 1]);
    await click(byText(container, 'Dışa Aktar', 'button'));
    await settle();
    // The save dialog, then the message that the file was written.
    expect(opened).toHaveBeenCalledTimes(3);
    expect(window.alert).toHaveBeenCalledWith('Dışa aktarıldı.');
    stop();
  });
});

describe('import', () => {
  async function importText(text: string) {
    const container = await render(<Sidebar />);
    const input = container.querySelector<HTMLInputElement>('input[type=file]')!;
    expect(input.accept).toBe('.json');
    Object.defineProperty(input, 'files', { value: [new File([text], 'in.json')], configurable: true });
    await act(async () => input.dispatchEvent(new Event('change', { bubbles: true })));
    expect(input.value).toBe('');
    await settle();
  }

  const fileRecords = [entity('e1', 'One'), entity('e2', 'Two')];
  const fileLinks: Link[] = [
    { sourceId: 'e1', targetId: 'e2', relationshipType: 'ally' },
    { sourceId: 'ghost', targetId: 'e1' },
    { sourceId: 'e1', targetId: 'x' },
  ];
  const goodFile = JSON.stringify({ entities: fileRecords, links: fileLinks, exportedAt: 'whenever' });

  // What the host holds, by universe, for the import's check.
  let held: Record<string, unknown[]>;
  beforeEach(() => {
    held = {};
    answerHost({ get_entities: (args) => held[args!.universeId as string] ?? [], get_links: () => [] });
  });

  it('writes every record and its links to the host in one transaction, then shows the file and sends it to the backend', async () => {
    useAppStore.setState({ entities: [entity('old', 'Old')] });
    await importText(goodFile);
    expect(store().entities).toEqual(fileRecords);
    expect(store().links).toEqual(fileLinks);
    expect(persist.applyWrites).toHaveBeenCalledTimes(1);
    expect(writes).toEqual([
      ['upsertEntity', 'e1', 'cur'],
      ['setLinks', 'e1', ['e2', 'x']],
      ['upsertEntity', 'e2', 'cur'],
      ['setLinks', 'e2', []],
      ['cloud.createEntity', 'e1', 'cur', 'usr'],
      ['cloud.createEntity', 'e2', 'cur', 'usr'],
      ['cloud.insertCloudLink', 'e1', 'e2'],
      ['cloud.insertCloudLink', 'ghost', 'e1'],
      ['cloud.insertCloudLink', 'e1', 'x'],
    ]);
    expect(window.alert).not.toHaveBeenCalled();
    expect(store().syncStatus).toBe('synced');
  });

  it('refuses a malformed file and changes nothing', async () => {
    const before = [entity('old', 'Old')];
    useAppStore.setState({ entities: before });
    await importText(JSON.stringify({ entities: [{ id: 'e1', type: 'character' }], links: [] }));
    expect(window.alert).toHaveBeenCalledWith('Geçersiz dosya formatı.');
    expect(store().entities).toBe(before);
    expect(writes).toEqual([]);
  });

  it('answers text that is no JSON with the read error, in the current language', async () => {
    useAppStore.setState({ lang: 'en' });
    await importText('not json');
    expect(window.alert).toHaveBeenCalledWith('File could not be read.');
    expect(writes).toEqual([]);
  });

  it('logs other link errors than a repeat and goes on', async () => {
    cloud.insertCloudLink!.mockImplementation(async (link: Link) =>
      link.sourceId === 'ghost' ? { code: '23503', message: 'fk' } : { code: '23505', message: 'dup' },
    );
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await importText(goodFile);
    expect(writes.filter(([what]) => String(what).startsWith('cloud.createEntity'))).toEqual([
      ['cloud.createEntity', 'e1', 'cur', 'usr'],
      ['cloud.createEntity', 'e2', 'cur', 'usr'],
    ]);
    expect(cloud.insertCloudLink).toHaveBeenCalledTimes(3);
    expect(errors.mock.calls).toEqual([[{ code: '23503', message: 'fk' }]]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('stops the backend writes at a failed record and leaves the file waiting for the backend, without a message', async () => {
    cloud.createEntity!.mockRejectedValue({ code: '', message: 'offline' });
    await importText(goodFile);
    expect(window.alert).not.toHaveBeenCalled();
    expect(useAppStore.getState().syncStatus).toBe('offline');
    expect(cloud.createEntity).toHaveBeenCalledTimes(1);
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
    expect(store().entities).toEqual(fileRecords);
    expect(writes.filter(([what]) => what === 'upsertEntity')).toHaveLength(2);
  });

  it('asks the host what each of the user\'s universes holds before it changes anything', async () => {
    useAppStore.setState({ universes: [UNIVERSE, { id: 'other', name: 'Other', createdAt: 'c' }] });
    await importText(goodFile);
    expect(commandsSent()).toEqual(['get_entities', 'get_entities']);
    expect(vi.mocked(invoke).mock.calls.map(([, args]) => args)).toEqual([{ universeId: 'cur' }, { universeId: 'other' }]);
    expect(store().entities).toEqual(fileRecords);
  });

  // The host would keep none of these records as the view would show them, so the file changes nothing.
  it.each([
    ['no universe is current (the host refuses new records)', () => useAppStore.setState({ currentUniverse: null }), 'Geçersiz dosya formatı.'],
    ['a record id is held in another universe (it would stay there)', () => (held.other = [entityRow('e2', 'other', 'Two')]), 'Bu dosyanın kayıtları başka bir evrene ya da başka bir hesaba ait.'],
    ['a record id is held here with another type (the first type stays)', () => (held.cur = [{ ...entityRow('e1', 'cur', 'One'), type: 'lore', createdAt: 'c' }]), 'Geçersiz dosya formatı.'],
    ['the host cannot say what it holds', () => answerHost({ get_entities: () => Promise.reject('db gone') }), 'Dosya okunamadı.'],
  ])('refuses the file when %s', async (_case, arrange, alertText) => {
    useAppStore.setState({ universes: [UNIVERSE, { id: 'other', name: 'Other', createdAt: 'c' }] });
    arrange();
    const before = [entity('old', 'Old')];
    useAppStore.setState({ entities: before });
    await importText(goodFile);
    expect(window.alert).toHaveBeenCalledWith(alertText);
    expect(store().entities).toBe(before);
    expect(writes).toEqual([]);
  });

  it('updates records it already holds here in place', async () => {
    held.cur = [{ ...entityRow('e1', 'cur', 'Old name'), createdAt: 'c' }];
    await importText(goodFile);
    expect(window.alert).not.toHaveBeenCalled();
    expect(store().entities).toEqual(fileRecords);
    expect(writes.filter(([what]) => what === 'upsertEntity')).toHaveLength(2);
  });

  it('with no records needs no universe: it empties the view and writes nothing', async () => {
    useAppStore.setState({ currentUniverse: null, entities: [entity('old', 'Old')] });
    await importText(JSON.stringify({ entities: [], links: [] }));
    expect(window.alert).not.toHaveBeenCalled();
    expect(store().entities).toEqual([]);
    expect(commandsSent()).toEqual([]);
    expect(writes).toEqual([]);
  });
});

describe('foot entries', () => {
  it.each([
    ['\uFF0B Yeni Evren', { sign: '\uFF0B', words: 'Yeni Evren' }],
    ['\uFF0B New Universe', { sign: '\uFF0B', words: 'New Universe' }],
    ['Dışa Aktar', null],
    ['A b', null],
    ['\uFF0B', null],
  ])('%j starts with a sign that stands in the icon\'s place: %j', (text, parts) => {
    expect(leadingSign(text)).toEqual(parts);
  });

  it('shows the new-universe entry with its sign in the icon\'s column and its whole text', async () => {
    const container = await render(<Sidebar />);
    const entry = [...container.querySelectorAll('aside button')].find((button) => button.textContent === '\uFF0B Yeni Evren')!;
    const sign = entry.querySelector('[aria-hidden=true]')!;
    expect([sign.textContent, sign.className.includes('w-[14px]')]).toEqual(['\uFF0B', true]);
  });
});
