import type { Link } from '../../store';
import { EdgeBackdrop } from './edgeBackdrop';
import { EdgeDrawer, type PreviewSpec } from './edgeDrawer';
import { CAPTION_ROOM, edgeMeets, edgeSpec, edgeSpecs, samePair, type EdgePair, type EdgeSpec, type Point, type Rect } from './core/edges';
import type { MapNodeEntry } from './core/visible';
import { NodePlaces } from './nodePlaces';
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
  /** The picture of the edges during a pan or a drag (EdgeBackdrop), under the drawing layer. */
  backdrop: HTMLCanvasElement;
}

/** What the last redraw drew, so that a drag or a hover redraws only the edges they touch. */
interface Drawn {
  centres: Map<string, Point>;
  specs: EdgeSpec[];
  links: Link[];
  /** Indexes into `specs` of the edges at each record. */
  byRecord: Map<string, number[]>;
  /** Indexes of the edges worked out again since the last redraw; null when all were. */
  touched: Set<number> | null;
  previews: PreviewSpec[];
  hovered: EdgePair | null;
}

/** From this many edges on, a pan or a drag shows them from a picture. */
const BACKDROP_FROM = 400;

/** Edges a drawing in several frames adds per frame after the first. */
const FILL_SHARE = 600;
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
 * Edge geometry is worked out in drawing-layer units from each node's drawn
 * place and size (NodePlaces); both stay the same under pan and zoom, since the
 * layers move with the transform, so only a change of layout, size, links,
 * hover, link source or a dragged place redraws. A redraw reads every size it
 * needs first and then writes the edges in one pass; a drag or a hover works
 * out only the edges it touches.
 */
export class MapViewport {
  private view: ViewTransform = IDENTITY_VIEW;
  private elements: MapElements | null = null;
  private drawer: EdgeDrawer | null = null;
  private backdrop: EdgeBackdrop | null = null;
  /** The edges drawn as paths while the backdrop shows the others: those of the dragged node. */
  private backdropKeeps: readonly number[] = [];
  private readonly places = new NodePlaces();
  private scene: MapScene = EMPTY_SCENE;
  private hovered: EdgePair | null = null;
  /** The path the pointer entered for the hovered edge. */
  private hoveredPath: Element | null = null;
  private pan: { startX: number; startY: number; panX: number; panY: number } | null = null;
  private drag: { key: string; offX: number; offY: number; canvasLeft: number; canvasTop: number } | null = null;
  private frame: number | null = null;
  private fillFrame: number | null = null;
  private dirty = true;
  private drawn: Drawn | null = null;
  /** Records whose node was dragged since the last redraw. */
  private readonly moved = new Set<string>();
  private readonly listeners = new Set<() => void>();

  // ---- wiring -------------------------------------------------------------

  /** Starts listening; answers the function that stops it again. */
  attach(elements: MapElements): () => void {
    this.elements = elements;
    this.drawer = new EdgeDrawer(elements.edgeLayer, elements.captionLayer);
    this.backdrop = new EdgeBackdrop(elements.backdrop);
    elements.layer.style.transform = transformCss(this.view);
    const stopWatching = this.places.watch(
      () => this.invalidate(),
      () => this.view.zoom,
    );
    elements.canvas.addEventListener('wheel', this.onWheel, { passive: false });
    elements.edgeLayer.addEventListener('mouseover', this.onEdgeOver);
    elements.edgeLayer.addEventListener('mouseout', this.onEdgeOut);
    window.addEventListener('mousemove', this.onMouseMove);
    window.addEventListener('mouseup', this.onMouseUp);
    window.addEventListener('resize', this.onResize);
    this.invalidate();
    return () => {
      elements.canvas.removeEventListener('wheel', this.onWheel);
      elements.edgeLayer.removeEventListener('mouseover', this.onEdgeOver);
      elements.edgeLayer.removeEventListener('mouseout', this.onEdgeOut);
      window.removeEventListener('mousemove', this.onMouseMove);
      window.removeEventListener('mouseup', this.onMouseUp);
      window.removeEventListener('resize', this.onResize);
      stopWatching();
      this.endBackdrop();
      this.backdrop = null;
      if (this.frame !== null) cancelFrame(this.frame);
      if (this.fillFrame !== null) cancelFrame(this.fillFrame);
      this.frame = null;
      this.fillFrame = null;
      elements.edgeLayer.replaceChildren();
      elements.captionLayer.replaceChildren();
      this.drawer = null;
      this.drawn = null;
      this.elements = null;
      this.pan = null;
      this.drag = null;
    };
  }

  /** The ref of a node element: registers it under its key, or forgets it. */
  registerNode(key: string, element: HTMLElement | null): void {
    this.places.register(key, element);
  }

