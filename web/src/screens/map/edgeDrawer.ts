import type { EdgeSpec, Point } from './core/edges';
import { UNTYPED_EDGE_COLOR, edgePathData } from './core/edges';

const SVG_NS = 'http://www.w3.org/2000/svg';

// The attributes an element was last given, so a redraw writes only what changed.
type Written = Record<string, string>;

function svgElement<K extends keyof SVGElementTagNameMap>(name: K): SVGElementTagNameMap[K] {
  return document.createElementNS(SVG_NS, name);
}

/**
 * One reused list of elements of a kind inside a parent; element i keeps its
 * last attributes. New elements get their first attributes while detached and
 * go in together at `flush`, so a first drawing of thousands is one insertion.
 */
class ElementPool<E extends SVGElement> {
  private readonly elements: E[] = [];
  private readonly written: Written[] = [];
  private pending: DocumentFragment | null = null;

  constructor(
    private readonly parent: SVGElement,
    private readonly make: () => E,
  ) {}

  /** Element `index`, made when the pool is shorter. */
  at(index: number): { element: E; written: Written } {
    while (this.elements.length <= index) {
      const element = this.make();
      (this.pending ??= document.createDocumentFragment()).append(element);
      this.elements.push(element);
      this.written.push({});
    }
    return { element: this.elements[index]!, written: this.written[index]! };
  }

  /** Drops the elements from `count` on and puts the new ones in place. */
  flush(count: number): void {
    while (this.elements.length > count) {
      this.elements.pop()!.remove();
      this.written.pop();
    }
    if (this.pending) this.parent.append(this.pending);
    this.pending = null;
  }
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

/**
 * Writes the edges and captions into the two layers. Elements are kept from
 * one redraw to the next and only changed attributes are written, so a drag
 * touches the few paths of the dragged node and nothing else. Hover is
 * handled on the edge layer by delegation; the caption layer takes no pointer input.
 *
 * Opacity is drawn as stroke and fill opacity: for one stroke or one line of
 * text it looks the same, and the web view then paints each element directly
 * instead of through a layer of its own, which halves a frame with thousands
 * of edges in view.
 */
export class EdgeDrawer {
  private readonly edges: ElementPool<SVGPathElement>;
  private readonly previews: ElementPool<SVGPathElement>;
  private readonly captions: ElementPool<SVGTextElement>;

  constructor(edgeLayer: SVGSVGElement, captionLayer: SVGSVGElement) {
    // Edges first and the previews after them, in their own groups.
    const edgeGroup = svgElement('g');
    const previewGroup = svgElement('g');
    edgeLayer.append(edgeGroup, previewGroup);
    this.edges = new ElementPool(edgeGroup, () => {
      const path = svgElement('path');
      path.setAttribute('fill', 'none');
      path.style.cursor = 'pointer';
      path.style.pointerEvents = 'visibleStroke';
      return path;
    });
    this.previews = new ElementPool(previewGroup, () => {
      const path = svgElement('path');
      path.setAttribute('stroke', UNTYPED_EDGE_COLOR);
      path.setAttribute('stroke-width', '2');
      path.setAttribute('fill', 'none');
      path.setAttribute('stroke-opacity', '0.8');
      path.setAttribute('stroke-dasharray', '5,3');
      return path;
    });
    this.captions = new ElementPool(captionLayer, () => {
      const text = svgElement('text');
      text.setAttribute('text-anchor', 'middle');
      text.setAttribute('font-size', '8');
      text.setAttribute('font-family', 'monospace');
      return text;
    });
  }

  draw(edges: readonly EdgeSpec[], previews: readonly PreviewSpec[]): void {
    let captionCount = 0;
    edges.forEach((edge, index) => {
      const { element, written } = this.edges.at(index);
      setAttributes(element, written, {
        d: edge.d,
        stroke: edge.color,
        'stroke-width': edge.hovered ? '2.8' : '1.4',
        'stroke-opacity': edge.hovered ? '0.9' : '0.55',
        'data-source': edge.sourceId,
        'data-target': edge.targetId,
      });
      if (edge.caption === '') return;
      const caption = this.captions.at(captionCount);
      captionCount += 1;
      setAttributes(caption.element, caption.written, {
        x: String(edge.captionX),
        y: String(edge.captionY),
        fill: edge.color,
        'fill-opacity': edge.hovered ? '0.9' : '0.5',
      });
      // Text, never markup: a label is shown as it was typed.
      if (caption.written.text !== edge.caption) {
        caption.element.textContent = edge.caption;
        caption.written.text = edge.caption;
      }
    });
    this.edges.flush(edges.length);
    this.captions.flush(captionCount);

    previews.forEach((preview, index) => {
      const { element, written } = this.previews.at(index);
      setAttributes(element, written, { d: edgePathData(preview.from, preview.to) });
    });
    this.previews.flush(previews.length);
  }
}
