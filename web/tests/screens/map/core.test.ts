import { describe, expect, it } from 'vitest';
import type { Entity, Link } from '../../../src/store';
import {
  COLUMN_WIDTH,
  NAME_NEVER_CUT_UP_TO,
  NODE_MAX_WIDTH,
  NODE_MIN_WIDTH,
  NODE_NAME_FONT_PX,
  NODE_NAME_LINES,
  NODE_NAME_ROOM,
  columnCount,
  layerSize,
  layoutNodes,
  nameMayNeedCut,
} from '../../../src/screens/map/core/layout';
import { edgeCaption, edgeColor, edgeMeets, edgePathData, edgeSpec, edgeSpecs } from '../../../src/screens/map/core/edges';
import { mapNodes, mapTags, recordLinkRows, visibleLinks, visibleRecords, withKnownTag, NO_FILTERS } from '../../../src/screens/map/core/visible';
import {
  IDENTITY_VIEW,
  fitTransform,
  wheelFactor,
  zoomAboutCentre,
  zoomAround,
  zoomPercent,
  type ViewTransform,
} from '../../../src/screens/map/core/viewTransform';

function entity(id: string, fields: Partial<Entity> = {}): Entity {
  return { id, universeId: 'u', type: 'character', name: id, data: {}, body: '', tags: [], imagePaths: [], createdAt: '', updatedAt: '', ...fields };
}

const ids = (n: number) => Array.from({ length: n }, (_, i) => `r${i}`);

describe('grid layout', () => {
  it('keeps the widest node clear of the next cell, and no narrower than 120', () => {
    expect(NODE_MIN_WIDTH).toBe(120);
    expect(NODE_MIN_WIDTH).toBeLessThanOrEqual(NODE_MAX_WIDTH);
    // Neighbours in a row, for every column count.
    for (const n of [2, 5, 10]) {
      const [first, second] = layoutNodes(ids(n));
      expect(second!.x - first!.x).toBe(COLUMN_WIDTH);
      expect(first!.x + NODE_MAX_WIDTH).toBeLessThanOrEqual(second!.x - 20);
    }
  });

  it('sets up only names that could pass their lines to be cut', () => {
    // As many glyphs of the name's font size as the lines hold: names up to the limit always fit.
    expect(Math.floor(NODE_NAME_ROOM / NODE_NAME_FONT_PX) * NODE_NAME_LINES).toBeGreaterThanOrEqual(NAME_NEVER_CUT_UP_TO);
    expect(
      ['Aren', 'x'.repeat(24), '漢'.repeat(24), 'x'.repeat(25), 'Kuzeyin Unutulmuş Krallıkları', '🏰'.repeat(13)].map(nameMayNeedCut),
    ).toEqual([false, false, false, true, true, true]);
  });

  it.each([
    [0, 2],
    [1, 2],
    [4, 2],
    [5, 3],
    [9, 3],
    [10, 4],
    [16, 4],
    [20, 4],
  ])('%i records lie in %i columns', (n, columns) => {
    expect(columnCount(n)).toBe(columns);
  });

  it('places every record of 1 to 20 in its cell, row by row, in order', () => {
    for (let n = 1; n <= 20; n += 1) {
      const columns = n <= 4 ? 2 : n <= 9 ? 3 : 4;
      expect(layoutNodes(ids(n))).toEqual(
        ids(n).map((id, i) => ({ id, x: 80 + (i % columns) * 220, y: 60 + Math.floor(i / columns) * 160 })),
      );
    }
  });

  it('spells out the cells of five records and of ten', () => {
    expect(layoutNodes(ids(5)).map(({ x, y }) => [x, y])).toEqual([
      [80, 60],
      [300, 60],
      [520, 60],
      [80, 220],
      [300, 220],
    ]);
    expect(layoutNodes(ids(10)).map(({ x }) => x).slice(0, 5)).toEqual([80, 300, 520, 740, 80]);
  });

  it('sizes the layers beyond the last cell, 1200 by 800 when empty', () => {
    expect(layerSize([])).toEqual({ width: 1200, height: 800 });
    expect(layerSize(layoutNodes(ids(5)))).toEqual({ width: 520 + 360, height: 220 + 260 });
  });
});

