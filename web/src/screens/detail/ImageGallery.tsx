import { useState } from 'react';
import { useAppStore } from '../../store';
import { translateKey } from '../../texts';
import { PlusIcon } from '../shared/icons';
import { GalleryImage } from './GalleryImage';
import { ImageViewer } from './ImageViewer';

export interface ImageGalleryProps {
  images: readonly string[];
  /** Given: an add tile follows the thumbnails. */
  onAdd?: () => void;
  /** The add tile is shown switched off. */
  addDisabled?: boolean;
}

// Positioned: a shrunk picture lies over its image element.
const TILE = 'relative aspect-square overflow-hidden rounded-[2px]';

/** A record's images as square thumbnails in three columns; a click opens one in the viewer. */
export function ImageGallery({ images, onAdd, addDisabled = false }: ImageGalleryProps) {
  const lang = useAppStore((s) => s.lang);
  const [open, setOpen] = useState<number | null>(null);
  if (images.length === 0 && !onAdd) return null;
  return (
    <div className="border-b border-dashed border-[var(--hairline)] px-[28px] py-[16px]">
      <div className="mb-[10px] font-mono text-[10.5px] uppercase text-[var(--ink-soft)]">
        {translateKey('detail.images', lang)} ({images.length})
      </div>
      <div className="grid grid-cols-3 gap-[8px]">
        {images.map((src, index) => (
          <button
            key={index}
            type="button"
            onClick={() => setOpen(index)}
            aria-label={`${translateKey('detail.images', lang)} ${index + 1}/${images.length}`}
            className={`${TILE} border border-[var(--hairline)] bg-[var(--paper)] transition-opacity hover:opacity-85`}
          >
            <GalleryImage key={src} src={src} fit="cover" className="h-full w-full object-cover" placeholderClassName="h-full w-full" iconSize={22} />
          </button>
        ))}
        {onAdd && (
          <button
            type="button"
            data-testid="add-image"
            onClick={onAdd}
            disabled={addDisabled}
            aria-label={translateKey('detail.addImage', lang)}
            className={`${TILE} flex items-center justify-center border border-dashed border-[var(--hairline)] text-[var(--ink-soft)] transition-colors enabled:hover:border-[var(--ink)] enabled:hover:text-[var(--ink)] disabled:opacity-40`}
          >
            <PlusIcon size={18} />
          </button>
        )}
      </div>
      {open !== null && open < images.length && (
        <ImageViewer images={images} index={open} onShow={setOpen} onClose={() => setOpen(null)} />
      )}
    </div>
  );
}
