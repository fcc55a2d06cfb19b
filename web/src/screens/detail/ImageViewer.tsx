import { useRef, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useModalKeyboard } from '../shared/useModalKeyboard';
import { useAppStore } from '../../store';
import { translateKey } from '../../texts';
import { GalleryImage } from './GalleryImage';
import { viewerStep } from './viewerStep';

interface ImageViewerProps {
  images: readonly string[];
  index: number;
  onShow: (index: number) => void;
  onClose: () => void;
}

const ROUND_BUTTON = 'absolute flex items-center justify-center rounded-full bg-white/10 text-white transition-colors hover:bg-white/25';

/**
 * The open image over the whole window, a modal layer like the page's
 * dialogs: the keyboard stays in it and the page's shortcuts rest. Drawn into
 * the document's body: the detail panel is transformed, so a fixed overlay
 * inside it would only cover the panel.
 */
export function ImageViewer({ images, index, onShow, onClose }: ImageViewerProps) {
  const layer = useRef<HTMLDivElement>(null);
  useModalKeyboard(layer);
  const lang = useAppStore((s) => s.lang);
  const step = (direction: -1 | 1) => (event: MouseEvent) => {
    event.stopPropagation();
    onShow(viewerStep(index, images.length, direction));
  };
  return createPortal(
    <div
      ref={layer}
      role="dialog"
      aria-modal="true"
      aria-label={translateKey('detail.images', lang)}
      data-testid="image-viewer"
      onClick={onClose}
      className="fixed inset-0 z-(--layer-viewer) flex items-center justify-center bg-black/85"
    >
      <GalleryImage
        key={images[index]}
        src={images[index]!}
        fit="contain"
        onClick={(event) => event.stopPropagation()}
        className="max-h-[90vh] max-w-[90vw]"
        placeholderClassName="h-[200px] w-[280px] max-h-[90vh] max-w-[90vw] rounded-[3px] border border-[var(--hairline)] bg-[var(--card)]"
        iconSize={40}
      />
      <button type="button" onClick={onClose} aria-label={translateKey('detail.closeImage', lang)} className={`${ROUND_BUTTON} right-[20px] top-[20px] h-[32px] w-[32px] text-[15px]`}>
        ✕
      </button>
      {images.length > 1 && (
        <>
          <button type="button" onClick={step(-1)} aria-label={translateKey('detail.previousImage', lang)} className={`${ROUND_BUTTON} left-[20px] top-1/2 h-[40px] w-[40px] -translate-y-1/2 text-[24px]`}>
            ‹
          </button>
          <button type="button" onClick={step(1)} aria-label={translateKey('detail.nextImage', lang)} className={`${ROUND_BUTTON} right-[20px] top-1/2 h-[40px] w-[40px] -translate-y-1/2 text-[24px]`}>
            ›
          </button>
        </>
      )}
    </div>,
    document.body,
  );
}
