import { useEffect } from 'react';
import { selectRecord } from './detailActions';

/** The record id of the nearest element at or above the click's target that names one. */
export function chipRecordId(target: EventTarget | null): string | null {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element?.closest('[data-entity-id]')?.getAttribute('data-entity-id') ?? null;
}

/**
 * While mounted, a click anywhere in the page on a body chip selects the
 * loaded record it names; a chip of a record that is gone does nothing.
 */
export function useChipClicks(): void {
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      const id = chipRecordId(event.target);
      if (id !== null) selectRecord(id);
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, []);
}
