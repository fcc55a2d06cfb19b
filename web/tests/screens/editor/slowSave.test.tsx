// The editor while its save waits: the form takes no edits, a late end closes
// only its own opening, a deleted record is not written back while one the view no longer shows is, and
// a record is written to its own universe.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore, type Entity } from '../../../src/store';
import { loadLocalPersist, type HostWrite } from '../../../src/host';
import { SYNC_QUEUE_KEY, loadCloudApi } from '../../../src/cloud';
import { EntryEditor } from '../../../src/screens/editor/EntryEditor';
import { byText, cleanup, click, deferred, render, settle, submit, typeInto } from '../dom';

vi.mock('../../../src/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/host')>()),
  loadLocalPersist: vi.fn(),
}));
vi.mock('../../../src/cloud', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../src/cloud')>()),
  loadCloudApi: vi.fn(),
}));

const HOME = { id: 'home', name: 'Home', createdAt: 'c' };
const OTHER = { id: 'other', name: 'Other', createdAt: 'c' };
const AYLA: Entity = { id: 'a-1', universeId: 'home', type: 'character', name: 'Ayla', data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c0', updatedAt: 'u0' };
const BORA: Entity = { ...AYLA, id: 'b-2', name: 'Bora' };

let upsert: ReturnType<typeof deferred<void>>;
let persist: Record<string, ReturnType<typeof vi.fn>>;
let cloud: Record<string, ReturnType<typeof vi.fn>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;
/** The journal as it stood when the backend request was made; the change leaves it once taken. */
let journalWhenSent: ReturnType<typeof journal>;

beforeEach(() => {
  localStorage.clear();
  upsert = deferred<void>();
  persist = { applyWrites: vi.fn(() => upsert.promise) };
  vi.mocked(loadLocalPersist).mockResolvedValue(persist as never);
  journalWhenSent = [];
  const sent = async () => {
    journalWhenSent = journal();
    return {};
  };
  cloud = { createEntity: vi.fn(sent), updateEntity: vi.fn(sent), insertCloudLink: vi.fn(async () => null) };
  vi.mocked(loadCloudApi).mockResolvedValue(cloud as never);
  onClose = vi.fn();
  useAppStore.setState({
    auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false },
    currentUniverse: HOME,
    entities: [AYLA, BORA],
    links: [{ sourceId: AYLA.id, targetId: BORA.id, relationshipType: 'ally', relationshipLabel: '' }],
  });
});

afterEach(cleanup);

const store = () => useAppStore.getState();
const nameField = (container: HTMLElement) => container.querySelector<HTMLInputElement>('input[type=text]');
// The record of the first save's transaction.
const upserted = () => {
  const [[write]] = persist.applyWrites!.mock.calls[0] as [HostWrite[]];
  return (write as Extract<HostWrite, { command: 'upsert_entity' }>).entity;
};
const journal = () => JSON.parse(localStorage.getItem(SYNC_QUEUE_KEY) ?? '[]') as { action: string; payload: Entity }[];

async function startSave(editEntity: Entity | null, name: string) {
  const container = await render(<EntryEditor onClose={onClose} editEntity={editEntity} presetType="item" />);
  await typeInto(nameField(container), name);
  await submit(container.querySelector('form'));
  return container;
}

