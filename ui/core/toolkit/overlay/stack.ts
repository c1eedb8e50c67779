// One stack for every open overlay (dialogs, sheets, menus): Escape closes only the newest,
// and modal overlays keep the focus inside and give it back when they close.
import { useEffect, useRef } from 'react';
import type { RefObject } from 'react';

interface Layer {
  id: number;
  close: () => void;
}

const layers: Layer[] = [];
let nextLayerId = 1;
let listening = false;

function onDocumentKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented || layers.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  layers[layers.length - 1].close();
}

/** Number of overlays currently open. */
export function openOverlayCount(): number {
  return layers.length;
}

/** Registers an open overlay so that Escape closes it when it is the newest one. */
export function useOverlayLayer(open: boolean, onClose: () => void) {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    if (!open) return;
    const layer: Layer = { id: nextLayerId++, close: () => closeRef.current() };
    layers.push(layer);
    if (!listening) {
      document.addEventListener('keydown', onDocumentKeyDown);
      listening = true;
    }
    return () => {
      const index = layers.findIndex((l) => l.id === layer.id);
      if (index >= 0) layers.splice(index, 1);
      if (layers.length === 0 && listening) {
        document.removeEventListener('keydown', onDocumentKeyDown);
        listening = false;
      }
    };
  }, [open]);
}

const FOCUSABLE = [
  'a[href]', 'button:not([disabled])', 'input:not([disabled]):not([type="hidden"])', 'select:not([disabled])',
  'textarea:not([disabled])', '[tabindex]:not([tabindex="-1"])', '[contenteditable="true"]',
].join(',');

export function focusableWithin(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => !el.hasAttribute('data-focus-skip'));
}

/**
 * While open: moves the focus to the first focusable element inside `container` (or the
 * container itself), keeps Tab and Shift+Tab cycling inside, and on close gives the focus
 * back to the element that had it before.
 */
export function useFocusTrap(container: RefObject<HTMLElement | null>, open: boolean) {
  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = container.current;
    if (root) {
      const first = focusableWithin(root).find((el) => !el.hasAttribute('data-autofocus-skip'));
      (first ?? root).focus();
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || !container.current) return;
      const items = focusableWithin(container.current);
      if (items.length === 0) {
        event.preventDefault();
        container.current.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      const inside = active instanceof Node && container.current.contains(active);
      if (event.shiftKey && (active === first || !inside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !inside)) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      if (previous && previous.isConnected) previous.focus();
    };
  }, [open, container]);
}
