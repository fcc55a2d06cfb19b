// The hosted backend's `entities` table as the page's record requests find it,
// in memory: a create of a row that exists is refused with "23505", an update
// of a missing row (or of another user's, for the own-row update) answers no
// row ("PGRST116"), a delete of a missing row is no error. Requests can be
// held until the test lets them go, refused, or fail as unreachable.
import { vi } from 'vitest';
import type { CloudApi, CloudEntityRow } from '../src/cloud';
import type { Entity } from '../src/store';

const refusal = (code: string) => ({ code, message: code, details: null, hint: null });

export function fakeBackend() {
  const rows = new Map<string, CloudEntityRow>();
  /** Every request as "<request> <id> <name>", in the order they arrived. */
  const log: string[] = [];
  const held: { request: string; release: () => void }[] = [];
  const state = {
    /** Every request fails as one that never reached the service. */
    down: false,
    /** Requests about these records are refused. */
    refused: new Set<string>(),
    /** Requests whose log line starts with one of these wait until released. */
    holding: [] as string[],
  };

  async function arrive(request: string, id: string, name = ''): Promise<void> {
    const line = `${request} ${id}${name ? ` ${name}` : ''}`;
    log.push(line);
    if (state.holding.some((prefix) => line.startsWith(prefix))) {
      await new Promise<void>((release) => held.push({ request: line, release }));
    }
    if (state.down) throw refusal('');
    if (state.refused.has(id)) throw refusal('42501');
  }

  const api = {
    createEntity: vi.fn(async (row: CloudEntityRow) => {
      await arrive('create', row.id, row.name);
      if (rows.has(row.id)) throw refusal('23505');
      rows.set(row.id, { ...row });
      return row;
    }),
    updateEntity: vi.fn(async (id: string, row: CloudEntityRow) => {
      await arrive('update', id, row.name);
      if (!rows.has(id)) throw refusal('PGRST116');
      rows.set(id, { ...row });
      return row;
    }),
    updateOwnEntity: vi.fn(async (row: CloudEntityRow) => {
      await arrive('overwrite', row.id, row.name);
      if (rows.get(row.id)?.user_id !== row.user_id) throw refusal('PGRST116');
      rows.set(row.id, { ...row });
      return row;
    }),
    deleteEntity: vi.fn(async (id: string) => {
      await arrive('delete', id);
      rows.delete(id);
    }),
    insertCloudLink: vi.fn(async () => null),
  };

  return {
    api: api as unknown as CloudApi,
    rows,
    log,
    state,
    /** How many requests wait. */
    held: () => held.length,
    /** Lets the oldest held request go on. */
    releaseOne() {
      held.shift()?.release();
    },
    releaseAll() {
      state.holding = [];
      for (const request of held.splice(0)) request.release();
    },
    /** The names the rows hold, by id. */
    names: () => Object.fromEntries([...rows].map(([id, row]) => [id, row.name])),
  };
}

export function record(id: string, name: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u1', type: 'character', name, data: {}, body: '', tags: [], imagePaths: [], createdAt: 'c', updatedAt: 'u', ...fields };
}
