// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { DEFER_ABOVE, EdgeDrawer } from '../../../src/screens/map/edgeDrawer';
import { edgeSpec, type EdgeSpec } from '../../../src/screens/map/core/edges';

const SVG_NS = 'http://www.w3.org/2000/svg';

function layers() {
  const edgeLayer = document.createElementNS(SVG_NS, 'svg');
  const captionLayer = document.createElementNS(SVG_NS, 'svg');
  return { edgeLayer, captionLayer, drawer: new EdgeDrawer(edgeLayer, captionLayer) };
}

// Every third link is untyped and so has no caption.
function edges(count: number): EdgeSpec[] {
  return Array.from({ length: count }, (_, i) =>
    edgeSpec({ sourceId: `s${i}`, targetId: `t${i}`, ...(i % 3 === 0 ? {} : { relationshipType: 'ally' }) }, { x: i, y: 0 }, { x: i, y: 100 }, null, 'en'),
  );
}

const sources = (edgeLayer: SVGSVGElement) => [...edgeLayer.querySelectorAll('path[data-source]')].map((p) => p.getAttribute('data-source'));
const captionXs = (captionLayer: SVGSVGElement) => [...captionLayer.querySelectorAll('text')].map((t) => Number(t.getAttribute('x')));

describe('edge drawer', () => {
  it('makes a large first drawing in view first and the rest in link order, paths and captions alike', () => {
    const { edgeLayer, captionLayer, drawer } = layers();
    const specs = edges(DEFER_ABOVE + 100);
    const inView = (edge: EdgeSpec) => edge.points.from.x % 100 === 50;
    expect(drawer.draw(specs, [], undefined, inView)).toBe(true);
    expect(sources(edgeLayer)).toEqual(['s50', 's150', 's250', 's350', 's450']);
    expect(captionXs(captionLayer)).toEqual([50, 250, 350]);
    expect(drawer.fill(200)).toBe(true);
    expect(drawer.fill(200)).toBe(true);
    expect(drawer.complete).toBe(false);
    expect(drawer.fill(200)).toBe(false);
    expect(drawer.complete).toBe(true);
    expect(sources(edgeLayer)).toEqual(specs.map((spec) => spec.sourceId));
    expect(captionXs(captionLayer)).toEqual(specs.filter((spec) => spec.caption !== '').map((spec) => spec.captionX));
  });

  it('makes a small drawing whole at once and writes only the edges named as changed', () => {
    const { edgeLayer, drawer } = layers();
    const specs = edges(DEFER_ABOVE);
    expect(drawer.draw(specs, [], undefined, () => false)).toBe(false);
    expect(sources(edgeLayer)).toHaveLength(DEFER_ABOVE);
    const moved = specs.map((spec) => ({ ...spec, d: `${spec.d} ` }));
    drawer.draw(moved, [], [7]);
    const paths = [...edgeLayer.querySelectorAll('path[data-source]')];
    expect(paths.filter((path, i) => path.getAttribute('d') !== specs[i]!.d).map((path) => path.getAttribute('data-source'))).toEqual(['s7']);
  });
});
