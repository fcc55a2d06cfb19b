import { useState, type MouseEvent } from 'react';
import { PictureIcon } from '../shared/icons';

interface GalleryImageProps {
  src: string;
  /** The picture's own classes while it shows. */
  className: string;
  /** The quiet box shown instead when the picture cannot be loaded. */
  placeholderClassName: string;
  iconSize: number;
  onClick?: (event: MouseEvent) => void;
}

/**
 * A record's picture. One that cannot be loaded (offline, removed from the
 * bucket) shows a quiet box in the page's colours instead of the web view's
 * broken-image sign; the element stays, hidden, with its address. Keyed by
 * its address where it is used, so another address starts afresh.
 */
export function GalleryImage({ src, className, placeholderClassName, iconSize, onClick }: GalleryImageProps) {
  const [failed, setFailed] = useState(false);
  return (
    <>
      <img src={src} alt="" onError={() => setFailed(true)} onClick={onClick} className={failed ? 'hidden' : className} />
      {failed && (
        <span data-testid="image-placeholder" onClick={onClick} className={`flex items-center justify-center text-[var(--ink-soft)] ${placeholderClassName}`}>
          <span className="opacity-60">
            <PictureIcon size={iconSize} />
          </span>
        </span>
      )}
    </>
  );
}
