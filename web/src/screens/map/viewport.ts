import type { Link } from '../../store';
import { EdgeDrawer, type PreviewSpec } from './edgeDrawer';
import { edgeSpecs, samePair, type EdgePair, type Point } from './core/edges';
import type { MapNodeEntry } from './core/visible';
import {
  IDENTITY_VIEW,
  canvasToLayer,
  fitTransform,
  transformCss,
  wheelFactor,
  zoomAboutCentre,
  zoomAround,
  type ViewTransform,
} from './core/viewTransform';

/** What the view hands over after each commit. */
export interface MapScene {
  nodes: readonly MapNodeEntry[];
  links: readonly Link[];
  linkModeOn: boolean;
  linkSource: string | null;
  lang: string;
}

export interface MapElements {
  canvas: HTMLElement;
  layer: HTMLElement;
  edgeLayer: SVGSVGElement;
  captionLayer: SVGSVGElement;
}

interface Size {
  width: number;
  height: number;
}

const EMPTY_SCENE: MapScene = { nodes: [], links: [], linkModeOn: false, linkSource: null, lang: 'tr' };

const nextFrame: (callback: () => void) => number =
  typeof requestAnimationFrame === 'function' ? (callback) => requestAnimationFrame(callback) : (callback) => window.setTimeout(callback, 16);
const cancelFrame = (id: number) => (typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(id) : window.clearTimeout(id));

/**
 * The map's canvas outside React: the view transform, pan, node drag, wheel
 * and button zoom, fit, the hovered edge and the edge redraw. Pan, zoom, hover
 * and drag write to the elements directly, so the nodes are never rendered
 * anew for them.
 *
 * Node elements are found through the map that their refs fill, keyed by node
 * key (a record's id for its first node), never through a selector built from
 * an id. Edge geometry is worked out in drawing-layer units from each node's
 * drawn place and its size; both stay the same under pan and zoom (the layers
 * move with the transform), so only a change of layout, size, links, hover,
 * link source or a dragged place redraws. A redraw reads every size it needs
 * first and then writes the edges in one pass.
 */
export class MapViewport {
  private view: ViewTransform = IDENTITY_VIEW;
  private elements: MapElements | null = null;
  private drawer: EdgeDrawer | null = null;
  private readonly nodeElements = new Map<string, HTMLElement>();
  /** Where each node is drawn: its layout place, or where it was dropped. */
  private readonly positions = new Map<string, Point>();
  private readonly sizes = new Map<string, Size>();
  private sizesKnown = false;
  private resizeObserver: ResizeObserver | null = null;
  private scene: MapScene = EMPTY_SCENE;
  private hovered: EdgePair | null = null;
  private pan: { startX: number; startY: number; panX: number; panY: number } | null = null;
  private drag: { key: string; offX: number; offY: number; canvasLeft: number; canvasTop: number } | null = null;
  private frame: number | null = null;
  private dirty = true;
  private readonly listeners = new Set<() => void>();

  // ---- wiring -------------------------------------------------------------

  /** Starts listening; answers the function that stops it again. */
  attach(elements: MapElements): () => void {
    this.elements = elements;
    this.drawer = new EdgeDrawer(elements.edgeLayer, elements.captionLayer);
    elements.layer.style.transform = transformCss(this.view);
    if (typeof ResizeObserver === 'function') {
      // A node whose size changes (a new name, the fonts arriving) moves its edge ends.
      this.resizeObserver = new ResizeObserver(() => {
        this.sizesKnown = false;
        this.invalidate();
      });
      for (const element of this.nodeElements.values()) this.resizeObserver.observe(element);
    }
    elements.canvas.addEventListener('wheel', this.onWheel, { passive: false });
    elements.edgeLayer.addEventListener('mouseover', this.onEdgeOver);
    elements.edgeLayer.addEventListener('mouseout', this.onEdgeOut);
    window.addEventListener('mousemove', this.onMouseMove);
    window.addEventListener('mouseup', this.onMouseUp);
    window.addEventListener('resize', this.onResize);
    this.sizesKnown = false;
    this.invalidate();
    return () => {
      elements.canvas.removeEventListener('wheel', this.onWheel);
      elements.edgeLayer.removeEventListener('mouseover', this.onEdgeOver);
      elements.edgeLayer.removeEventListener('mouseout', this.onEdgeOut);
      window.removeEventListener('mousemove', this.onMouseMove);
      window.removeEventListener('mouseup', this.onMouseUp);
      window.removeEventListener('resize', this.onResize);
      this.resizeObserver?.disconnect();
      this.resizeObserver = null;
      if (this.frame !== null) cancelFrame(this.frame);
      this.frame = null;
      elements.edgeLayer.replaceChildren();
      elements.captionLayer.replaceChildren();
      this.drawer = null;
      this.elements = null;
      this.pan = null;
      this.drag = null;
    };
  }

