import type { Point } from './core/edges';
import type { MapNodeEntry } from './core/visible';

export interface Size {
  width: number;
  height: number;
}

/**
 * The node elements of the map and where and how large each is drawn, in
 * drawing-layer units. Elements are found through the map their refs fill,
 * keyed by node key (a record's id for its first node), never through a
 * selector built from an id, which an imported id such as a"] would break.
 */
export class NodePlaces {
  private readonly elements = new Map<string, HTMLElement>();
  private readonly keyOf = new WeakMap<Element, string>();
  /** Where each node is drawn: its layout place, or where it was dropped. */
  private readonly positions = new Map<string, Point>();
  private readonly sizes = new Map<string, Size>();
  private sizesKnown = false;
  private observer: ResizeObserver | null = null;
  private nodes: readonly MapNodeEntry[] = [];
  /** Keys of the first node of each record: the ones edges end at. */
  private firstNodes = new Set<string>();

  /**
   * Watches the nodes' sizes (a new name, the fonts arriving move edge ends);
   * `onChange` runs when one really changed. Answers the function that stops it.
   */
  watch(onChange: () => void, zoomOf: () => number): () => void {
    this.sizesKnown = false;
    if (typeof ResizeObserver !== 'function') return () => {};
    const observer = new ResizeObserver((entries) => {
      // The first report of every node comes right after it is drawn; only a real change counts.
      if (entries.some((entry) => this.sizeChanged(entry.target, zoomOf()))) {
        this.sizesKnown = false;
        onChange();
      }
    });
    for (const element of this.elements.values()) observer.observe(element);
    this.observer = observer;
    return () => {
      observer.disconnect();
      this.observer = null;
    };
  }

  /** The ref of a node element: registers it under its key, or forgets it. */
  register(key: string, element: HTMLElement | null): void {
    const previous = this.elements.get(key);
    if (previous === element) return;
    if (previous) this.observer?.unobserve(previous);
    if (element) {
      this.elements.set(key, element);
      this.keyOf.set(element, key);
      this.observer?.observe(element);
    } else {
      this.elements.delete(key);
    }
    this.sizesKnown = false;
  }

  element(key: string): HTMLElement | undefined {
    return this.elements.get(key);
  }

  /**
   * Takes the committed nodes. A node keeps a dropped place while its layout
   * place stays the same, and is drawn at its new cell when that changes.
   */
  setNodes(nodes: readonly MapNodeEntry[]): void {
    if (nodes === this.nodes) return;
    const before = new Map(this.nodes.map((node) => [node.key, node]));
    const keys = new Set<string>();
    for (const node of nodes) {
      keys.add(node.key);
      const old = before.get(node.key);
      if (old && old.x === node.x && old.y === node.y && this.positions.has(node.key)) continue;
      this.positions.set(node.key, { x: node.x, y: node.y });
      // React writes only the coordinate that changed; a dropped node must take
      // its new cell whole, so both are written here.
      const element = old ? this.elements.get(node.key) : undefined;
      if (element) {
        element.style.left = `${node.x}px`;
        element.style.top = `${node.y}px`;
      }
    }
    for (const key of this.positions.keys()) if (!keys.has(key)) this.positions.delete(key);
    this.firstNodes = new Set(nodes.filter((node) => node.key === node.entity.id).map((node) => node.key));
    this.nodes = nodes;
  }

  /** Draws a dragged node at `place`; answers whether edges end at it. */
  place(key: string, place: Point): boolean {
    const element = this.elements.get(key);
    if (!element) return false;
    element.style.left = `${place.x}px`;
    element.style.top = `${place.y}px`;
    this.positions.set(key, place);
    // A repeat of an imported id moves no edge.
    return this.firstNodes.has(key);
  }

  /** The node's size now, from its box on screen; null when it is not drawn. */
  sizeOnScreen(key: string, zoom: number): Size | null {
    const element = this.elements.get(key);
    if (!element) return null;
    const rect = element.getBoundingClientRect();
    return { width: rect.width / zoom, height: rect.height / zoom };
  }

  /** Reads every node's size when one may have changed; answers whether it did. */
  measure(zoom: number): boolean {
    if (this.sizesKnown) return false;
    this.sizes.clear();
    for (const key of this.elements.keys()) this.sizes.set(key, this.sizeOnScreen(key, zoom)!);
    // Without an observer a change cannot be noticed, so every redraw measures.
    this.sizesKnown = this.observer !== null;
    return true;
  }

  centreOf(key: string): Point | null {
    const place = this.positions.get(key);
    const size = this.sizes.get(key);
    if (!place || !size || !this.elements.has(key)) return null;
    return { x: place.x + size.width / 2, y: place.y + size.height / 2 };
  }

  private sizeChanged(element: Element, zoom: number): boolean {
    const key = this.keyOf.get(element);
    const known = key === undefined ? undefined : this.sizes.get(key);
    if (!known) return true;
    const rect = element.getBoundingClientRect();
    return rect.width / zoom !== known.width || rect.height / zoom !== known.height;
  }
}