  /** Takes the committed nodes and links (see NodePlaces for dropped nodes). */
  setScene(scene: MapScene): void {
    this.places.setNodes(scene.nodes);
    this.scene = scene;
    this.drawn = null;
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
    // A zoom, or a pan beyond the picture, draws the edges as paths again.
    if (this.backdrop?.shown && !this.backdrop.move(view)) this.endBackdrop();
    this.emit();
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
    const layout = this.scene.nodes.map((node) => ({ id: node.entity.id, x: node.x, y: node.y }));
    // A record's first node carries its id as key.
    this.setView(fitTransform(layout, (id) => this.places.sizeOnScreen(id, this.view.zoom), box.width, box.height));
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
    this.beginBackdrop(null);
  }

  startDrag(key: string, clientX: number, clientY: number): void {
    const element = this.places.element(key);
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
    this.beginBackdrop(key);
  }

  /**
   * Shows the edges from a picture for a pan (`dragged` null) or for the drag
   * of a node, whose own edges stay paths. Only for many edges, all drawn
   * and up to date.
   */
  private beginBackdrop(dragged: string | null): void {
    const { elements, drawer, drawn, backdrop } = this;
    if (!elements || !drawer || !drawn || !backdrop || this.dirty || !drawer.complete || drawn.specs.length < BACKDROP_FROM) return;
    this.endBackdrop();
    const keeps = dragged === null ? [] : (drawn.byRecord.get(dragged) ?? []);
    const kept = new Set(keeps);
    const box = elements.canvas.getBoundingClientRect();
    const layerSize = { width: Number(elements.edgeLayer.getAttribute('width')), height: Number(elements.edgeLayer.getAttribute('height')) };
    // A drag does not move the view; a pan gets room to move before the picture is drawn again.
    const margin = dragged === null ? Math.round(Math.max(box.width, box.height) / 5) : 0;
    if (!backdrop.show(drawn.specs, (index) => kept.has(index), this.view, box, layerSize, margin)) return;
    drawer.hideEdges(keeps);
    this.backdropKeeps = keeps;
  }

  private endBackdrop(): void {
    if (!this.backdrop?.shown) return;
    this.backdrop.hide();
    this.drawer?.showEdges();
    this.backdropKeeps = [];
  }

  private onMouseMove = (event: MouseEvent): void => {
    if (this.pan) {
      const { startX, startY, panX, panY } = this.pan;
      this.setView({ zoom: this.view.zoom, panX: panX + event.clientX - startX, panY: panY + event.clientY - startY });
      if (!this.backdrop?.shown) this.beginBackdrop(null);
    }
    if (this.drag) {
      const { key, offX, offY, canvasLeft, canvasTop } = this.drag;
      const point = canvasToLayer(this.view, event.clientX - canvasLeft, event.clientY - canvasTop);
      if (this.places.place(key, { x: point.x - offX, y: point.y - offY })) this.moved.add(key);
      this.invalidate();
    }
  };

  private onMouseUp = (): void => {
    if (this.pan && this.elements) this.elements.canvas.style.cursor = '';
    this.pan = null;
    this.drag = null;
    this.endBackdrop();
  };

  private edgeAt(target: EventTarget | null): EdgePair | null {
    // Only edge paths carry their ends; the preview paths do not.
    if (!(target instanceof Element)) return null;
    const sourceId = target.getAttribute('data-source');
    const targetId = target.getAttribute('data-target');
    return sourceId !== null && targetId !== null ? { sourceId, targetId } : null;
  }

  // While the backdrop shows the edges the paths are hidden, and the pointer
  // stays over the same point of the layer during a pan: the hover stays.
  private onEdgeOver = (event: MouseEvent): void => {
    if (this.backdrop?.shown) return;
    const pair = this.edgeAt(event.target);
    if (pair) this.setHovered(pair, event.target as Element);
  };

  private onEdgeOut = (event: MouseEvent): void => {
    if (this.backdrop?.shown) return;
    if (this.edgeAt(event.target)) this.setHovered(null);
  };

  /** Ends the hover and its tooltip (the records shown have changed under it). */
  endHover(): void {
    this.setHovered(null);
  }

  private setHovered(pair: EdgePair | null, path: Element | null = null): void {
    this.hoveredPath = path;
    if (samePair(pair, this.hovered)) return;
    this.hovered = pair;
    this.invalidate();
    this.emit();
  }

  /**
   * Edge paths are reused from one redraw to the next: when the hovered path
   * now shows another link, or is gone, the pointer is no longer over the
   * hovered link, and no leave event will say so.
   */
  private hoverOutlived(): boolean {
    const path = this.hoveredPath;
    if (!this.hovered || !path) return false;
    return !path.isConnected || !samePair(this.edgeAt(path), this.hovered);
  }

