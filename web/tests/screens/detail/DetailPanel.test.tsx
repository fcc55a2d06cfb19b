// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isDeleted, useAppStore, type Entity, type Link } from '../../../src/store';
import { useNotice } from '../../../src/screens/shared/notice';
import { loadLocalPersist } from '../../../src/host/loadLocalPersist';
import { invoke } from '../../../src/host/invoke';
import { loadCloudApi } from '../../../src/cloud/loadCloudApi';
import { createCloudApi } from '../../../src/cloud/client';
import { SYNC_QUEUE_KEY, loadSyncQueue } from '../../../src/cloud';
import { DetailPanel } from '../../../src/screens/detail/DetailPanel';
import { whenModalOpens } from '../../../src/screens/shared/modalOpening';
import { byText, cleanup, click, deferred, render, settle } from '../dom';

// The module files themselves, so the journal-and-status path of the cloud
// mirror gets the same stand-ins as the panel.
vi.mock('../../../src/host/loadLocalPersist', () => ({ loadLocalPersist: vi.fn() }));
vi.mock('../../../src/cloud/loadCloudApi', () => ({ loadCloudApi: vi.fn() }));
vi.mock('../../../src/host/invoke', () => ({ invoke: vi.fn() }));

const USER = { id: '3b9f2c1e-8d4a-4f6b-9e2d-7c1a5b3e9f04', email: 'a@b.c' };
const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'bbbbbbbb-0000-4000-8000-000000000002';
const C = 'cccccccc-0000-4000-8000-000000000003';
const GONE = 'dddddddd-0000-4000-8000-000000000004';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function record(id: string, name: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name, data: { status: 'alive' }, body: '', tags: [], imagePaths: [], createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-02T00:00:00.000Z', ...fields };
}

// Every write of a delete or an upload, in the order it happened.
let writes: string[];
let persist: Record<string, ReturnType<typeof vi.fn>>;
let cloud: Record<string, ReturnType<typeof vi.fn>>;
let onEdit: ReturnType<typeof vi.fn<(entity: Entity) => void>>;
let unsubscribe: () => void;
/** The journal as it stood when the backend delete was sent; the change leaves it once taken. */
let journalWhenSent: ReturnType<typeof loadSyncQueue>;

const store = () => useAppStore.getState();
const panel = () => document.querySelector<HTMLElement>('.detail-panel');
const confirmation = () => document.querySelector('[data-testid=delete-confirmation]');

beforeEach(() => {
  writes = [];
  journalWhenSent = [];
  localStorage.clear();
  persist = {
    deleteEntity: vi.fn(async (id: string) => void writes.push(`host.delete_entity ${id}`)),
    upsertEntity: vi.fn(async (entity: Entity) => void writes.push(`host.upsert_entity ${entity.id}`)),
  };
  vi.mocked(loadLocalPersist).mockImplementation(async () => {
    writes.push('host.load');
    return persist as never;
  });
  cloud = {
    deleteEntity: vi.fn(async (id: string) => {
      writes.push(`cloud.deleteEntity ${id}`);
      journalWhenSent = loadSyncQueue();
    }),
    uploadImage: vi.fn(async () => 'https://cloud.test/storage/v1/object/public/images/new.png'),
  };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
    if (key === SYNC_QUEUE_KEY) writes.push('journal');
    setItem.call(this, key, value);
  });
  onEdit = vi.fn();
  useNotice.setState({ notice: null });
  vi.mocked(invoke).mockReset();
  useAppStore.setState({ auth: { user: USER, loading: false }, lang: 'tr' });
  unsubscribe = useAppStore.subscribe((state, previous) => {
    if (state.entities !== previous.entities) writes.push('store.entities');
    if (state.links !== previous.links) writes.push('store.links');
    if (state.syncStatus !== previous.syncStatus || state.pendingCount !== previous.pendingCount) {
      writes.push(`status ${state.syncStatus} ${state.pendingCount}`);
    }
    if (state.selectedEntity !== previous.selectedEntity) writes.push(`selected ${state.selectedEntity?.name ?? 'none'}`);
  });
});

