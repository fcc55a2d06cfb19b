import { useCallback, useEffect, useRef } from 'react';
import { useAppStore } from '../../store';
import { whenModalOpens } from '../shared/modalOpening';
import { popupsMustClose } from './core/popupRules';

/**
 * Calls `close` whenever the map's pop-ups outlive what they were opened
 * for: a modal opens over the map, or the records or links it shows change
 * other than through the map's own writes. Answers the wrapper that the map
 * runs its own writes in (their store changes happen before their first wait).
 */
export function usePopupLifetime(close: () => void): (write: () => void) => void {
  const writing = useRef(false);
  const latestClose = useRef(close);
  useEffect(() => {
    latestClose.current = close;
  }, [close]);

  useEffect(() => {
    const stopStore = useAppStore.subscribe((now, before) => {
      if (popupsMustClose(before, now, writing.current)) latestClose.current();
    });
    const stopModal = whenModalOpens(() => latestClose.current());
    return () => {
      stopStore();
      stopModal();
    };
  }, []);

  return useCallback((write: () => void) => {
    writing.current = true;
    try {
      write();
    } finally {
      writing.current = false;
    }
  }, []);
}