  private onResize = (): void => {
    this.dirty = true;
    this.drawn = null;
    this.redraw();
  };

  // ---- drawing --------------------------------------------------------------

  /** Asks for a redraw on the next animation frame; several asks make one redraw. */
  private invalidate(): void {
    this.dirty = true;
    if (this.frame === null && this.elements) this.frame = nextFrame(this.redraw);
  }

  private redraw = (): void => {
    if (this.frame !== null) cancelFrame(this.frame);
    this.frame = null;
    if (!this.drawer || !this.dirty) return;
    this.dirty = false;
    // Reads first: the sizes of the nodes, all at once, and the part of the layer in view.
    if (this.places.measure(this.view.zoom)) this.drawn = null;
    const inView = this.viewRect();
    const drawn = this.drawn ? this.updateDrawn(this.drawn) : this.drawAll();
    this.moved.clear();
    this.drawn = drawn;
    // The picture holds only the dragged node's edges as paths; any other change shows the paths again.
    if (this.backdrop?.shown && (!drawn.touched || [...drawn.touched].some((index) => !this.backdropKeeps.includes(index)))) this.endBackdrop();
    // Then the writes, in one pass.
    const unfinished = this.drawer.draw(drawn.specs, drawn.previews, drawn.touched ?? undefined, (edge) => edgeMeets(edge, inView, CAPTION_ROOM));
    if (unfinished && this.fillFrame === null) this.fillFrame = nextFrame(this.fillStep);
    if (this.hoverOutlived()) this.setHovered(null);
  };

  /** Adds a share of the edges a large first drawing left out, one share a frame. */
  private fillStep = (): void => {
    this.fillFrame = null;
    if (this.drawer?.fill(FILL_SHARE)) this.fillFrame = nextFrame(this.fillStep);
  };

  /** The part of the drawing layer in the canvas, with half a canvas more on every side. */
  private viewRect(): Rect {
    const box = this.elements!.canvas.getBoundingClientRect();
    const { zoom, panX, panY } = this.view;
    const marginX = box.width / 2;
    const marginY = box.height / 2;
    return {
      left: (-marginX - panX) / zoom,
      top: (-marginY - panY) / zoom,
      right: (box.width + marginX - panX) / zoom,
      bottom: (box.height + marginY - panY) / zoom,
    };
  }

  private drawAll(): Drawn {
    const { nodes, links, linkModeOn, linkSource, lang } = this.scene;
    const centres = new Map<string, Point>();
    for (const node of nodes) {
      if (node.key !== node.entity.id) continue;
      const centre = this.places.centreOf(node.key);
      if (centre) centres.set(node.entity.id, centre);
    }
    const previews: PreviewSpec[] = [];
    const sourceCentre = linkSource === null ? undefined : centres.get(linkSource);
    if (linkModeOn && sourceCentre) {
      for (const node of nodes) {
        if (node.entity.id === linkSource) continue;
        const centre = this.places.centreOf(node.key);
        if (centre) previews.push({ from: sourceCentre, to: centre });
      }
    }
    const { specs, drawnLinks } = edgeSpecs(links, centres, this.hovered, lang);
    const byRecord = new Map<string, number[]>();
    drawnLinks.forEach((link, index) => {
      for (const id of link.sourceId === link.targetId ? [link.sourceId] : [link.sourceId, link.targetId]) {
        const list = byRecord.get(id);
        if (list) list.push(index);
        else byRecord.set(id, [index]);
      }
    });
    return { centres, specs, links: drawnLinks, byRecord, previews, hovered: this.hovered, touched: null };
  }

  /** Only dragged nodes and the hover changed: the edges at those nodes and of those pairs are worked out again. */
  private updateDrawn(drawn: Drawn): Drawn {
    const touched = new Set<number>();
    for (const id of this.moved) {
      const centre = this.places.centreOf(id);
      if (centre) drawn.centres.set(id, centre);
      for (const index of drawn.byRecord.get(id) ?? []) touched.add(index);
    }
    if (!samePair(drawn.hovered, this.hovered)) {
      for (const pair of [drawn.hovered, this.hovered]) {
        if (!pair) continue;
        for (const index of drawn.byRecord.get(pair.sourceId) ?? []) if (samePair(drawn.links[index]!, pair)) touched.add(index);
      }
    }
    const specs = touched.size === 0 ? drawn.specs : [...drawn.specs];
    for (const index of touched) {
      const link = drawn.links[index]!;
      specs[index] = edgeSpec(link, drawn.centres.get(link.sourceId)!, drawn.centres.get(link.targetId)!, this.hovered, this.scene.lang);
    }
    return { ...drawn, specs, hovered: this.hovered, touched };
  }
}
