// The narrow layout (windows up to 699 px) and the edge swipe that opens and closes its drawer.
import { useEffect, useState } from 'react';

const NARROW_QUERY = '(max-width: 699px)';

export function useNarrowLayout(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia?.(NARROW_QUERY).matches ?? false);
  useEffect(() => {
    const mq = window.matchMedia?.(NARROW_QUERY);
    if (!mq) return;
    const onChange = () => setNarrow(mq.matches);
    mq.addEventListener('change', onChange);
    onChange();
    return () => mq.removeEventListener('change', onChange);
  }, []);
  return narrow;
}

export interface SwipeStart {
  x: number;
  y: number;
}

/** 'open' for a rightward swipe of 60 px or more from within 22 px of the left edge, 'close' for a leftward
 *  swipe of 60 px or more while open; a swipe that strays 60 px or more vertically is neither. */
export function swipeDecision(start: SwipeStart, end: SwipeStart, drawerOpen: boolean): 'open' | 'close' | null {
  const dx = end.x - start.x;
  if (Math.abs(end.y - start.y) >= 60) return null;
  if (!drawerOpen && start.x <= 22 && dx >= 60) return 'open';
  if (drawerOpen && dx <= -60) return 'close';
  return null;
}

export function useSwipeDrawer(enabled: boolean, open: boolean, setOpen: (open: boolean) => void): void {
  useEffect(() => {
    if (!enabled) return;
    let start: SwipeStart | null = null;
    const onStart = (e: TouchEvent) => {
      const t = e.touches[0];
      start = t ? { x: t.clientX, y: t.clientY } : null;
    };
    const onEnd = (e: TouchEvent) => {
      const t = e.changedTouches[0];
      if (!start || !t) return;
      const decision = swipeDecision(start, { x: t.clientX, y: t.clientY }, open);
      start = null;
      if (decision) setOpen(decision === 'open');
    };
    document.addEventListener('touchstart', onStart, { passive: true });
    document.addEventListener('touchend', onEnd, { passive: true });
    return () => {
      document.removeEventListener('touchstart', onStart);
      document.removeEventListener('touchend', onEnd);
    };
  }, [enabled, open, setOpen]);
}