  /** The ref of a node element: registers it under its key, or forgets it. */
  registerNode(key: string, element: HTMLElement | null): void {
    const previous = this.nodeElements.get(key);
    if (previous === element) return;
    if (previous) this.resizeObserver?.unobserve(previous);
    if (element) {
      this.nodeElements.set(key, element);
      this.resizeObserver?.observe(element);
    } else {
      this.nodeElements.delete(key);
    }
    this.sizesKnown = false;
  }

  /**
   * Takes the committed nodes and links. A node keeps a dropped place while its
   * layout place stays the same, and is drawn at its new cell when that changes.
   */
  setScene(scene: MapScene): void {
    if (scene.nodes !== this.scene.nodes) {
      const before = new Map(this.scene.nodes.map((node) => [node.key, node]));
      const keys = new Set<string>();
      for (const node of scene.nodes) {
        keys.add(node.key);
        const old = before.get(node.key);
        if (!old || old.x !== node.x || old.y !== node.y || !this.positions.has(node.key)) {
          this.positions.set(node.key, { x: node.x, y: node.y });
          // React writes only the coordinate that changed; a dropped node must
          // take its new cell whole, so both are written here.
          const element = old ? this.nodeElements.get(node.key) : undefined;
          if (element) {
            element.style.left = `${node.x}px`;
            element.style.top = `${node.y}px`;
          }
        }
      }
      for (const key of this.positions.keys()) if (!keys.has(key)) this.positions.delete(key);
    }
    this.scene = scene;
    this.invalidate();
  }

  // ---- what the controls show ---------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getZoom = (): number => this.view.zoom;

  getHovered = (): EdgePair | null => this.hovered;

  private emit(): void {
    for (const listener of this.listeners) listener();
  }

  // ---- transform ------------------------------------------------------------

  private setView(view: ViewTransform): void {
    this.view = view;
    if (this.elements) this.elements.layer.style.transform = transformCss(view);
    this.emit();
  }

  getView(): ViewTransform {
    return this.view;
  }

  zoomBy(factor: number): void {
    if (!this.elements) return;
    const box = this.elements.canvas.getBoundingClientRect();
    this.setView(zoomAboutCentre(this.view, factor, box.width, box.height));
  }

  resetView(): void {
    this.setView(IDENTITY_VIEW);
  }

  fitView(): void {
    if (!this.elements) return;
    const box = this.elements.canvas.getBoundingClientRect();
    const zoom = this.view.zoom;
    const sizeOf = (id: string): Size | null => {
      const element = this.nodeElements.get(id);
      if (!element) return null;
      const rect = element.getBoundingClientRect();
      return { width: rect.width / zoom, height: rect.height / zoom };
    };
    this.setView(fitTransform(this.scene.nodes.map((node) => ({ id: node.entity.id, x: node.x, y: node.y })), sizeOf, box.width, box.height));
  }

  private onWheel = (event: WheelEvent): void => {
    event.preventDefault();
    if (!this.elements) return;
    const box = this.elements.canvas.getBoundingClientRect();
    this.setView(zoomAround(this.view, wheelFactor(event.deltaY), event.clientX - box.left, event.clientY - box.top));
  };

  // ---- gestures -------------------------------------------------------------

  startPan(clientX: number, clientY: number): void {
    if (!this.elements) return;
    this.pan = { startX: clientX, startY: clientY, panX: this.view.panX, panY: this.view.panY };
    this.elements.canvas.style.cursor = 'grabbing';
  }

