// Narrow windows (up to 699 px) switch tables to fewer columns and some screens to cards.
import { useSyncExternalStore } from 'react';

export const NARROW_MAX_WIDTH = 699;

export function isNarrowScreen(): boolean {
  return typeof window !== 'undefined' && window.innerWidth <= NARROW_MAX_WIDTH;
}

/** Calls `listener` on every window resize; returns the unsubscribe function. */
export function subscribeNarrowScreen(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

/** True while the window is narrow; follows resizing. */
export function useNarrowScreen(): boolean {
  return useSyncExternalStore(subscribeNarrowScreen, isNarrowScreen, () => false);
}
