// The shell's three widths and the edge swipe that opens and closes the narrow layout's drawer.
import { useEffect, useState } from 'react';

const NARROW_QUERY = '(max-width: 699px)';
/** Up to this width the full sidebar would leave a list screen too little room for its essential columns
 *  (the register needs about 560 px of them), so the sidebar stays a rail of icons. */
const COMPACT_QUERY = '(max-width: 1023px)';

function useMedia(query: string): boolean {
  const [matches, setMatches] = useState(() => window.matchMedia?.(query).matches ?? false);
  useEffect(() => {
    const mq = window.matchMedia?.(query);
    if (!mq) return;
    const onChange = () => setMatches(mq.matches);
    mq.addEventListener('change', onChange);
    onChange();
    return () => mq.removeEventListener('change', onChange);
  }, [query]);
  return matches;
}

/** narrow: below 700 px, a drawer and a bottom bar; compact: 700 to 1023 px, a rail of icons whose expand
 *  button opens the full sidebar over the content; wide: the sidebar, collapsible by the user. */
export type ShellLayout = 'narrow' | 'compact' | 'wide';

export function useShellLayout(): ShellLayout {
  const narrow = useMedia(NARROW_QUERY);
  const compact = useMedia(COMPACT_QUERY);
  return narrow ? 'narrow' : compact ? 'compact' : 'wide';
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
