import { describe, expect, it } from 'vitest';
import { columnCount, columnWidth, planRows, rowsBetween } from '../../../src/screens/grid/gridGeometry';

describe('grid geometry', () => {
  it.each([
    [100, 1],
    [240, 1],
    [499.5, 1],
    [500, 2],
    [760 - 1 / 64, 3],
    [880, 3],
    [1040, 4],
  ])('a content box %d px wide holds %d columns, as auto-fill makes them', (width, columns) => {
    expect(columnCount(width)).toBe(columns);
  });

  it('shares the free width equally and never goes under 240 px', () => {
    expect(columnWidth(880, 3)).toBeCloseTo(280, 6);
    expect(columnWidth(200, 1)).toBe(240);
  });

  it('places rows 20 px apart below 28 px of space and ends 40 px below the last', () => {
    const plan = planRows(Float64Array.of(100, 200, 50));
    expect([...plan.tops]).toEqual([28, 148, 368]);
    expect(plan.total).toBe(458);
    expect(planRows(new Float64Array(0)).total).toBe(68);
  });

  it.each([
    [0, 10, { first: 0, last: 0 }],
    [130, 140, { first: 1, last: 1 }],
    [150, 400, { first: 1, last: 2 }],
    [-500, 5000, { first: 0, last: 2 }],
    [1000, 2000, { first: 2, last: 2 }],
  ])('the rows that reach into %d..%d', (from, to, rows) => {
    expect(rowsBetween(planRows(Float64Array.of(100, 200, 50)), from, to)).toEqual(rows);
  });

  it('finds no rows in an empty grid', () => {
    expect(rowsBetween(planRows(new Float64Array(0)), 0, 100)).toBeNull();
  });
});