  startDrag(key: string, clientX: number, clientY: number): void {
    const element = this.nodeElements.get(key);
    if (!this.elements || !element) return;
    const node = element.getBoundingClientRect();
    const canvas = this.elements.canvas.getBoundingClientRect();
    this.drag = {
      key,
      offX: (clientX - node.left) / this.view.zoom,
      offY: (clientY - node.top) / this.view.zoom,
      canvasLeft: canvas.left,
      canvasTop: canvas.top,
    };
  }

  private onMouseMove = (event: MouseEvent): void => {
    if (this.pan) {
      const { startX, startY, panX, panY } = this.pan;
      this.setView({ zoom: this.view.zoom, panX: panX + event.clientX - startX, panY: panY + event.clientY - startY });
    }
    if (this.drag) {
      const { key, offX, offY, canvasLeft, canvasTop } = this.drag;
      const point = canvasToLayer(this.view, event.clientX - canvasLeft, event.clientY - canvasTop);
      const place = { x: point.x - offX, y: point.y - offY };
      const element = this.nodeElements.get(key);
      if (element) {
        element.style.left = `${place.x}px`;
        element.style.top = `${place.y}px`;
        this.positions.set(key, place);
        this.invalidate();
      }
    }
  };

  private onMouseUp = (): void => {
    if (this.pan && this.elements) this.elements.canvas.style.cursor = '';
    this.pan = null;
    this.drag = null;
  };

  private edgeAt(target: EventTarget | null): EdgePair | null {
    if (!(target instanceof SVGPathElement)) return null;
    const sourceId = target.getAttribute('data-source');
    const targetId = target.getAttribute('data-target');
    return sourceId !== null && targetId !== null ? { sourceId, targetId } : null;
  }

  private onEdgeOver = (event: MouseEvent): void => {
    const pair = this.edgeAt(event.target);
    if (pair) this.setHovered(pair);
  };

  private onEdgeOut = (event: MouseEvent): void => {
    if (this.edgeAt(event.target)) this.setHovered(null);
  };

  private setHovered(pair: EdgePair | null): void {
    if (samePair(pair, this.hovered)) return;
    this.hovered = pair;
    this.invalidate();
    this.emit();
  }

  private onResize = (): void => {
    this.dirty = true;
    this.redraw();
  };

  // ---- drawing --------------------------------------------------------------

  /** Asks for a redraw on the next animation frame; several asks make one redraw. */
  private invalidate(): void {
    this.dirty = true;
    if (this.frame === null && this.elements) this.frame = nextFrame(this.redraw);
  }

  private measureSizes(): void {
    const zoom = this.view.zoom;
    this.sizes.clear();
    for (const [key, element] of this.nodeElements) {
      const rect = element.getBoundingClientRect();
      this.sizes.set(key, { width: rect.width / zoom, height: rect.height / zoom });
    }
    // Without an observer a size change cannot be noticed, so every redraw measures.
    this.sizesKnown = this.resizeObserver !== null;
  }

  private centreOf(key: string): Point | null {
    const place = this.positions.get(key);
    const size = this.sizes.get(key);
    if (!place || !size || !this.nodeElements.has(key)) return null;
    return { x: place.x + size.width / 2, y: place.y + size.height / 2 };
  }

  private redraw = (): void => {
    if (this.frame !== null) cancelFrame(this.frame);
    this.frame = null;
    if (!this.drawer || !this.dirty) return;
    this.dirty = false;
    // Reads first: the sizes of the nodes, all at once.
    if (!this.sizesKnown) this.measureSizes();
    const { nodes, links, linkModeOn, linkSource, lang } = this.scene;
    const centres = new Map<string, Point>();
    for (const node of nodes) {
      if (node.key !== node.entity.id) continue;
      const centre = this.centreOf(node.key);
      if (centre) centres.set(node.entity.id, centre);
    }
    const previews: PreviewSpec[] = [];
    const sourceCentre = linkSource === null ? undefined : centres.get(linkSource);
    if (linkModeOn && sourceCentre) {
      for (const node of nodes) {
        if (node.entity.id === linkSource) continue;
        const centre = this.centreOf(node.key);
        if (centre) previews.push({ from: sourceCentre, to: centre });
      }
    }
    // Then the writes, in one pass.
    this.drawer.draw(edgeSpecs(links, centres, this.hovered, lang), previews);
  };
}