describe('visible set', () => {
  const records = [
    entity('a', { name: 'Aren Kor', tags: ['kuzey', 'Sürgün'] }),
    entity('b', { name: 'Bastion', type: 'location', tags: ['all'] }),
    entity('c', { name: 'KORU', tags: ['kuzey'] }),
  ];

  it('lists each tag of every record once, in code-unit order', () => {
    expect(mapTags(records)).toEqual(['Sürgün', 'all', 'kuzey']);
  });

  it.each([
    [{ type: 'location' }, ['b']],
    [{ tag: 'kuzey' }, ['a', 'c']],
    [{ tag: 'Kuzey' }, []],
    [{ search: 'kor' }, ['a', 'c']],
    [{ search: ' kor' }, ['a']],
    [{ type: 'character', tag: 'kuzey', search: 'ar' }, ['a']],
    [{}, ['a', 'b', 'c']],
  ])('filters %j', (filters, expected) => {
    expect(visibleRecords(records, { ...NO_FILTERS, ...filters }).map((e) => e.id)).toEqual(expected);
  });

  it('lets a chosen tag that no record holds any more filter nothing, and keeps every other choice', () => {
    const tags = mapTags(records);
    const chosen = { ...NO_FILTERS, type: 'character', tag: 'güney', search: 'k' };
    expect(withKnownTag(chosen, tags)).toEqual({ ...chosen, tag: 'all' });
    const known = { ...chosen, tag: 'kuzey' };
    expect(withKnownTag(known, tags)).toBe(known);
    expect(withKnownTag(NO_FILTERS, [])).toBe(NO_FILTERS);
  });

  it('keeps links with both ends visible, and gives repeated ids keys of their own', () => {
    const links: Link[] = [
      { sourceId: 'a', targetId: 'c' },
      { sourceId: 'a', targetId: 'b' },
      { sourceId: 'c', targetId: 'elsewhere' },
    ];
    const shown = [records[0]!, records[2]!];
    expect(visibleLinks(links, shown)).toEqual([links[0]]);
    const twice = [entity('x'), entity('y'), entity('x')];
    expect(mapNodes(twice, layoutNodes(['x', 'y', 'x'])).map(({ key, x, y }) => [key, x, y])).toEqual([
      ['x', 80, 60],
      ['y', 300, 60],
      ['x#1', 80, 220],
    ]);
  });

  it('lists a record\'s links both ways for the menu, skipping ends outside the universe', () => {
    const links: Link[] = [
      { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
      { sourceId: 'c', targetId: 'a' },
      { sourceId: 'a', targetId: 'other-universe' },
      { sourceId: 'b', targetId: 'c' },
    ];
    expect(recordLinkRows('a', links, records).map(({ link, other }) => [link.sourceId, link.targetId, other.id])).toEqual([
      ['a', 'b', 'b'],
      ['c', 'a', 'c'],
    ]);
  });
});

describe('edge colour and caption', () => {
  it.each<[string, Link, string, string, string]>([
    ['untyped', { sourceId: 'a', targetId: 'b' }, '#8f2d2d', '', ''],
    ['custom', { sourceId: 'a', targetId: 'b', relationshipType: 'custom' }, '#8f2d2d', 'Özel', 'Custom'],
    ['typed', { sourceId: 'a', targetId: 'b', relationshipType: 'ally' }, '#4a8c6f', 'Müttefik', 'Ally'],
    ['typed with label', { sourceId: 'a', targetId: 'b', relationshipType: 'enemy', relationshipLabel: 'eski <b>dost</b>' }, '#c44a4a', 'Düşman: eski <b>dost</b>', 'Enemy: eski <b>dost</b>'],
    ['label only', { sourceId: 'a', targetId: 'b', relationshipLabel: 'kan bağı' }, '#8f2d2d', ': kan bağı', ': kan bağı'],
    ['empty type and label', { sourceId: 'a', targetId: 'b', relationshipType: '', relationshipLabel: '' }, '#8f2d2d', '', ''],
    ['a type of no known kind', { sourceId: 'a', targetId: 'b', relationshipType: 'wizardry' }, '#8f2d2d', 'rel.wizardry', 'rel.wizardry'],
  ])('%s', (_case, link, color, tr, en) => {
    expect(edgeColor(link)).toBe(color);
    expect(edgeCaption(link, 'tr')).toBe(tr);
    expect(edgeCaption(link, 'en')).toBe(en);
  });

  it('bows each edge 26 units below the midpoint and puts the caption 8 above the control point', () => {
    expect(edgePathData({ x: 100, y: 80 }, { x: 320, y: 240 })).toBe('M 100 80 Q 210 186 320 240');
    const centres = new Map([
      ['a', { x: 100, y: 80 }],
      ['b', { x: 320, y: 240 }],
    ]);
    const links: Link[] = [
      { sourceId: 'a', targetId: 'b', relationshipType: 'ally' },
      { sourceId: 'b', targetId: 'hidden' },
    ];
    const { specs, drawnLinks } = edgeSpecs(links, centres, { sourceId: 'a', targetId: 'b' }, 'en');
    expect(drawnLinks).toEqual([links[0]]);
    expect(specs).toEqual([
      {
        sourceId: 'a',
        targetId: 'b',
        d: 'M 100 80 Q 210 186 320 240',
        points: { from: { x: 100, y: 80 }, to: { x: 320, y: 240 }, control: { x: 210, y: 186 } },
        color: '#4a8c6f',
        hovered: true,
        caption: 'Ally',
        captionX: 210,
        captionY: 178,
      },
    ]);
  });
});

describe('edges in a part of the layer', () => {
  // From (100, 100) to (300, 100): the control point lies at (200, 126).
  const edge = edgeSpec({ sourceId: 'a', targetId: 'b' }, { x: 100, y: 100 }, { x: 300, y: 100 }, null, 'en');
  it.each([
    ['around it', { left: 0, top: 0, right: 400, bottom: 200 }, 0, true],
    ['inside its span', { left: 150, top: 110, right: 160, bottom: 120 }, 0, true],
    ['left of it', { left: -200, top: 0, right: 99, bottom: 200 }, 0, false],
    ['right of it', { left: 301, top: 0, right: 500, bottom: 200 }, 0, false],
    ['above it', { left: 0, top: -100, right: 400, bottom: 99 }, 0, false],
    ['below the bow', { left: 0, top: 127, right: 400, bottom: 300 }, 0, false],
    ['above it, within the room for a caption', { left: 0, top: -100, right: 400, bottom: 50 }, 120, true],
    ['beside it, within the room', { left: 350, top: 0, right: 500, bottom: 200 }, 120, true],
  ])('%s', (_, rect, room, meets) => {
    expect(edgeMeets(edge, rect, room)).toBe(meets);
  });
});

describe('zoom', () => {
  const view = (zoom: number, panX = 0, panY = 0): ViewTransform => ({ zoom, panX, panY });
  // The drawing-layer point under a canvas point.
  const under = (v: ViewTransform, px: number, py: number) => [(px - v.panX) / v.zoom, (py - v.panY) / v.zoom];

  it('takes one step per wheel event: in when turned up, out otherwise, a zero delta included', () => {
    expect(wheelFactor(-3)).toBe(1.15);
    expect(wheelFactor(-0.01)).toBe(1.15);
    expect(wheelFactor(0)).toBe(1 / 1.15);
    expect(wheelFactor(240)).toBe(1 / 1.15);
    expect(zoomPercent(zoomAround(IDENTITY_VIEW, wheelFactor(-1), 0, 0).zoom)).toBe('115%');
  });

  it('keeps the point under the pointer in place', () => {
    const start = view(1.3, -40, 25);
    for (const factor of [1.15, 1 / 1.15, 1.2, 1 / 1.2]) {
      const next = zoomAround(start, factor, 310, 170);
      const [x, y] = under(next, 310, 170);
      const [x0, y0] = under(start, 310, 170);
      expect(x).toBeCloseTo(x0!, 9);
      expect(y).toBeCloseTo(y0!, 9);
    }
  });

  it('stays within 25% and 300%, with the fixed point kept at the limit', () => {
    let v = IDENTITY_VIEW;
    for (let i = 0; i < 20; i += 1) v = zoomAround(v, wheelFactor(-120), 200, 100);
    expect(zoomPercent(v.zoom)).toBe('300%');
    expect(under(v, 200, 100).map((n) => Math.round(n * 1e9) / 1e9)).toEqual([200, 100]);
    v = IDENTITY_VIEW;
    for (let i = 0; i < 20; i += 1) v = zoomAboutCentre(v, 1 / 1.2, 1000, 600);
    expect(v.zoom).toBe(0.25);
    expect(zoomPercent(v.zoom)).toBe('25%');
    expect(under(v, 500, 300).map((n) => Math.round(n * 1e9) / 1e9)).toEqual([500, 300]);
  });

  it('zooms the buttons about the canvas centre', () => {
    expect(zoomAboutCentre(IDENTITY_VIEW, 1.2, 1000, 600)).toEqual({ zoom: 1.2, panX: 500 - 500 * 1.2, panY: 300 - 300 * 1.2 });
  });
});

describe('fit', () => {
  it('resets an empty layout', () => {
    expect(fitTransform([], () => null, 1000, 600)).toEqual(IDENTITY_VIEW);
  });

  it('caps one node at 125% with its centre at the canvas centre', () => {
    expect(fitTransform([{ id: 'a', x: 80, y: 60 }], () => ({ width: 150, height: 60 }), 1000, 600)).toEqual({
      zoom: 1.25,
      panX: 500 - 155 * 1.25,
      panY: 300 - 90 * 1.25,
    });
  });

  it('gives 125% for one node in the default window (a canvas of about 970 by 620)', () => {
    expect(zoomPercent(fitTransform([{ id: 'a', x: 80, y: 60 }], () => null, 970, 620).zoom)).toBe('125%');
  });

  it('frames a wide grid with a margin of 60, nodes not drawn counting 140 by 50', () => {
    const layout = layoutNodes(ids(20));
    const fitted = fitTransform(layout, () => null, 1000, 600);
    // Box: x 80..880, y 60..750 -> 800 by 690; the height decides.
    expect(fitted.zoom).toBeCloseTo(600 / 810, 12);
    expect(fitted.panX).toBeCloseTo(500 - 480 * fitted.zoom, 9);
    expect(fitted.panY).toBeCloseTo(300 - 405 * fitted.zoom, 9);
  });

  it('never goes below 25%', () => {
    expect(fitTransform(layoutNodes(ids(2000)), () => null, 1000, 600).zoom).toBe(0.25);
  });
});