afterEach(async () => {
  unsubscribe();
  await cleanup();
});

async function show(entities: Entity[], links: Link[], selected: Entity | null) {
  useAppStore.setState({ entities, links });
  const container = await render(<DetailPanel onEdit={onEdit} />);
  if (selected) await act(async () => store().setSelectedEntity(selected));
  writes = [];
  return container;
}

describe('open and closed', () => {
  it('is absent without a selection, closed for a blank record and open for a record', async () => {
    const ayla = record(A, 'Ayla');
    await show([ayla], [], null);
    expect(document.querySelector('.scrim')).toBeNull();
    expect(panel()).toBeNull();
    await act(async () => store().setSelectedEntity(record('', '')));
    expect(document.querySelector('.scrim')!.className).toBe('scrim');
    expect(panel()!.className).toBe('detail-panel');
    await act(async () => store().setSelectedEntity(ayla));
    expect(document.querySelector('.scrim')!.className).toBe('scrim open');
    expect(panel()!.className).toBe('detail-panel open');
    await click(document.querySelector('.scrim'));
    expect(store().selectedEntity).toBeNull();
    expect(panel()).toBeNull();
  });

  it('"✎" hands the shown record to the root', async () => {
    const ayla = record(A, 'Ayla');
    await show([ayla], [], ayla);
    await click(byText(panel()!, '✎', 'button'));
    expect(onEdit).toHaveBeenCalledWith(ayla);
  });
});

