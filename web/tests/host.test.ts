import { afterEach, describe, expect, it, vi } from 'vitest';
import { IPC_BASE_URL, IPC_HEADER, invoke, loadLocalPersist, mapLink, mapUniverse, normaliseEntity } from '../src/host';
import type { Entity } from '../src/store';

type Sent = { url: string; init: RequestInit };

/** Answers every host command with `answer` and records what was sent. */
function fakeHost(answer: (command: string, args: unknown) => Response | Promise<Response>) {
  const sent: Sent[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      sent.push({ url, init });
      const command = decodeURIComponent(url.slice(IPC_BASE_URL.length));
      return answer(command, JSON.parse(String(init.body)));
    }),
  );
  return sent;
}

const json = (value: unknown, status = 200) => new Response(JSON.stringify(value), { status });

afterEach(() => vi.unstubAllGlobals());

describe('invoke', () => {
  it('posts the arguments as JSON to the command address with the IPC header', async () => {
    const sent = fakeHost(() => json({ id: 'u', email: 'e@x.tr' }));
    await expect(invoke('login', { email: 'e@x.tr', password: 'p' })).resolves.toEqual({ id: 'u', email: 'e@x.tr' });
    expect(sent[0].url).toBe('quorvane://localhost/ipc/login');
    expect(sent[0].init.method).toBe('POST');
    expect(sent[0].init.headers).toEqual({ [IPC_HEADER]: '1', 'Content-Type': 'application/json' });
    expect(sent[0].init.body).toBe('{"email":"e@x.tr","password":"p"}');
  });

  it('sends an empty object for a command without arguments and answers null', async () => {
    const sent = fakeHost(() => json(null));
    await expect(invoke('get_session')).resolves.toBeNull();
    expect(sent[0].init.body).toBe('{}');
  });

  it('percent-encodes the command name', async () => {
    const sent = fakeHost(() => json(null));
    await invoke('a/b c');
    expect(sent[0].url).toBe('quorvane://localhost/ipc/a%2Fb%20c');
  });

  it.each([
    [400, JSON.stringify('Command nope not found'), 'Command nope not found'],
    [500, JSON.stringify('E-posta veya şifre hatalı'), 'E-posta veya şifre hatalı'],
    [403, 'plain text', 'plain text'],
  ])('rejects a %i answer with the refusal text', async (status, body, reason) => {
    fakeHost(() => new Response(body, { status }));
    await expect(invoke('login', {})).rejects.toBe(reason);
  });

  it('rejects when the host cannot be reached', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Load failed'))));
    await expect(invoke('get_session')).rejects.toThrow('Load failed');
  });
});

const baseRow = {
  id: 'e1',
  universeId: 'u1',
  type: 'character',
  userId: 'usr',
  name: 'Ada',
  data: null,
  body: 'text',
  tags: ['a'],
  imagePaths: ['https://x/1.png'],
  createdAt: '2024-01-01T00:00:00Z',
  updatedAt: '2024-01-02T00:00:00Z',
};

describe('normaliseEntity', () => {
  it('builds the record with its fields in export order', () => {
    const shuffled = Object.fromEntries(Object.entries(baseRow).reverse());
    expect(Object.keys(normaliseEntity(shuffled))).toEqual([
      'id', 'universeId', 'type', 'userId', 'name', 'data', 'body', 'tags', 'imagePaths', 'createdAt', 'updatedAt',
    ]);
    expect(normaliseEntity(baseRow)).toEqual(baseRow);
  });

  it.each([
    ['null body, data as JSON text, tags "[]"', { body: null, data: '{"status":"alive"}', tags: '[]' },
      { body: '', data: { status: 'alive' }, tags: [] }],
    ['missing body, tags and imagePaths', { body: undefined, tags: undefined, imagePaths: undefined },
      { body: '', tags: [], imagePaths: [] }],
    ['tags as a number', { tags: 7 }, { tags: [] }],
    ['data that is not JSON', { data: '{oops' }, { data: null }],
    ['tags text that is not JSON', { tags: '[a, b' }, { tags: [] }],
    ['tags text that is JSON but not a list', { tags: '{"a":1}' }, { tags: [] }],
    ['imagePaths text holding non-texts', { imagePaths: '[1, "x"]' }, { imagePaths: [] }],
    ['imagePaths as JSON text of texts', { imagePaths: '["p1","p2"]' }, { imagePaths: ['p1', 'p2'] }],
    ['data as an object', { data: { aliases: ['x'] } }, { data: { aliases: ['x'] } }],
  ])('%s', (_name, patch, expected) => {
    expect(normaliseEntity({ ...baseRow, ...patch })).toMatchObject(expected);
  });

  it('keeps loading the other rows when one row is damaged', () => {
    const rows = [baseRow, { ...baseRow, id: 'e2', data: 'not json', tags: 'nope' }, { ...baseRow, id: 'e3' }];
    expect(rows.map(normaliseEntity).map((e) => e.id)).toEqual(['e1', 'e2', 'e3']);
  });
});

