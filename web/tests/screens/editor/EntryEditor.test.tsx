// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity, type Link } from '../../../src/store';
import { loadLocalPersist, type HostWrite } from '../../../src/host';
import { SYNC_QUEUE_KEY, loadCloudApi } from '../../../src/cloud';
import { EntryEditor } from '../../../src/screens/editor/EntryEditor';
import { relationLabel } from '../../../src/texts';
import { byText, chooseInDropDown, cleanup, click, deferred, openDropDown, render, settle, submit, typeInto } from '../dom';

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
const AYLA = 'aaaa0000-0000-4000-8000-000000000001';
const BORA = 'bbbb0000-0000-4000-8000-000000000002';

let writes: unknown[][];
let cloud: Record<string, ReturnType<typeof vi.fn>>;
let persist: Record<string, ReturnType<typeof vi.fn>>;
/** The journal as it stood when the record's backend request was made; the change leaves it once taken. */
let journalWhenSent: { entityId: string; action: string }[];
const journalNow = () => JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY) ?? '[]');

function entity(id: string, name: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'cur', userId: 'usr', type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c0', updatedAt: 'u0', ...fields };
}

beforeEach(() => {
  writes = [];
  journalWhenSent = [];
  localStorage.clear();
  // The host takes a save's writes as one transaction.
  persist = {
    applyWrites: vi.fn(async (list: readonly HostWrite[]) => {
      for (const write of list) {
        writes.push(write.command === 'upsert_entity' ? ['upsertEntity', write.entity.id] : ['setLinks', write.sourceId, write.links]);
      }
    }),
  };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  cloud = {
    createEntity: vi.fn(async (row: { id: string }) => {
      writes.push(['cloud.createEntity', row]);
      journalWhenSent = journalNow();
      return row;
    }),
    updateEntity: vi.fn(async (id: string, row: unknown) => {
      writes.push(['cloud.updateEntity', id, row]);
      journalWhenSent = journalNow();
      return row;
    }),
    insertCloudLink: vi.fn(async (link: Link) => {
      writes.push(['cloud.insertCloudLink', link.targetId, link.relationshipType ?? null]);
      return null;
    }),
  };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  useAppStore.setState({
    auth: { user: USER, loading: false },
    currentUniverse: UNIVERSE,
    entities: [entity(AYLA, 'Ayla'), entity(BORA, 'Bora', { type: 'faction' })],
    links: [],
  });
});

afterEach(async () => {
  await cleanup();
  vi.restoreAllMocks();
});

const store = () => useAppStore.getState();
const field = (container: HTMLElement, label: string) => {
  const caption = byText(container, label, 'label') as HTMLLabelElement | null;
  return caption ? document.getElementById(caption.htmlFor) : null;
};

// Sets the body and its caret as typing would, then releases a key.
async function typeBody(area: HTMLTextAreaElement, text: string, caret = text.length) {
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(area, text);
    area.setSelectionRange(caret, caret);
    area.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await act(async () => void area.dispatchEvent(new KeyboardEvent('keyup', { bubbles: true })));
}

