import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { PictureIcon } from '../shared/icons';
import { coverCrop, fitWithin, worthShrinking, type Size } from './pictureSize';

interface GalleryImageProps {
  src: string;
  /**
   * "cover": fills its box (a positioned tile), cropped: a thumbnail.
   * "contain": its whole shape within 90% of the window, centred in a
   * positioned box as large as the window: the viewer.
   */
  fit: 'cover' | 'contain';
  /** The picture's own classes while it shows. */
  className: string;
  /** The quiet box shown instead when the picture cannot be loaded. */
  placeholderClassName: string;
  iconSize: number;
  onClick?: (event: MouseEvent) => void;
}

/** What the picture shows: nothing yet (it is being decoded), itself, a shrunk copy, or the quiet box. */
type Look = { kind: 'decoding' } | { kind: 'plain' } | { kind: 'shrunk'; bitmap: ImageBitmap; size: Size } | { kind: 'failed' };

/** The viewer shows a picture within this share of the window. */
const VIEWER_SHARE = 0.9;

const decodesAside = () =>
  typeof HTMLImageElement !== 'undefined' && typeof HTMLImageElement.prototype.decode === 'function' && typeof createImageBitmap === 'function';

/**
 * A record's picture. It is decoded off the page's main thread first and
 * drawn when ready, so a very large one stalls nothing: one much larger than
 * its box is shown as a copy shrunk once to the box (and again when the box
 * changes) instead of being shrunk by the web view on every paint.
 *
 * One that cannot be loaded (offline, removed from the bucket) shows a quiet
 * box in the page's colours instead of the web view's broken-image sign. The
 * image element stays throughout, with its address (unseen while decoding or
 * under its shrunk copy, hidden once failed). Keyed by its address where it
 * is used, so another address starts afresh.
 */
export function GalleryImage({ src, fit, className, placeholderClassName, iconSize, onClick }: GalleryImageProps) {
  const [look, setLook] = useState<Look>(() => (decodesAside() ? { kind: 'decoding' } : { kind: 'plain' }));
  const image = useRef<HTMLImageElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    if (!decodesAside()) return;
    let live = true;
    let shown: Size | null = null;
    let decoded = false;
    // The image element's own error has the last word.
    const show = (next: Look) => setLook((now) => (now.kind === 'failed' ? now : next));
    const probe = new Image();
    probe.decoding = 'async';
    probe.src = src;
    const natural = () => ({ width: probe.naturalWidth, height: probe.naturalHeight });

    // The device pixels the picture is drawn at in its box.
    const drawnSize = (): Size => {
      const ratio = window.devicePixelRatio || 1;
      if (fit === 'contain') {
        const limit = { width: window.innerWidth * VIEWER_SHARE * ratio, height: window.innerHeight * VIEWER_SHARE * ratio };
        return fitWithin(natural(), limit);
      }
      const box = image.current?.getBoundingClientRect();
      return { width: Math.max(1, Math.round((box?.width ?? 0) * ratio)), height: Math.max(1, Math.round((box?.height ?? 0) * ratio)) };
    };

    const draw = async () => {
      if (!live || !decoded) return;
      const drawn = drawnSize();
      if (!worthShrinking(natural(), drawn)) {
        shown = null;
        show({ kind: 'plain' });
        return;
      }
      if (shown && shown.width === drawn.width && shown.height === drawn.height) return;
      shown = drawn;
      const crop = fit === 'cover' ? coverCrop(natural(), drawn) : { x: 0, y: 0, ...natural() };
      try {
        // Decoded again (aside) if the web view has let the decoded picture go meanwhile.
        await probe.decode();
        if (!live) return;
        const bitmap = await createImageBitmap(probe, crop.x, crop.y, crop.width, crop.height, {
          resizeWidth: drawn.width,
          resizeHeight: drawn.height,
          resizeQuality: 'high',
        });
        if (live) show({ kind: 'shrunk', bitmap, size: drawn });
        else bitmap.close();
      } catch {
        if (live) show({ kind: 'plain' });
      }
    };

    // A picture the probe cannot decode is left to the image element, whose
    // own error shows the quiet box.
    probe.decode().then(
      () => {
        decoded = true;
        return draw();
      },
      () => live && setLook((now) => (now.kind === 'decoding' ? { kind: 'plain' } : now)),
    );
    const onResize = () => void draw();
    // A thumbnail follows its tile; the viewer follows the window.
    const boxes = fit === 'cover' && typeof ResizeObserver !== 'undefined' ? new ResizeObserver(onResize) : null;
    const tile = image.current?.parentElement;
    if (tile) boxes?.observe(tile);
    if (fit === 'contain') window.addEventListener('resize', onResize);
    return () => {
      live = false;
      boxes?.disconnect();
      window.removeEventListener('resize', onResize);
      probe.src = '';
    };
  }, [src, fit]);

  // The shrunk copy goes into the canvas before it is painted.
  useLayoutEffect(() => {
    const target = canvas.current;
    if (look.kind !== 'shrunk' || !target) return;
    target.width = look.size.width;
    target.height = look.size.height;
    const renderer = target.getContext('bitmaprenderer');
    if (renderer) renderer.transferFromImageBitmap(look.bitmap);
    else {
      target.getContext('2d')?.drawImage(look.bitmap, 0, 0);
      look.bitmap.close();
    }
  }, [look]);

  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1;
  // Unseen, the image element keeps its place and takes the clicks; a shrunk
  // copy lies over it, letting the clicks through.
  const imageClass = { decoding: `${className} opacity-0`, plain: className, shrunk: `${className} opacity-0`, failed: 'hidden' }[look.kind];
  return (
    <>
      <img ref={image} src={src} alt="" decoding="async" onError={() => setLook({ kind: 'failed' })} onClick={onClick} className={imageClass} />
      {look.kind === 'shrunk' && (
        <canvas
          ref={canvas}
          data-testid="shrunk-picture"
          className={fit === 'cover' ? `pointer-events-none absolute inset-0 ${className}` : 'pointer-events-none absolute left-1/2 top-1/2 -translate-x-1/2 -translate-y-1/2'}
          style={fit === 'contain' ? { width: look.size.width / ratio, height: look.size.height / ratio } : undefined}
        />
      )}
      {look.kind === 'failed' && (
        <span data-testid="image-placeholder" onClick={onClick} className={`flex items-center justify-center text-[var(--ink-soft)] ${placeholderClassName}`}>
          <span className="opacity-60">
            <PictureIcon size={iconSize} />
          </span>
        </span>
      )}
    </>
  );
}