describe('content', () => {
  it('isolates for direction every name shown inside text, and a name chip takes Enter like a button', async () => {
    const OVERRIDE = '\u202Eevil';
    const ayla = record(A, `${OVERRIDE} Ayla`, {
      data: { status: 'alive', aliases: [{ bad: true }, `${OVERRIDE} alias`], affiliationIds: [C] },
      body: `Met [[${B}|x]] once.`,
    });
    const bilge = record(B, `${OVERRIDE} Bilge`, { body: `about [[${A}|Ayla]]` });
    const cem = record(C, `${OVERRIDE} Cem`, { type: 'faction' });
    await show([ayla, bilge, cem], [{ sourceId: A, targetId: B, relationshipType: `odd${OVERRIDE}`, relationshipLabel: `${OVERRIDE} label` }], ayla);
    const isolated = [...panel()!.querySelectorAll('bdi')].map((bdi) => bdi.textContent);
    for (const text of [`${OVERRIDE} alias`, `${OVERRIDE} Cem`, `rel.odd${OVERRIDE}`, `${OVERRIDE} Bilge`, `${OVERRIDE} label`]) {
      expect(isolated).toContain(text);
    }
    // The body's chip and the backlink.
    expect(isolated.filter((text) => text === `${OVERRIDE} Bilge`)).toHaveLength(3);
    expect(panel()!.textContent).toContain(`nam-ı diğer "${OVERRIDE} alias"`);

    const chip = byText(panel()!, `@${OVERRIDE} Cem`, '[role=button]')!;
    expect(chip.tabIndex).toBe(0);
    await act(async () => void chip.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    expect(store().selectedEntity).toBe(cem);
  });

  it('shows the blocks of a record in English, with chips and backlinks that select', async () => {
    const ayla = record(A, 'Ayla', {
      data: { status: 'dead', aliases: ['Kor'], affiliationIds: [C, GONE] },
      tags: ['kuzey', 'sürgün'],
      body: `Met [[${B}|Old name]] and [[${GONE}|Lost]].`,
    });
    const bilge = record(B, 'Bilge', { body: `about [[${A}|Ayla]]` });
    const cem = record(C, 'Cem', { type: 'faction' });
    await act(async () => store().setLang('en'));
    await show([ayla, bilge, cem], [{ sourceId: B, targetId: A, relationshipType: 'mentor', relationshipLabel: 'taught her' }], ayla);
    const text = panel()!.textContent!;
    for (const part of ['Character · #aaaaa', 'Ayla', 'aka "Kor"', 'Status● Dead', 'Affiliated Group@Cem', 'Relationships', 'Mentor@Bilge— taught her', 'Tagskuzeysürgün', 'Images (0)', 'Met @Bilge and @Lost.', 'Other notes referencing this page (1)→Bilge']) {
      expect(text).toContain(part);
    }
    // Only the body's chips name a record by attribute.
    expect([...panel()!.querySelectorAll('[data-entity-id]')].map((chip) => [chip.getAttribute('data-entity-id'), chip.textContent])).toEqual([
      [B, '@Bilge'],
      [GONE, '@Lost'],
    ]);

    await click(byText(panel()!, '@Cem', '[role=button]'));
    expect(store().selectedEntity).toBe(cem);
    expect(panel()!.textContent).toContain('Faction · #ccccc');
    await act(async () => store().setSelectedEntity(ayla));
    await click(byText(panel()!, '→Bilge', 'button'));
    expect(store().selectedEntity).toBe(bilge);
  });

  it('shows hostile names and bodies as the characters typed, creating no element from them', async () => {
    const hostile = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script>&amp; "q" \'s\'';
    const ayla = record(A, hostile, { body: `${hostile} [[${B}|<b>bold</b>]]`, tags: ['<i>t</i>'], data: { aliases: ['<u>u</u>'] } });
    const bilge = { ...record(B, '<svg onload=alert(1)>'), body: `[[${A}|x]]` };
    await show([ayla, bilge], [{ sourceId: A, targetId: B }], ayla);
    const root = panel()!;
    expect(root.querySelector('h2')!.textContent).toBe(hostile);
    expect(root.textContent).toContain(`${hostile} @<svg onload=alert(1)>`);
    expect(root.textContent).toContain('<i>t</i>');
    expect(root.textContent).toContain('"<u>u</u>"');
    expect(root.querySelectorAll('script, b, i, u, svg:not([aria-hidden]), img').length).toBe(0);
    expect((window as { __pwned?: number }).__pwned).toBeUndefined();
  });
});

describe('chip clicks anywhere in the page', () => {
  it('select a loaded record while the panel is in the layout, also without a selection; a gone record does nothing', async () => {
    const ayla = record(A, 'Ayla');
    const bilge = record(B, 'Bilge');
    await show([ayla, bilge], [], null);
    const elsewhere = document.createElement('p');
    elsewhere.innerHTML = `<span data-entity-id="${B}"><em>deep</em></span><span data-entity-id="${GONE}">gone</span><span>plain</span>`;
    document.body.append(elsewhere);
    await click(elsewhere.querySelector('em'));
    expect(store().selectedEntity).toBe(bilge);
    await click(elsewhere.querySelector(`[data-entity-id="${GONE}"]`));
    await click(byText(elsewhere, 'plain', 'span'));
    expect(store().selectedEntity).toBe(bilge);

    // A body chip of a deleted record keeps its stored name and selects nothing.
    await act(async () => store().setSelectedEntity(record(C, 'Cem', { body: `[[${GONE}|Lost]] [[${A}|Ayla]]` })));
    await click(byText(panel()!, '@Lost', 'span'));
    expect(store().selectedEntity!.name).toBe('Cem');
    await click(byText(panel()!, '@Ayla', 'span'));
    expect(store().selectedEntity).toBe(ayla);

    await cleanup();
    useAppStore.setState({ entities: [ayla, bilge], selectedEntity: null });
    await click(elsewhere.querySelector('em'));
    expect(store().selectedEntity).toBeNull();
    elsewhere.remove();
  });
});

describe('delete', () => {
  const ayla = record(A, 'Ayla');
  const bilge = record(B, 'Bilge', { body: `[[${A}|Ayla]]` });
  const links: Link[] = [
    { sourceId: A, targetId: B },
    { sourceId: B, targetId: A, relationshipType: 'ally' },
    { sourceId: B, targetId: C },
  ];

  async function confirmDelete() {
    await click(byText(panel()!, '✕', 'button'));
    expect(confirmation()!.textContent).toContain('Bu kaydı kalıcı olarak silmek istediğinize emin misiniz?');
    await click(byText(confirmation()!, 'Sil', 'button'));
    await settle();
  }

  it('changes the view, then the host, and once the host has deleted it the journal, the backend and the status, then closes', async () => {
    await show([ayla, bilge], links, ayla);
    await confirmDelete();
    expect(writes).toEqual([
      'store.entities',
      'store.links',
      'host.load',
      `host.delete_entity ${A}`,
      'journal',
      `cloud.deleteEntity ${A}`,
      // The backend took the change: it leaves the journal, and nothing waits.
      'journal',
      'selected none',
    ]);
    expect(loadSyncQueue()).toEqual([]);
    expect([store().syncStatus, store().pendingCount]).toEqual(['synced', 0]);
    expect(store().entities).toEqual([bilge]);
    expect(store().links).toEqual([{ sourceId: B, targetId: C }]);
    const [entry] = journalWhenSent;
    expect(Object.keys(entry!)).toEqual(['id', 'entityId', 'action', 'payload', 'retries', 'createdAt', 'userId']);
    expect(entry).toMatchObject({ entityId: A, action: 'delete', payload: { id: A }, retries: 0, userId: USER.id });
    expect(entry!.payload).toEqual({ id: A });
    expect(entry!.id).toMatch(UUID);
    expect(entry!.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(panel()).toBeNull();
  });

  it('a refused backend write sets offline with one more pending change; the record stays deleted', async () => {
    cloud.deleteEntity!.mockRejectedValue({ code: '', message: 'unreachable' });
    await show([ayla, bilge], links, ayla);
    await confirmDelete();
    expect(store().syncStatus).toBe('offline');
    expect(store().pendingCount).toBe(1);
    expect(store().entities).toEqual([bilge]);
    expect(isDeleted(store().deletions, A)).toBe(true);
    expect(panel()).toBeNull();
  });

  it('a delete the host refuses is taken back where it stood, with a notice; nothing is journalled or mirrored and the panel stays', async () => {
    persist.deleteEntity!.mockRejectedValue('database is locked');
    const other = record(C, 'Cem');
    await show([ayla, bilge, other], links, ayla);
    await confirmDelete();
    expect(store().entities).toEqual([ayla, bilge, other]);
    expect(store().links).toEqual(links);
    expect(isDeleted(store().deletions, A)).toBe(false);
    expect(useNotice.getState().notice).toMatchObject({ key: 'detail.deleteFailed', reason: 'database is locked' });
    expect(writes).toEqual(['store.entities', 'store.links', 'host.load', 'store.entities', 'store.links']);
    expect(loadSyncQueue()).toEqual([]);
    expect(cloud.deleteEntity).not.toHaveBeenCalled();
    expect(store().syncStatus).toBe('synced');
    expect(panel()!.querySelector('h2')!.textContent).toBe('Ayla');
    expect(confirmation()).toBeNull();
    expect(byText(panel()!, '✎', 'button')!.matches(':disabled')).toBe(false);
  });

  it('a journal that local storage refuses still sends the delete, whose answer sets the status, and closes', async () => {
    vi.mocked(Storage.prototype.setItem).mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    cloud.deleteEntity!.mockRejectedValue({ code: '', message: 'unreachable' });
    await show([ayla, bilge], links, ayla);
    await confirmDelete();
    expect(writes).toEqual(['store.entities', 'store.links', 'host.load', `host.delete_entity ${A}`, 'status offline 0', 'status offline 1', 'selected none']);
    expect(cloud.deleteEntity).toHaveBeenCalledWith(A);
    expect(panel()).toBeNull();
  });

  it('a second "Sil" while the backend has not answered deletes nothing more', async () => {
    const answer = deferred<void>();
    cloud.deleteEntity!.mockReturnValue(answer.promise);
    await show([ayla, bilge], links, ayla);
    await confirmDelete();
    await click(byText(confirmation()!, 'Sil', 'button'));
    await settle();
    expect(loadSyncQueue()).toHaveLength(1);
    await act(async () => answer.resolve());
    await settle();
    expect(loadSyncQueue()).toEqual([]);
    expect(persist.deleteEntity).toHaveBeenCalledTimes(1);
    expect(cloud.deleteEntity).toHaveBeenCalledTimes(1);
    expect(panel()).toBeNull();
  });

  it('keeps showing the record until the backend answers, and leaves another record shown meanwhile open', async () => {
    const answer = deferred<void>();
    cloud.deleteEntity!.mockReturnValue(answer.promise);
    await show([ayla, bilge], links, ayla);
    await confirmDelete();
    expect(panel()!.querySelector('h2')!.textContent).toBe('Ayla');
    expect(panel()!.textContent).not.toContain('İlişkiler');
    await act(async () => store().setSelectedEntity(bilge));
    await act(async () => answer.resolve());
    await settle();
    expect(store().selectedEntity).toBe(bilge);
    expect(panel()!.querySelector('h2')!.textContent).toBe('Bilge');
    // Its backlink to the deleted record has gone with it.
    expect(panel()!.textContent).not.toContain('Bu sayfaya');
  });

  it('while the backend has not answered, "✎" and the add tile are switched off and do nothing', async () => {
    const answer = deferred<void>();
    cloud.deleteEntity!.mockReturnValue(answer.promise);
    await show([ayla, bilge], links, ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    expect(panel()!.querySelector('input[type=file]')).not.toBeNull();
    await confirmDelete();
    // The chooser that was open closes with the delete.
    expect(panel()!.querySelector('input[type=file]')).toBeNull();
    const edit = byText(panel()!, '✎', 'button')!;
    const add = panel()!.querySelector<HTMLButtonElement>('[data-testid=add-image]')!;
    expect([edit.matches(':disabled'), add.matches(':disabled')]).toEqual([true, true]);
    // A click that gets through anyway (the button's own handler) still does nothing.
    await act(async () => {
      edit.removeAttribute('disabled');
      add.removeAttribute('disabled');
    });
    await click(edit);
    await click(add);
    expect(onEdit).not.toHaveBeenCalled();
    expect(panel()!.querySelector('input[type=file]')).toBeNull();
    await act(async () => answer.resolve());
    await settle();
    expect(panel()).toBeNull();
  });

  it('without a signed-in user only the store and the host are written', async () => {
    useAppStore.setState({ auth: { user: null, loading: false } });
    await show([ayla], links, ayla);
    await confirmDelete();
    expect(writes).toEqual(['store.entities', 'store.links', 'host.load', `host.delete_entity ${A}`, 'selected none']);
    expect(loadSyncQueue()).toEqual([]);
  });

  it('the confirmation closes by cancel, and when another record is shown', async () => {
    await show([ayla, bilge], links, ayla);
    await click(byText(panel()!, '✕', 'button'));
    await click(byText(confirmation()!, 'İptal', 'button'));
    expect(confirmation()).toBeNull();
    await click(byText(panel()!, '✕', 'button'));
    await click(byText(panel()!, '@Bilge', '[role=button]'));
    expect(store().selectedEntity).toBe(bilge);
    expect(confirmation()).toBeNull();
    expect(writes).toEqual(['selected Bilge']);
  });
});

describe('modals of the panel', () => {
  it('tells the open pop-ups of the page when the delete confirmation or the image file chooser opens', async () => {
    const ayla = record(A, 'Ayla');
    await show([ayla], [], ayla);
    const opened = vi.fn();
    const stop = whenModalOpens(opened);
    await click(byText(panel()!, '✕', 'button'));
    expect(opened).toHaveBeenCalledTimes(1);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    const field = panel()!.querySelector<HTMLInputElement>('input[type=file]')!;
    const chooserOpened = vi.spyOn(field, 'click');
    await click(panel()!.querySelector('[data-testid=choose-image]'));
    expect([opened.mock.calls.length, chooserOpened.mock.calls.length]).toEqual([2, 1]);
    stop();
  });
});

describe('image upload', () => {
  const ADDRESS = 'https://cloud.test/storage/v1/object/public/images/new.png';

  async function choose(file: File | null) {
    const input = panel()!.querySelector<HTMLInputElement>('input[type=file]')!;
    expect(input.accept).toBe('image/*');
    Object.defineProperty(input, 'files', { configurable: true, value: file ? [file] : [] });
    await act(async () => input.dispatchEvent(new Event('change', { bubbles: true })));
    await settle();
  }
  const chooserOpen = () => panel()!.querySelector('input[type=file]') !== null;
  const png = () => new File([new Uint8Array([1, 2])], 'p.png', { type: 'image/png' });

  it('appends the address in the store and the shown record, writes the host with updatedAt unchanged, then closes the row', async () => {
    const ayla = record(A, 'Ayla', { imagePaths: ['data:image/png;base64,AA=='] });
    await show([ayla, record(B, 'Bilge')], [], ayla);
    expect(chooserOpen()).toBe(false);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    expect(chooserOpen()).toBe(true);
    // The row's own button, in the page's style and language, opens the hidden field's chooser.
    const field = panel()!.querySelector<HTMLInputElement>('input[type=file]')!;
    const opened = vi.spyOn(field, 'click').mockImplementation(() => undefined);
    const button = panel()!.querySelector<HTMLButtonElement>('[data-testid=choose-image]')!;
    expect([button.textContent, document.activeElement === button, field.className]).toEqual(['Görsel Seç', true, 'hidden']);
    await click(button);
    expect(opened).toHaveBeenCalledTimes(1);
    await choose(png());
    expect(cloud.uploadImage).toHaveBeenCalledWith(expect.any(File), USER.id, A);
    const grown = { ...ayla, imagePaths: ['data:image/png;base64,AA==', ADDRESS] };
    expect(store().entities[0]).toEqual(grown);
    expect(store().selectedEntity).toEqual(grown);
    expect(persist.upsertEntity).toHaveBeenCalledWith(grown);
    expect(persist.upsertEntity!.mock.calls[0]![0].updatedAt).toBe('2024-01-02T00:00:00.000Z');
    expect(writes).toEqual(['store.entities', 'selected Ayla', 'host.load', `host.upsert_entity ${A}`]);
    expect(panel()!.textContent).toContain('Görseller (2)');
    expect([...panel()!.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual(['data:image/png;base64,AA==', ADDRESS]);
    expect(chooserOpen()).toBe(false);
    expect(loadSyncQueue()).toEqual([]);
  });

  it('gives a record without a list its first image', async () => {
    const bare = { ...record(A, 'Ayla') } as Partial<Entity>;
    delete bare.imagePaths;
    useAppStore.setState({ entities: [bare as Entity] });
    await show([bare as Entity], [], bare as Entity);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    expect(store().entities[0]!.imagePaths).toEqual([ADDRESS]);
  });

  it('changes only the store when the panel moved on, and nothing when the record was deleted', async () => {
    const upload = deferred<string>();
    cloud.uploadImage!.mockReturnValue(upload.promise);
    const ayla = record(A, 'Ayla');
    const bilge = record(B, 'Bilge');
    await show([ayla, bilge], [], ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    await act(async () => store().setSelectedEntity(bilge));
    await act(async () => upload.resolve(ADDRESS));
    await settle();
    expect(store().entities[0]!.imagePaths).toEqual([ADDRESS]);
    expect(store().selectedEntity).toBe(bilge);

    const second = deferred<string>();
    cloud.uploadImage!.mockReturnValue(second.promise);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    await act(async () => {
      store().startDeletion(B);
      store().removeEntity(B);
      store().endDeletion(B, true);
    });
    writes = [];
    await act(async () => second.resolve(ADDRESS));
    await settle();
    expect(writes).toEqual([]);
    expect(invoke).not.toHaveBeenCalled();
    expect(chooserOpen()).toBe(false);
  });

  it('attaches the image on the host when it ends after a universe switch, to the record the host holds', async () => {
    const upload = deferred<string>();
    cloud.uploadImage!.mockReturnValue(upload.promise);
    const home = { id: 'u', name: 'Home', createdAt: 'c' };
    const other = { id: 'v', name: 'Other', createdAt: 'c' };
    const ayla = record(A, 'Ayla', { imagePaths: ['old.png'] });
    useAppStore.setState({ currentUniverse: home, universes: [other, home] });
    await show([ayla], [], ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    // Another universe is shown; the panel stays on the record meanwhile.
    await act(async () => useAppStore.setState({ currentUniverse: other, entities: [record(B, 'Bilge', { universeId: 'v' })] }));
    const held = { ...ayla, name: 'Ayla (saved since)', userId: USER.id, data: JSON.stringify(ayla.data), tags: '[]', imagePaths: '["old.png"]' };
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      if (command !== 'get_entities') throw `unexpected ${command}`;
      return (args!.universeId === 'u' ? [held] : []) as never;
    });
    await act(async () => upload.resolve(ADDRESS));
    await settle();
    expect(vi.mocked(invoke).mock.calls.map(([, args]) => args!.universeId)).toEqual(['u']);
    expect(persist.upsertEntity).toHaveBeenCalledWith(expect.objectContaining({ id: A, name: 'Ayla (saved since)', imagePaths: ['old.png', ADDRESS], updatedAt: ayla.updatedAt }));
    expect(store().entities.map((entity) => entity.name)).toEqual(['Bilge']);
    expect(store().selectedEntity).toMatchObject({ id: A, imagePaths: ['old.png', ADDRESS] });
  });

  it('an image the host refuses is taken back from the view, with a notice', async () => {
    persist.upsertEntity!.mockRejectedValue('database or disk is full');
    const ayla = record(A, 'Ayla', { imagePaths: ['old.png'] });
    await show([ayla], [], ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    expect(persist.upsertEntity).toHaveBeenCalledWith(expect.objectContaining({ imagePaths: ['old.png', ADDRESS] }));
    expect(store().entities[0]!.imagePaths).toEqual(['old.png']);
    expect(store().selectedEntity!.imagePaths).toEqual(['old.png']);
    expect(panel()!.textContent).toContain('Görseller (1)');
    expect(useNotice.getState().notice).toMatchObject({ key: 'detail.imageFailed', reason: 'database or disk is full' });
    expect(chooserOpen()).toBe(false);
  });

  it('a cancelled chooser leaves the row open and changes nothing', async () => {
    const ayla = record(A, 'Ayla');
    await show([ayla], [], ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(null);
    expect(chooserOpen()).toBe(true);
    expect(cloud.uploadImage).not.toHaveBeenCalled();
  });

  it('a failed upload goes to the console; the record stays and the row closes', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    cloud.uploadImage!.mockRejectedValue({ message: 'bucket down' });
    const ayla = record(A, 'Ayla');
    await show([ayla], [], ayla);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(png());
    expect(errors).toHaveBeenCalledWith('Upload failed:', { message: 'bucket down' });
    expect(store().entities).toEqual([ayla]);
    expect(persist.upsertEntity).not.toHaveBeenCalled();
    expect(chooserOpen()).toBe(false);
  });

  // One client for the file, as on the page: the library warns about a second one.
  let real: ReturnType<typeof createCloudApi> | undefined;
  const realClient = () => (real ??= createCloudApi({ url: 'http://127.0.0.1:9', key: 'sb_publishable_test' }));

  it.each([
    ['a file that is no image', A, new File(['<b>x</b>'], 'x.html', { type: 'text/html' }), /Not an image/],
    ['a record whose imported id is no folder id', '../x', new File(['x'], 'x.png', { type: 'image/png' }), /hexadecimal/],
  ])('the real client refuses %s before any request; the row closes', async (_, id, file, reason) => {
    const fetched = vi.spyOn(globalThis, 'fetch');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(loadCloudApi).mockResolvedValue(realClient());
    const shown = record(id, 'Imported');
    await show([shown], [], shown);
    await click(panel()!.querySelector('[data-testid=add-image]'));
    await choose(file);
    expect(errors).toHaveBeenCalledWith('Upload failed:', expect.objectContaining({ message: expect.stringMatching(reason) }));
    expect(fetched).not.toHaveBeenCalled();
    expect(store().entities).toEqual([shown]);
    expect(chooserOpen()).toBe(false);
  });
});
