// A record card's resting shadow, drawn once into an image that the style
// sheet lays around every card as a nine-slice border image (the class
// `record-card`). Blurring both shadow layers afresh for each card on each
// paint is most of a frame when the web view paints without a GPU; drawing an
// image is not. Until the image exists, and where it cannot be made, the
// style sheet draws the same shadows directly.
//
// The layers are the style sheet's resting `box-shadow` of `.record-card`:
//   0 1px 2px rgb(33 31 26 / 0.08), 0 6px 14px -8px rgb(33 31 26 / 0.18)

interface ShadowLayer {
  offsetY: number;
  blur: number;
  spread: number;
  alpha: number;
}

export const RESTING_SHADOW: readonly ShadowLayer[] = [
  { offsetY: 1, blur: 2, spread: 0, alpha: 0.08 },
  { offsetY: 6, blur: 14, spread: -8, alpha: 0.18 },
];
const SHADOW_RGB = '33, 31, 26';
const CARD_RADIUS = 2;

// How far the shadows reach beyond the card (the pseudo-element's inset in
// the style sheet), and how far in from each edge they still change along
// it: those parts are the image's corners, the rest stretches.
export const REACH = 24;
export const SLICE = { top: 36, right: 30, bottom: 24, left: 30 };
const BOX = 96; // the card drawn into the image; larger than two slices each way

/** Where `prepareCardShadow` leaves the image and its slices for the style sheet. */
const IMAGE_VARIABLE = '--card-shadow-image';
const SLICE_VARIABLE = '--card-shadow-slice';
const READY_ATTRIBUTE = 'data-card-shadow';

function roundedRect(context: OffscreenCanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number) {
  context.beginPath();
  context.roundRect(x, y, width, height, Math.max(0, radius));
  context.fill();
}

async function drawShadowImage(scale: number): Promise<Blob> {
  const size = BOX + 2 * REACH;
  const canvas = new OffscreenCanvas(Math.ceil(size * scale), Math.ceil(size * scale));
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2d context');
  context.scale(scale, scale);
  // Each shape is drawn far off the canvas and only its shadow falls onto it,
  // the lowest layer first. A shadow's spread grows or shrinks the shape.
  const away = 4 * size;
  for (const layer of [...RESTING_SHADOW].reverse()) {
    context.save();
    context.shadowColor = `rgba(${SHADOW_RGB}, ${layer.alpha})`;
    // Shadow sizes are in device pixels, untouched by the scale.
    context.shadowBlur = layer.blur * scale;
    context.shadowOffsetX = away * scale;
    context.shadowOffsetY = layer.offsetY * scale;
    context.fillStyle = '#000';
    const inset = -layer.spread;
    roundedRect(context, REACH + inset - away, REACH + inset, BOX - 2 * inset, BOX - 2 * inset, CARD_RADIUS + layer.spread);
    context.restore();
  }
  // A box shadow is not drawn under its box; the card's rounded corners show that.
  context.globalCompositeOperation = 'destination-out';
  roundedRect(context, REACH, REACH, BOX, BOX, CARD_RADIUS);
  return canvas.convertToBlob({ type: 'image/png' });
}

let prepared = false;

/**
 * Makes the resting-shadow image once and hands it to the style sheet. Does
 * nothing where the page cannot draw off screen (jsdom); the cards then keep
 * the directly drawn shadows.
 */
export function prepareCardShadow(): void {
  if (prepared || typeof OffscreenCanvas === 'undefined') return;
  prepared = true;
  const scale = Math.max(1, window.devicePixelRatio || 1);
  drawShadowImage(scale).then(
    (blob) => {
      const root = document.documentElement;
      const slices = [SLICE.top, SLICE.right, SLICE.bottom, SLICE.left].map((inside) => Math.round((REACH + inside) * scale));
      root.style.setProperty(IMAGE_VARIABLE, `url("${URL.createObjectURL(blob)}")`);
      root.style.setProperty(SLICE_VARIABLE, slices.join(' '));
      root.setAttribute(READY_ATTRIBUTE, '');
    },
    () => {
      // The directly drawn shadows stay.
    },
  );
}
