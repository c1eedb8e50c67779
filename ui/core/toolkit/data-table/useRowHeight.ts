// The density preference's row height (28 px compact, 36 px otherwise), read from <html data-density>.
import { useSyncExternalStore } from 'react';

function readDensity(): string {
  return typeof document === 'undefined' ? '' : document.documentElement.getAttribute('data-density') ?? '';
}

function subscribe(listener: () => void) {
  const observer = new MutationObserver(listener);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-density'] });
  return () => observer.disconnect();
}

export function densityRowHeight(density: string): number {
  return density === 'compact' ? 28 : 36;
}

export function useDensityRowHeight(): number {
  const density = useSyncExternalStore(subscribe, readDensity, () => '');
  return densityRowHeight(density);
}
