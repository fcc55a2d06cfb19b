import { describe, expect, it } from 'vitest';
import type { Entity, Link } from '../../../src/store';
import { exportDefaultName, exportText } from '../../../src/screens/transfer/exportFile';

describe('exportText', () => {
  it('writes the exact text of a small universe', () => {
    const loaded: Entity = {
      id: 'e1',
      universeId: 'u1',
      type: 'character',
      userId: 'usr',
      name: 'Çiğdem "Kuzgun" Öz',
      data: { status: 'alive', aliases: [] },
      body: 'Line one\nsees [[e2|Kule]] 🔥\\',
      tags: ['kuzey'],
      imagePaths: [],
      createdAt: '2024-01-02T03:04:05.000Z',
      updatedAt: '2024-01-02T03:04:05.000Z',
    };
    // Created in the editor since the load: no userId, data empty.
    const created = {
      id: 'e2',
      universeId: 'u1',
      type: 'location',
      name: 'Kule',
      data: {},
      body: '',
      tags: [],
      imagePaths: [],
      createdAt: '2024-05-06T07:08:09.010Z',
      updatedAt: '2024-05-06T07:08:09.010Z',
    } as Entity;
    const links: Link[] = [
      { sourceId: 'e1', targetId: 'e2', relationshipType: 'ally', relationshipLabel: '' },
      { sourceId: 'e2', targetId: 'other-universe' },
    ];
    const text = exportText([loaded, created], links, new Date(Date.UTC(2025, 2, 4, 5, 6, 7, 89)));
    expect(text).toBe(
      [
        '{',
        '  "entities": [',
        '    {',
        '      "id": "e1",',
        '      "universeId": "u1",',
        '      "type": "character",',
        '      "userId": "usr",',
        '      "name": "Çiğdem \\"Kuzgun\\" Öz",',
        '      "data": {',
        '        "status": "alive",',
        '        "aliases": []',
        '      },',
        '      "body": "Line one\\nsees [[e2|Kule]] 🔥\\\\",',
        '      "tags": [',
        '        "kuzey"',
        '      ],',
        '      "imagePaths": [],',
        '      "createdAt": "2024-01-02T03:04:05.000Z",',
        '      "updatedAt": "2024-01-02T03:04:05.000Z"',
        '    },',
        '    {',
        '      "id": "e2",',
        '      "universeId": "u1",',
        '      "type": "location",',
        '      "name": "Kule",',
        '      "data": {},',
        '      "body": "",',
        '      "tags": [],',
        '      "imagePaths": [],',
        '      "createdAt": "2024-05-06T07:08:09.010Z",',
        '      "updatedAt": "2024-05-06T07:08:09.010Z"',
        '    }',
        '  ],',
        '  "links": [',
        '    {',
        '      "sourceId": "e1",',
        '      "targetId": "e2",',
        '      "relationshipType": "ally",',
        '      "relationshipLabel": ""',
        '    },',
        '    {',
        '      "sourceId": "e2",',
        '      "targetId": "other-universe"',
        '    }',
        '  ],',
        '  "exportedAt": "2025-03-04T05:06:07.089Z"',
        '}',
      ].join('\n'),
    );
  });

  it('writes empty lists as []', () => {
    expect(exportText([], [], new Date(0))).toBe('{\n  "entities": [],\n  "links": [],\n  "exportedAt": "1970-01-01T00:00:00.000Z"\n}');
  });
});

describe('exportDefaultName', () => {
  it.each([
    [{ id: 'u', name: 'Benim Evrenim', createdAt: '' }, 'Benim Evrenim-export.json'],
    [{ id: 'u', name: 'a/b', createdAt: '' }, 'a/b-export.json'],
    [{ id: 'u', name: '', createdAt: '' }, 'evren-export.json'],
    [null, 'evren-export.json'],
  ])('%j gives %s', (universe, name) => {
    expect(exportDefaultName(universe)).toBe(name);
  });
});
