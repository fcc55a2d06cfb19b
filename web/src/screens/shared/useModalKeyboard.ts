import { useLayoutEffect, useState, type RefObject } from 'react';
import { isFocusStepKey, ModalLayers, nextFocusIndex } from './modalLayers';
import { modalOpens } from './modalOpening';

const layers = new ModalLayers<HTMLElement>();

/** True while a modal dialog is open: the page's own shortcuts then do nothing. */
export const modalOpen = (): boolean => layers.any();

const CANDIDATES = 'a[href], button, input, select, textarea, [tabindex]';

// The controls that Tab stops at, in document order, as the engine would pick them.
function controlsOf(layer: HTMLElement): HTMLElement[] {
  return [...layer.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (element) =>
      element.tabIndex >= 0 &&
      !element.matches(':disabled, input[type=hidden]') &&
      element.closest('[inert], [hidden]') === null &&
      // Not drawn (display: none somewhere above it). Engines without the check draw everything.
      (typeof element.checkVisibility !== 'function' || element.checkVisibility()),
  );
}

/**
 * Makes `layerRef` a modal layer: the page's pop-ups close when it opens, and
 * it keeps the keyboard inside it while it is shown: Tab and
 * Shift+Tab go round its own controls, a press outside it leaves the focus
 * where it is, the focus moves into it when it opens (unless a control of it
 * already took it) and goes back to where it was when it closes.
 */
export function useModalKeyboard(layerRef: RefObject<HTMLElement | null>): void {
  // Read at the first render, before a control of the layer takes the focus.
  const [opener] = useState(() => document.activeElement);

  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!layer) return;
    layers.add(layer);
    modalOpens();
    if (!layer.contains(document.activeElement)) controlsOf(layer)[0]?.focus();

    // Bubbling, so that a control of the layer that uses Tab itself keeps it.
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isFocusStepKey(event) || event.isComposing || event.defaultPrevented || layers.top() !== layer) return;
      event.preventDefault();
      const controls = controlsOf(layer);
      const next = nextFocusIndex(controls.length, controls.indexOf(document.activeElement as HTMLElement), event.shiftKey);
      if (next !== null) controls[next].focus();
    };
    // A press on the backdrop would take the focus out of the layer.
    const onMouseDown = (event: MouseEvent) => {
      if (layers.top() === layer && event.target instanceof Node && !layer.contains(event.target)) event.preventDefault();
    };
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('mousedown', onMouseDown, true);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onMouseDown, true);
      layers.remove(layer);
      const focused = document.activeElement;
      const focusWasInside = focused === null || focused === document.body || layer.contains(focused);
      if (focusWasInside && opener instanceof HTMLElement && opener.isConnected && !layer.contains(opener)) {
        opener.focus({ preventScroll: true });
      }
    };
  }, [layerRef, opener]);
}