describe('a new record', () => {
  it('writes the host in one transaction, then store, journal and backend in order, and closes', async () => {
    const shown = useAppStore.subscribe((state, previous) => {
      if (state.entities !== previous.entities) writes.push(['store.entities']);
      if (state.links !== previous.links) writes.push(['store.links']);
    });
    const onClose = vi.fn();
    const container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="character" />);
    expect(container.querySelector('h3')!.textContent).toBe('Yeni Öge');

    // Each type's inputs keep their text; only the chosen type's fields are written.
    await click(byText(container, 'Lore', 'button'));
    await typeInto(field(container, 'Kategori'), 'magic');
    await click(byText(container, 'Fraksiyon', 'button'));
    await typeInto(field(container, 'Hiyerarşi Notları'), 'council');
    await click(byText(container, 'Lore', 'button'));
    expect((field(container, 'Kategori') as HTMLInputElement).value).toBe('magic');
    await click(byText(container, 'Fraksiyon', 'button'));

    await typeInto(field(container, 'İsim'), ' Ember Circle ');
    await typeInto(field(container, 'Etiketler (virgülle ayır)'), ' a, ,b ,a,');

    // A row: type and label first, then the target.
    const typeChoice = container.querySelector('[role=combobox][aria-label="İlişkiler"]')!;
    await chooseInDropDown(typeChoice, 'Müttefik');
    await typeInto(container.querySelector('input[placeholder="Açıklama (opsiyonel)"]'), 'old friends');
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), 'AY');
    const matches = container.querySelector('[data-testid=relationship-matches]')!;
    expect(matches.textContent).toBe('AylaKarakter');
    await click(matches.querySelector('button'));
    expect(container.querySelector('[data-testid=relationship-rows]')!.textContent).toBe('→AylaMüttefik"old friends"kaldır');
    expect((container.querySelector('input[placeholder="Bir kayıt ara..."]') as HTMLInputElement).value).toBe('');
    expect(typeChoice.textContent).toBe('Özel');

    // A mention through "@" completion.
    const body = field(container, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)') as HTMLTextAreaElement;
    await typeBody(body, 'led by @bo and more', 10);
    const mentions = container.querySelector('[data-testid=mention-matches]')!;
    expect(mentions.textContent).toBe('BoraFraksiyon');
    await click(mentions.querySelector('button'));
    expect(body.value).toBe(`led by [[${BORA}|Bora]] and more`);
    expect(container.querySelector('[data-testid=mention-matches]')).toBeNull();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(document.activeElement).toBe(body);

    await submit(container.querySelector('form'));
    await settle();

    const saved = store().entities[2]!;
    expect(Object.keys(saved)).toEqual(['id', 'universeId', 'type', 'name', 'data', 'body', 'tags', 'imagePaths', 'createdAt', 'updatedAt']);
    expect(saved).toMatchObject({
      universeId: 'cur',
      type: 'faction',
      name: ' Ember Circle ',
      data: { leaderIds: [], memberIds: [], rivalFactionIds: [], hierarchyNotes: 'council' },
      tags: ['a', 'b', 'a'],
      imagePaths: [],
    });
    expect(saved.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(saved.createdAt).toBe(saved.updatedAt);
    expect(saved.updatedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    const expectedLinks = [
      { sourceId: saved.id, targetId: BORA },
      { sourceId: saved.id, targetId: AYLA, relationshipType: 'ally', relationshipLabel: 'old friends' },
    ];
    expect(store().links).toEqual(expectedLinks);
    shown();
    expect(persist.applyWrites).toHaveBeenCalledTimes(1);
    expect(writes).toEqual([
      ['upsertEntity', saved.id],
      ['setLinks', saved.id, expectedLinks],
      ['store.entities'],
      ['store.links'],
      ['cloud.createEntity', { id: saved.id, universe_id: 'cur', user_id: 'usr', type: 'faction', name: ' Ember Circle ', data: saved.data, body: saved.body, tags: ['a', 'b', 'a'] }],
      ['cloud.insertCloudLink', BORA, null],
      ['cloud.insertCloudLink', AYLA, 'ally'],
    ]);
    const journal = journalWhenSent;
    expect(journal).toHaveLength(1);
    // The backend took the change: it has left the journal.
    expect(journalNow()).toEqual([]);
    expect(journal[0]).toMatchObject({ entityId: saved.id, action: 'create', payload: { ...saved }, retries: 0 });
    expect(store().syncStatus).toBe('synced');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('ignores a second submit while the first save runs', async () => {
    const upsert = deferred<void>();
    persist.applyWrites!.mockReturnValueOnce(upsert.promise);
    const onClose = vi.fn();
    const container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="item" />);
    await typeInto(field(container, 'İsim'), 'Lamp');
    await submit(container.querySelector('form'));
    await submit(container.querySelector('form'));
    upsert.resolve();
    await settle();
    expect(store().entities.filter((e) => e.name === 'Lamp')).toHaveLength(1);
    expect(persist.applyWrites).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('with the backend down: offline, one more pending change, no link inserts; a refused journal still sends', async () => {
    cloud.createEntity!.mockRejectedValue({ code: '', message: 'Failed to fetch' });
    const onClose = vi.fn();
    let container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="item" />);
    await typeInto(field(container, 'İsim'), 'Lamp');
    await typeBody(field(container, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)') as HTMLTextAreaElement, `[[${AYLA}|Ayla]]`);
    await submit(container.querySelector('form'));
    await settle();
    expect(store().syncStatus).toBe('offline');
    expect(store().pendingCount).toBe(1);
    expect(cloud.insertCloudLink).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);

    await cleanup();
    useAppStore.setState({ auth: { user: USER, loading: false }, currentUniverse: UNIVERSE, syncStatus: 'synced', pendingCount: 0 });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="item" />);
    await typeInto(field(container, 'İsim'), 'Lamp 2');
    await submit(container.querySelector('form'));
    await settle();
    expect(store().entities.map((e) => e.name)).toEqual(['Lamp 2']);
    expect(persist.applyWrites).toHaveBeenCalledTimes(2);
    expect(cloud.createEntity).toHaveBeenCalledTimes(2);
    // Lamp's create waits in the journal, Lamp 2's in memory.
    expect(store().syncStatus).toBe('offline');
    expect(store().pendingCount).toBe(2);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('logs a refused link insert, ignores "23505", and still ends synced', async () => {
    cloud.insertCloudLink!.mockResolvedValueOnce({ code: '23505', message: 'dup', details: null, hint: null });
    cloud.insertCloudLink!.mockResolvedValueOnce({ code: '42501', message: 'denied', details: null, hint: null });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const container = await render(<EntryEditor onClose={() => {}} editEntity={null} presetType="item" />);
    await typeInto(field(container, 'İsim'), 'Lamp');
    await typeBody(field(container, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)') as HTMLTextAreaElement, `[[${AYLA}|A]][[${BORA}|B]]`);
    await submit(container.querySelector('form'));
    await settle();
    expect(logged.mock.calls).toEqual([['Link error:', { code: '42501', message: 'denied', details: null, hint: null }]]);
    expect(store().syncStatus).toBe('synced');
  });
});

describe('a save the host refuses', () => {
  it('leaves the editor open with the input as typed and says why; store, journal and backend stay untouched; the next "Güncelle" saves', async () => {
    const ayla = entity(AYLA, 'Ayla');
    const before = { entities: store().entities, links: store().links, syncStatus: store().syncStatus };
    persist.applyWrites!.mockRejectedValueOnce('database is locked');
    const onClose = vi.fn();
    const container = await render(<EntryEditor onClose={onClose} editEntity={ayla} presetType="character" />);
    await typeInto(field(container, 'İsim'), 'Ayla Kaya');
    await typeInto(field(container, 'Etiketler (virgülle ayır)'), 'a, b');
    await submit(container.querySelector('form'));
    await settle();

    const refusal = container.querySelector('[data-testid=save-refusal]')!;
    expect([refusal.getAttribute('role'), refusal.textContent]).toEqual(['alert', 'Kaydedilemedi: database is locked']);
    expect(onClose).not.toHaveBeenCalled();
    expect((field(container, 'İsim') as HTMLInputElement).value).toBe('Ayla Kaya');
    expect((field(container, 'Etiketler (virgülle ayır)') as HTMLInputElement).value).toBe('a, b');
    expect(container.querySelector('form')!.getAttribute('aria-busy')).toBe('false');
    expect({ entities: store().entities, links: store().links, syncStatus: store().syncStatus }).toEqual(before);
    expect(store().entities[0]).toBe(before.entities[0]);
    expect(localStorage.getItem(SYNC_QUEUE_KEY)).toBeNull();
    expect(cloud.updateEntity).not.toHaveBeenCalled();

    // The form still takes edits, and a second submit saves.
    await typeInto(field(container, 'İsim'), 'Ayla Yıldız');
    await submit(container.querySelector('form'));
    expect(container.querySelector('[data-testid=save-refusal]')).toBeNull();
    await settle();
    expect(store().entities[0]!.name).toBe('Ayla Yıldız');
    expect(cloud.updateEntity).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a refusal in English', 'en', () => persist.applyWrites!.mockRejectedValueOnce('database or disk is full'), 'Could not save: database or disk is full'],
    ['a host module that does not load', 'tr', () => vi.mocked(loadLocalPersist).mockRejectedValueOnce(new TypeError('Importing a module script failed.')), 'Kaydedilemedi: Importing a module script failed.'],
  ] as const)('says so for %s, and a new record is not added', async (_, lang, refuse, text) => {
    refuse();
    useAppStore.setState({ lang });
    const container = await render(<EntryEditor onClose={vi.fn()} editEntity={null} presetType="item" />);
    await typeInto(field(container, lang === 'en' ? 'Name' : 'İsim'), 'Lamp');
    await submit(container.querySelector('form'));
    await settle();
    expect(container.querySelector('[data-testid=save-refusal]')!.textContent).toBe(text);
    expect(store().entities.map((e) => e.name)).toEqual(['Ayla', 'Bora']);
  });
});

describe('editing', () => {
  it('fills the form, keeps incoming links and the images the store has now', async () => {
    const edited = entity(AYLA, 'Ayla', { data: { status: 'dead', aliases: ['Kara'], affiliationIds: ['zzz'] }, tags: ['x', 'y'], body: 'b', imagePaths: ['one'] });
    useAppStore.setState({
      entities: [edited, entity(BORA, 'Bora', { type: 'faction' })],
      links: [{ sourceId: BORA, targetId: AYLA, relationshipType: 'enemy', relationshipLabel: 'feud' }],
    });
    const onClose = vi.fn();
    const container = await render(<EntryEditor onClose={onClose} editEntity={edited} presetType="character" />);
    expect(container.querySelector('h3')!.textContent).toBe('Kaydı Düzenle');
    expect(byText(container, 'Karakter', 'button')).toBeNull();
    expect(field(container, 'Durum')!.textContent).toBe('Ölü');
    expect((field(container, 'Nam-ı Diğer (virgülle ayır)') as HTMLInputElement).value).toBe('Kara');
    expect((field(container, 'Etiketler (virgülle ayır)') as HTMLInputElement).value).toBe('x, y');
    expect(container.querySelector('[data-testid=relationship-rows]')!.textContent).toBe('←BoraDüşman"feud"kaldır');
    // The record itself is never offered; a record with only an incoming row is, for the other way.
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), 'a');
    expect(container.querySelector('[data-testid=relationship-matches]')!.textContent).toBe('BoraFraksiyon');
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), '');

    // An upload finished while the editor was open.
    act(() => store().updateEntity(AYLA, { imagePaths: ['one', 'two'] }));
    await submit(container.querySelector('form'));
    await settle();

    const saved = store().entities[0]!;
    expect(saved.userId).toBe('usr');
    expect(saved.imagePaths).toEqual(['one', 'two']);
    expect(saved.createdAt).toBe('c0');
    expect(saved.data).toEqual({ status: 'dead', aliases: ['Kara'], affiliationIds: [] });
    expect(store().links).toEqual([{ sourceId: BORA, targetId: AYLA, relationshipType: 'enemy', relationshipLabel: 'feud' }]);
    expect(writes.slice(0, 3)).toEqual([
      ['upsertEntity', AYLA],
      ['setLinks', AYLA, []],
      ['setLinks', BORA, [{ sourceId: BORA, targetId: AYLA, relationshipType: 'enemy', relationshipLabel: 'feud' }]],
    ]);
    expect(cloud.updateEntity).toHaveBeenCalledWith(AYLA, expect.objectContaining({ id: AYLA, name: 'Ayla' }));
    expect(journalWhenSent[0]!.action).toBe('update');
  });

  it('shows an imported status as an extra choice and saves what it shows; leaves out list entries that are not text', async () => {
    const odd = entity(AYLA, 'Ayla', { data: { status: 'kayıp', aliases: [{ x: 1 }, 'Kara', 7] }, tags: [{} as unknown as string, 'x'] });
    useAppStore.setState({ entities: [odd] });
    const container = await render(<EntryEditor onClose={vi.fn()} editEntity={odd} presetType="character" />);
    const status = field(container, 'Durum');
    expect(status!.textContent).toBe('kayıp');
    expect(await openDropDown(status)).toEqual(['Hayatta', 'Ölü', 'Bilinmiyor', 'kayıp']);
    expect((field(container, 'Nam-ı Diğer (virgülle ayır)') as HTMLInputElement).value).toBe('Kara');
    expect((field(container, 'Etiketler (virgülle ayır)') as HTMLInputElement).value).toBe('x');

    // Another choice and back: the stored value stays on offer.
    await chooseInDropDown(status, 'Ölü');
    expect(status!.textContent).toBe('Ölü');
    await chooseInDropDown(status, 'kayıp');
    await submit(container.querySelector('form'));
    await settle();
    expect(store().entities[0]!.data).toEqual({ status: 'kayıp', aliases: ['Kara'], affiliationIds: [] });
    expect(store().entities[0]!.tags).toEqual(['x']);
  });

  it('"✕" and the cancel button close without writing', async () => {
    const onClose = vi.fn();
    const container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="event" />);
    await typeInto(field(container, 'İsim'), 'Never');
    await click(byText(container, '✕', 'button'));
    await click(byText(container, 'İptal', 'button'));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(store().entities).toHaveLength(2);
    expect(persist.applyWrites).not.toHaveBeenCalled();
  });
});

