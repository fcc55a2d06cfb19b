import { edgeMeets, type EdgeSpec } from './core/edges';
import type { ViewTransform } from './core/viewTransform';

interface Raster {
  view: ViewTransform;
  margin: number;
}

/**
 * A picture of the edges for the length of a pan or a node drag. Painting
 * thousands of edges costs more than a frame in a web view that draws without
 * accelerated compositing; while the view only moves, or only a dragged node's
 * edges change, the other edges are shown from this one picture instead, moved
 * along with the view, and the edge paths stay hidden until the gesture ends.
 * Drawn with the paths' own stroke, width and opacity, in link order; the
 * captions stay in their layer above.
 */
export class EdgeBackdrop {
  private raster: Raster | null = null;

  constructor(private readonly canvas: HTMLCanvasElement) {}

  get shown(): boolean {
    return this.raster !== null;
  }

  /**
   * Draws `edges` (but those `skip` names) for `view` into a picture of the
   * canvas with `margin` pixels more on every side, clipped to the layers'
   * size; answers false when the page cannot draw one.
   */
  show(
    edges: readonly EdgeSpec[],
    skip: (index: number) => boolean,
    view: ViewTransform,
    canvasSize: { width: number; height: number },
    layerSize: { width: number; height: number },
    margin: number,
  ): boolean {
    const context = this.canvas.getContext('2d');
    if (!context) return false;
    const ratio = window.devicePixelRatio || 1;
    const width = canvasSize.width + 2 * margin;
    const height = canvasSize.height + 2 * margin;
    this.canvas.width = Math.ceil(width * ratio);
    this.canvas.height = Math.ceil(height * ratio);
    Object.assign(this.canvas.style, {
      width: `${width}px`,
      height: `${height}px`,
      left: `${-margin}px`,
      top: `${-margin}px`,
      transform: '',
      display: 'block',
    });
    const { zoom, panX, panY } = view;
    context.setTransform(ratio * zoom, 0, 0, ratio * zoom, ratio * (panX + margin), ratio * (panY + margin));
    context.beginPath();
    context.rect(0, 0, layerSize.width, layerSize.height);
    context.clip();
    // The part of the drawing layer the picture covers, for leaving out what lies beyond it.
    const left = (-margin - panX) / zoom;
    const top = (-margin - panY) / zoom;
    const right = left + width / zoom;
    const bottom = top + height / zoom;
    const rect = { left, top, right, bottom };
    edges.forEach((edge, index) => {
      // A little room for the stroke.
      if (skip(index) || !edgeMeets(edge, rect, 3)) return;
      const { from, to, control } = edge.points;
      context.beginPath();
      context.moveTo(from.x, from.y);
      context.quadraticCurveTo(control.x, control.y, to.x, to.y);
      context.strokeStyle = edge.color;
      context.lineWidth = edge.hovered ? 2.8 : 1.4;
      context.globalAlpha = edge.hovered ? 0.9 : 0.55;
      context.stroke();
    });
    this.raster = { view, margin };
    return true;
  }

  /** Follows a pan; answers false when the view has left the picture (or changed its zoom). */
  move(view: ViewTransform): boolean {
    if (!this.raster) return false;
    const { view: drawn, margin } = this.raster;
    const dx = view.panX - drawn.panX;
    const dy = view.panY - drawn.panY;
    if (view.zoom !== drawn.zoom || Math.abs(dx) > margin || Math.abs(dy) > margin) return false;
    this.canvas.style.transform = `translate(${dx}px, ${dy}px)`;
    return true;
  }

  hide(): void {
    if (!this.raster) return;
    this.raster = null;
    this.canvas.style.display = 'none';
    // Gives back the picture's memory.
    this.canvas.width = 0;
    this.canvas.height = 0;
  }
}
