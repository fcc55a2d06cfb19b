import type { EdgeSpec, Point } from './core/edges';
import { UNTYPED_EDGE_COLOR, edgePathData } from './core/edges';

const SVG_NS = 'http://www.w3.org/2000/svg';

// The attributes an element was last given, so a redraw writes only what changed.
type Written = Record<string, string>;

function svgElement<K extends keyof SVGElementTagNameMap>(name: K): SVGElementTagNameMap[K] {
  return document.createElementNS(SVG_NS, name);
}

function setAttributes(element: Element, written: Written, attributes: Written): void {
  for (const name in attributes) {
    const value = attributes[name]!;
    if (written[name] === value) continue;
    element.setAttribute(name, value);
    written[name] = value;
  }
}

export interface PreviewSpec {
  from: Point;
  to: Point;
}

/** The path of one edge and its caption, each with the attributes it was last given. */
interface Slot {
  path: SVGPathElement | null;
  pathWritten: Written;
  caption: SVGTextElement | null;
  captionWritten: Written;
}

/** Above this many edges still to be made, those out of view wait for `fill`. */
export const DEFER_ABOVE = 400;

/**
 * Writes the edges and captions into the two layers. Elements are kept from
 * one redraw to the next and only changed attributes are written; a redraw
 * that names the edges it changed (a drag, a hover) touches only those. Hover
 * is handled on the edge layer by delegation; the caption layer takes no
 * pointer input.
 *
 * A first drawing of many edges makes only those in view at once: laying out
 * thousands of paths and texts costs far more than the frame, and the rest
 * are added in link order by `fill` over the next frames.
 *
 * Opacity is drawn as stroke and fill opacity: for one stroke or one line of
 * text it looks the same, and the web view then paints each element directly
 * instead of through a layer of its own, which halves a frame with thousands
 * of edges in view.
 */
export class EdgeDrawer {
  private readonly edgeGroup: SVGGElement;
  private readonly captionLayer: SVGSVGElement;
  private readonly previewGroup: SVGGElement;
  private readonly previews: { path: SVGPathElement; written: Written }[] = [];
  private slots: Slot[] = [];
  private edges: readonly EdgeSpec[] = [];
  private missing = 0;
  private shownWhileHidden: readonly number[] = [];

  constructor(edgeLayer: SVGSVGElement, captionLayer: SVGSVGElement) {
    // Edges first and the previews after them, in their own groups.
    this.edgeGroup = svgElement('g');
    this.previewGroup = svgElement('g');
    edgeLayer.append(this.edgeGroup, this.previewGroup);
    this.captionLayer = captionLayer;
  }

  /**
   * Draws `edges` and the preview paths. `changed`, when given, names the only
   * edges that differ from the last drawing. `inView` picks the edges a large
   * first drawing makes at once. Answers whether edges are left for `fill`.
   */
  draw(
    edges: readonly EdgeSpec[],
    previews: readonly PreviewSpec[],
    changed?: Iterable<number>,
    inView?: (edge: EdgeSpec) => boolean,
  ): boolean {
    this.edges = edges;
    if (changed) {
      for (const index of changed) {
        const slot = this.slots[index];
        // An edge not made yet is made by `fill` from the latest list.
        if (slot?.path) this.write(index, slot, null, null);
      }
    } else {
      this.resize(edges.length);
      const toMake = edges.length - this.slots.filter((slot) => slot.path).length;
      const make = toMake <= DEFER_ABOVE || !inView ? () => true : (index: number) => inView(edges[index]!);
      this.writeRange(0, edges.length, make);
    }
    this.drawPreviews(previews);
    return this.missing > 0;
  }

  /** Whether every edge of the last drawing has its elements. */
  get complete(): boolean {
    return this.missing === 0;
  }

  /** Hides the edge paths but those at `shown` (the backdrop shows the others); captions and previews stay. */
  hideEdges(shown: readonly number[]): void {
    this.edgeGroup.style.visibility = 'hidden';
    for (const index of shown) {
      this.slots[index]?.path?.style.setProperty('visibility', 'visible');
    }
    this.shownWhileHidden = shown;
  }

  showEdges(): void {
    this.edgeGroup.style.visibility = '';
    for (const index of this.shownWhileHidden) {
      this.slots[index]?.path?.style.removeProperty('visibility');
    }
    this.shownWhileHidden = [];
  }