describe('while a save runs', () => {
  it('the form refuses every change at once and after a moment shows its controls switched off; "✕" and cancel still close it', async () => {
    let container = await startSave(AYLA, 'Ayla Kaya');
    const form = container.querySelector('form')!;
    expect(form.getAttribute('aria-busy')).toBe('true');
    expect(form.querySelector('button[type=submit]')!.matches(':disabled')).toBe(true);
    // Changes right after the submit, before the controls are switched off, are refused too.
    await typeInto(nameField(container), 'Ayla Yıldız');
    expect(nameField(container)!.value).toBe('Ayla Kaya');
    await click(byText(form, 'kaldır', 'button'));
    expect(form.querySelectorAll('[data-testid=relationship-rows] li')).toHaveLength(1);
    // A quick save never repaints the form; one that takes a moment shows it switched off.
    const open = () => [...form.querySelectorAll('input, select, textarea, button')].filter((control) => !control.matches(':disabled')).map((control) => control.textContent);
    const muted = () => form.querySelector('fieldset')!.className.includes('text-[var(--ink-soft)]');
    expect(muted()).toBe(false);
    await act(async () => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(open()).toEqual(['İptal']);
    expect(muted()).toBe(true);
    await click(byText(container, '✕', 'button'));
    expect(onClose).toHaveBeenCalledTimes(1);

    await cleanup();
    useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, currentUniverse: HOME, entities: [AYLA, BORA] });
    container = await startSave(null, 'Lamp');
    await click(byText(container, 'Olay', 'button'));
    expect(byText(container, 'Eşya', 'button')!.getAttribute('aria-pressed')).toBe('true');
    await act(async () => new Promise((resolve) => setTimeout(resolve, 200)));
    expect([...container.querySelectorAll('form [aria-pressed]')].every((button) => button.matches(':disabled'))).toBe(true);
    await click(byText(container, 'İptal', 'button'));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('ends by closing its editor when that is still shown, with the form as it was submitted', async () => {
    const container = await startSave(AYLA, 'Ayla Kaya');
    await act(async () => upsert.resolve());
    await settle();
    expect(store().entities[0]!.name).toBe('Ayla Kaya');
    expect(cloud.updateEntity).toHaveBeenCalledWith(AYLA.id, expect.objectContaining({ name: 'Ayla Kaya' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(container.querySelector('form')!.getAttribute('aria-busy')).toBe('false');
  });
});

describe('a save that ends after its editor was closed', () => {
  it.each([
    ['"✕"', (container: HTMLElement) => click(byText(container, '✕', 'button'))],
    ['the cancel button', (container: HTMLElement) => click(byText(container, 'İptal', 'button'))],
    ['the root taking it away', () => cleanup()],
  ])('by %s closes nothing, and still writes host, journal and backend', async (_, closeIt) => {
    const container = await startSave(AYLA, 'Ayla Kaya');
    await closeIt(container);
    const closes = onClose.mock.calls.length;
    // cleanup() puts the store back; the late end must still find a user.
    await act(async () =>
      useAppStore.setState({ auth: { user: { id: 'usr', email: 'a@b.c' }, loading: false }, currentUniverse: HOME, entities: [{ ...AYLA, name: 'Ayla Kaya' }, BORA] }),
    );
    await act(async () => upsert.resolve());
    await settle();
    expect(onClose).toHaveBeenCalledTimes(closes);
    expect(persist.applyWrites).toHaveBeenCalledTimes(1);
    expect(journalWhenSent.map((entry) => entry.action)).toEqual(['update']);
    expect(journal()).toEqual([]);
    expect(cloud.updateEntity).toHaveBeenCalledWith(AYLA.id, expect.objectContaining({ name: 'Ayla Kaya' }));
  });
});

describe('a record that has been deleted', () => {
  it('is not written when its delete still runs; the editor just closes', async () => {
    store().startDeletion(AYLA.id);
    await startSave(AYLA, 'Ayla Kaya');
    await settle();
    expect(persist.applyWrites).not.toHaveBeenCalled();
    expect(cloud.updateEntity).not.toHaveBeenCalled();
    expect(journal()).toEqual([]);
    expect(store().entities[0]).toBe(AYLA);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('is not written back when it was deleted since the last load', async () => {
    store().startDeletion(AYLA.id);
    store().endDeletion(AYLA.id, true);
    await startSave(AYLA, 'Ayla Kaya');
    await settle();
    expect(persist.applyWrites).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('when its delete starts while the host write runs, the delete follows that write on the host; nothing more is written', async () => {
    await startSave(AYLA, 'Ayla Kaya');
    await act(async () => store().startDeletion(AYLA.id));
    await act(async () => upsert.resolve());
    await settle();
    expect(persist.applyWrites).toHaveBeenCalledTimes(1);
    expect(journal()).toEqual([]);
    expect(cloud.updateEntity).not.toHaveBeenCalled();
    expect(store().entities[0]).toBe(AYLA);
    expect(store().syncStatus).toBe('synced');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('a record the view no longer shows, not deleted', () => {
  it.each([
    ['an import showing other records', () => useAppStore.setState({ entities: [{ ...AYLA, id: 'imported', name: 'Imported' }], links: [] })],
    ['removed from the view only', () => store().removeEntity(AYLA.id)],
  ])('is written to the host, the journal and the backend after %s', async (_, meanwhile) => {
    const container = await render(<EntryEditor onClose={onClose} editEntity={AYLA} presetType="item" />);
    await act(async () => meanwhile());
    const shown = store().entities;
    await typeInto(nameField(container), 'Ayla Kaya');
    await submit(container.querySelector('form'));
    await act(async () => upsert.resolve());
    await settle();
    expect(upserted()).toMatchObject({ id: AYLA.id, universeId: 'home', name: 'Ayla Kaya' });
    expect(journalWhenSent.map((entry) => [entry.action, entry.payload.name])).toEqual([['update', 'Ayla Kaya']]);
    expect(cloud.updateEntity).toHaveBeenCalledWith(AYLA.id, expect.objectContaining({ name: 'Ayla Kaya' }));
    expect(store().entities).toEqual(shown);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('the universe a record is written to', () => {
  it('is an edited record\'s own, not the one shown when it is saved', async () => {
    const container = await render(<EntryEditor onClose={onClose} editEntity={AYLA} presetType="item" />);
    const otherRecords = [{ ...AYLA, id: 'o-1', universeId: 'other', name: 'Elsewhere' }];
    await act(async () => useAppStore.setState({ currentUniverse: OTHER, entities: otherRecords }));
    await typeInto(nameField(container), 'Ayla Kaya');
    await submit(container.querySelector('form'));
    await act(async () => upsert.resolve());
    await settle();
    expect(upserted()).toMatchObject({ id: AYLA.id, universeId: 'home', name: 'Ayla Kaya' });
    expect(cloud.updateEntity).toHaveBeenCalledWith(AYLA.id, expect.objectContaining({ universe_id: 'home' }));
    expect(journalWhenSent[0]!.payload.universeId).toBe('home');
    expect(store().entities).toEqual(otherRecords);
  });

  it('is, for a new record, the one current when its editor opened; the store shows it only in that universe', async () => {
    const container = await render(<EntryEditor onClose={onClose} editEntity={null} presetType="item" />);
    await act(async () => useAppStore.setState({ currentUniverse: OTHER, entities: [] }));
    await typeInto(nameField(container), 'Lamp');
    await submit(container.querySelector('form'));
    await act(async () => upsert.resolve());
    await settle();
    const written = upserted();
    expect(written).toMatchObject({ universeId: 'home', name: 'Lamp' });
    expect(cloud.createEntity).toHaveBeenCalledWith(expect.objectContaining({ id: written.id, universe_id: 'home' }));
    expect(journalWhenSent[0]!.payload.universeId).toBe('home');
    expect(store().entities).toEqual([]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