describe('mappings', () => {
  it('maps universe rows from both commands to the same shape', () => {
    const fromList = mapUniverse({ id: 'u1', name: 'Evren', user_id: 'usr', created_at: '2024-05-01T10:00:00Z' });
    const fromCreate = mapUniverse({ id: 'u1', name: 'Evren', created_at: '2024-05-01T10:00:00Z' });
    expect(fromList).toEqual({ id: 'u1', name: 'Evren', createdAt: '2024-05-01T10:00:00Z' });
    expect(Object.keys(fromCreate)).toEqual(['id', 'name', 'createdAt']);
    expect(fromCreate).toEqual(fromList);
  });

  it.each([
    [{ sourceId: 'a', targetId: 'b' }, { sourceId: 'a', targetId: 'b' }],
    [{ sourceId: 'a', targetId: 'b', relationshipType: 'ally', relationshipLabel: 'old' },
      { sourceId: 'a', targetId: 'b', relationshipType: 'ally', relationshipLabel: 'old' }],
    [{ sourceId: 'a', targetId: 'b', relationshipType: '', relationshipLabel: null }, { sourceId: 'a', targetId: 'b' }],
  ])('maps link row %j', (row, expected) => {
    const link = mapLink(row);
    expect(link).toStrictEqual(expected);
  });
});

describe('local-persist', () => {
  const record: Entity = {
    id: 'e1',
    universeId: 'u1',
    userId: 'someone',
    type: 'lore',
    name: 'N',
    data: { category: 'c' },
    body: 'b',
    tags: ['t'],
    imagePaths: ['p'],
    createdAt: 'c',
    updatedAt: 'u',
  };

  it('loads once and hands out the same module', async () => {
    const first = await loadLocalPersist();
    expect(await loadLocalPersist()).toBe(first);
  });

  it('upsertEntity sends exactly the eleven keys in order with userId empty', async () => {
    const sent = fakeHost(() => json(null));
    const { upsertEntity } = await loadLocalPersist();
    // Extra fields of the record (an imported file's, say) never reach the host.
    await expect(upsertEntity({ ...record, extra: 1 } as Entity)).resolves.toBeUndefined();
    expect(sent[0].url).toBe(IPC_BASE_URL + 'upsert_entity');
    expect(sent[0].init.body).toBe(
      JSON.stringify({
        entity: {
          id: 'e1', universeId: 'u1', userId: '', type: 'lore', name: 'N', data: { category: 'c' }, body: 'b',
          tags: ['t'], imagePaths: ['p'], createdAt: 'c', updatedAt: 'u',
        },
      }),
    );
  });

  it('setLinks sends every link in order with empty type or label as null', async () => {
    const sent = fakeHost(() => json(null));
    const { setLinks } = await loadLocalPersist();
    await setLinks('s', [
      { sourceId: 's', targetId: 't1', relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: 's', targetId: 't2' },
      { sourceId: 's', targetId: 't3', relationshipType: '', relationshipLabel: 'eski dost' },
    ]);
    expect(sent[0].url).toBe(IPC_BASE_URL + 'set_links');
    expect(sent[0].init.body).toBe(
      JSON.stringify({
        sourceId: 's',
        targets: [
          { targetId: 't1', relationshipType: 'ally', relationshipLabel: null },
          { targetId: 't2', relationshipType: null, relationshipLabel: null },
          { targetId: 't3', relationshipType: null, relationshipLabel: 'eski dost' },
        ],
      }),
    );
  });

  it('setLinks with no links clears the source', async () => {
    const sent = fakeHost(() => json(null));
    const { setLinks } = await loadLocalPersist();
    await setLinks('s', []);
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ sourceId: 's', targets: [] });
  });

  it('applyWrites sends every write in order, mapped as the single commands map them, in one call', async () => {
    const sent = fakeHost(() => json(null));
    const { applyWrites } = await loadLocalPersist();
    await expect(
      applyWrites([
        { command: 'upsert_entity', entity: { ...record, extra: 1 } as Entity },
        { command: 'set_links', sourceId: 'e1', links: [{ sourceId: 'e1', targetId: 't1', relationshipType: '', relationshipLabel: '' }] },
        { command: 'set_links', sourceId: 'other', links: [] },
      ]),
    ).resolves.toBeUndefined();
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe(IPC_BASE_URL + 'apply_writes');
    expect(sent[0].init.body).toBe(
      JSON.stringify({
        writes: [
          {
            command: 'upsert_entity',
            entity: {
              id: 'e1', universeId: 'u1', userId: '', type: 'lore', name: 'N', data: { category: 'c' }, body: 'b',
              tags: ['t'], imagePaths: ['p'], createdAt: 'c', updatedAt: 'u',
            },
          },
          { command: 'set_links', sourceId: 'e1', targets: [{ targetId: 't1', relationshipType: null, relationshipLabel: null }] },
          { command: 'set_links', sourceId: 'other', targets: [] },
        ],
      }),
    );
  });

  it('applyWrites passes the refusal of the write the host refused on unchanged', async () => {
    fakeHost(() => json('Bu kayıt için yetkiniz yok', 500));
    const { applyWrites } = await loadLocalPersist();
    await expect(applyWrites([{ command: 'set_links', sourceId: 's', links: [] }])).rejects.toBe('Bu kayıt için yetkiniz yok');
  });

  it('deleteEntity sends the id and passes a refusal on unchanged', async () => {
    const sent = fakeHost(() => json('LOCK_POISONED', 500));
    const { deleteEntity } = await loadLocalPersist();
    await expect(deleteEntity('e1')).rejects.toBe('LOCK_POISONED');
    expect(sent[0].url).toBe(IPC_BASE_URL + 'delete_entity');
    expect(sent[0].init.body).toBe('{"id":"e1"}');
  });
});