  /** Makes up to `count` of the edges still missing, in link order; answers whether any are left. */
  fill(count: number): boolean {
    let made = 0;
    let end = 0;
    while (end < this.slots.length && made < count) {
      if (!this.slots[end]!.path) made += 1;
      end += 1;
    }
    this.writeRange(0, end, () => true);
    return this.missing > 0;
  }

  private resize(count: number): void {
    while (this.slots.length > count) {
      const slot = this.slots.pop()!;
      slot.path?.remove();
      slot.caption?.remove();
    }
    while (this.slots.length < count) this.slots.push({ path: null, pathWritten: {}, caption: null, captionWritten: {} });
  }

  /**
   * Writes the edges from `start` to `end`, making the missing ones `make`
   * picks. Runs backwards so that each new element goes in before the next
   * one already in place, which keeps both layers in link order.
   */
  private writeRange(start: number, end: number, make: (index: number) => boolean): void {
    let nextPath: Element | null = null;
    let nextCaption: Element | null = null;
    for (let index = end; index < this.slots.length && (!nextPath || !nextCaption); index += 1) {
      nextPath ??= this.slots[index]!.path;
      nextCaption ??= this.slots[index]!.caption;
    }
    for (let index = end - 1; index >= start; index -= 1) {
      const slot = this.slots[index]!;
      if (slot.path || make(index)) this.write(index, slot, nextPath, nextCaption);
      nextPath = slot.path ?? nextPath;
      nextCaption = slot.caption ?? nextCaption;
    }
    this.missing = this.slots.reduce((count, slot) => (slot.path ? count : count + 1), 0);
  }

  /** Writes edge `index`; new elements get their attributes before they go in, before the given ones. */
  private write(index: number, slot: Slot, nextPath: Element | null, nextCaption: Element | null): void {
    const edge = this.edges[index]!;
    const newPath = !slot.path;
    if (!slot.path) {
      slot.path = svgElement('path');
      slot.path.setAttribute('fill', 'none');
      slot.path.style.cursor = 'pointer';
      slot.path.style.pointerEvents = 'visibleStroke';
    }
    setAttributes(slot.path, slot.pathWritten, {
      d: edge.d,
      stroke: edge.color,
      'stroke-width': edge.hovered ? '2.8' : '1.4',
      'stroke-opacity': edge.hovered ? '0.9' : '0.55',
      'data-source': edge.sourceId,
      'data-target': edge.targetId,
    });
    if (newPath) this.edgeGroup.insertBefore(slot.path, nextPath);
    if (edge.caption === '') {
      slot.caption?.remove();
      slot.caption = null;
      slot.captionWritten = {};
      return;
    }
    const newCaption = !slot.caption;
    if (!slot.caption) {
      slot.caption = svgElement('text');
      slot.caption.setAttribute('text-anchor', 'middle');
      slot.caption.setAttribute('font-size', '8');
      slot.caption.setAttribute('font-family', 'monospace');
    }
    setAttributes(slot.caption, slot.captionWritten, {
      x: String(edge.captionX),
      y: String(edge.captionY),
      fill: edge.color,
      'fill-opacity': edge.hovered ? '0.9' : '0.5',
    });
    // Text, never markup: a label is shown as it was typed.
    if (slot.captionWritten.text !== edge.caption) {
      slot.caption.textContent = edge.caption;
      slot.captionWritten.text = edge.caption;
    }
    if (newCaption) this.captionLayer.insertBefore(slot.caption, nextCaption ?? this.nextCaptionAfter(index));
  }

  private nextCaptionAfter(index: number): Element | null {
    for (let next = index + 1; next < this.slots.length; next += 1) {
      const caption = this.slots[next]!.caption;
      if (caption) return caption;
    }
    return null;
  }

  private drawPreviews(previews: readonly PreviewSpec[]): void {
    while (this.previews.length > previews.length) this.previews.pop()!.path.remove();
    previews.forEach((preview, index) => {
      let drawn = this.previews[index];
      if (!drawn) {
        const path = svgElement('path');
        path.setAttribute('stroke', UNTYPED_EDGE_COLOR);
        path.setAttribute('stroke-width', '2');
        path.setAttribute('fill', 'none');
        path.setAttribute('stroke-opacity', '0.8');
        path.setAttribute('stroke-dasharray', '5,3');
        this.previewGroup.append(path);
        drawn = { path, written: {} };
        this.previews.push(drawn);
      }
      setAttributes(drawn.path, drawn.written, { d: edgePathData(preview.from, preview.to) });
    });
  }
}