describe('relationship rows while the editor is open', () => {
  const CEM = 'cccc0000-0000-4000-8000-000000000003';
  const rowTexts = (container: HTMLElement) =>
    [...container.querySelectorAll('[data-testid=relationship-rows] li')].map((row) => row.textContent);

  async function addRow(container: HTMLElement, search: string, type: string) {
    await chooseInDropDown(container.querySelector('[role=combobox][aria-label="İlişkiler"]'), relationLabel(type, 'tr'));
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), search);
    await click(container.querySelector('[data-testid=relationship-matches] button'));
  }

  it('keeps the rows the user added or removed when records or links change elsewhere', async () => {
    const edited = entity(AYLA, 'Ayla');
    useAppStore.setState({
      entities: [edited, entity(BORA, 'Bora', { type: 'faction' }), entity(CEM, 'Cem')],
      links: [
        { sourceId: BORA, targetId: AYLA, relationshipType: 'enemy' },
        { sourceId: AYLA, targetId: CEM, relationshipType: 'ally' },
      ],
    });
    const container = await render(<EntryEditor onClose={() => {}} editEntity={edited} presetType="character" />);
    expect(rowTexts(container)).toEqual(['←BoraDüşmankaldır', '→CemMüttefikkaldır']);
    await click(byText(container, '←BoraDüşmankaldır', 'li')!.querySelector('button'));
    await addRow(container, 'bo', 'rival');
    expect(rowTexts(container)).toEqual(['→CemMüttefikkaldır', '→BoraRakipkaldır']);

    // An upload ends: the store replaces the record.
    act(() => store().updateEntity(AYLA, { imagePaths: ['new'] }));
    expect(rowTexts(container)).toEqual(['→CemMüttefikkaldır', '→BoraRakipkaldır']);
    // A link made and one severed on the map: only the untouched rows follow.
    act(() => store().setLinks([{ sourceId: BORA, targetId: AYLA, relationshipType: 'enemy' }, { sourceId: CEM, targetId: AYLA, relationshipType: 'mentor' }]));
    expect(rowTexts(container)).toEqual(['→BoraRakipkaldır', '←CemMentorkaldır']);

    await submit(container.querySelector('form'));
    await settle();
    expect(store().links).toEqual([
      { sourceId: CEM, targetId: AYLA, relationshipType: 'mentor' },
      { sourceId: AYLA, targetId: BORA, relationshipType: 'rival', relationshipLabel: '' },
    ]);
  });

  it('keeps an incoming link and adds the outgoing one for the same record', async () => {
    const edited = entity(AYLA, 'Ayla');
    useAppStore.setState({ links: [{ sourceId: BORA, targetId: AYLA, relationshipType: 'enemy', relationshipLabel: 'feud' }] });
    const container = await render(<EntryEditor onClose={() => {}} editEntity={edited} presetType="character" />);
    await addRow(container, 'bo', 'ally');
    expect(rowTexts(container)).toEqual(['←BoraDüşman"feud"kaldır', '→BoraMüttefikkaldır']);
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), 'bo');
    expect(container.querySelector('[data-testid=relationship-matches]')).toBeNull();

    await submit(container.querySelector('form'));
    await settle();
    expect(store().links).toEqual([
      { sourceId: BORA, targetId: AYLA, relationshipType: 'enemy', relationshipLabel: 'feud' },
      { sourceId: AYLA, targetId: BORA, relationshipType: 'ally', relationshipLabel: '' },
    ]);
  });

  it('isolates names and labels for direction in the rows and both drop-down lists', async () => {
    const name = 'Bora\u202E evil';
    useAppStore.setState({ entities: [entity(AYLA, 'Ayla'), entity(BORA, name, { type: 'faction' })] });
    const container = await render(<EntryEditor onClose={() => {}} editEntity={null} presetType="character" />);
    await typeInto(container.querySelector('input[placeholder="Bir kayıt ara..."]'), 'bo');
    expect(container.querySelector('[data-testid=relationship-matches] bdi')!.textContent).toBe(name);
    await typeInto(container.querySelector('input[placeholder="Açıklama (opsiyonel)"]'), '\u202Eeski');
    await click(container.querySelector('[data-testid=relationship-matches] button'));
    expect([...container.querySelectorAll('[data-testid=relationship-rows] bdi')].map((bdi) => bdi.textContent)).toEqual([name, '\u202Eeski']);
    await typeBody(field(container, 'Gövde Metni (bir kayda atıf yapmak için @ yazın)') as HTMLTextAreaElement, '@bo');
    expect(container.querySelector('[data-testid=mention-matches] bdi')!.textContent).toBe(name);
  });
});

describe('keyboard', () => {
  const tab = async (shiftKey = false) => {
    await act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true })));
  };

  it('puts the focus in the name field, keeps Tab inside and gives the focus back when it closes', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const container = await render(<EntryEditor onClose={() => {}} editEntity={null} presetType="item" />);
    expect(document.activeElement).toBe(field(container, 'İsim'));
    byText(container, 'İptal', 'button')!.focus();
    await tab();
    expect(document.activeElement!.textContent).toBe('✕');
    await tab(true);
    expect(document.activeElement!.textContent).toBe('İptal');
    await tab(true);
    expect(document.activeElement!.textContent).toBe('Oluştur');
    // A press on the backdrop keeps the focus where it is.
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    container.firstElementChild!.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);

    await cleanup();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});
