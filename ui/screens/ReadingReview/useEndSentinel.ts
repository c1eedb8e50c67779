// Calls `onEnd` whenever the returned element scrolls into view: the end of a paged list, where the
// next page is asked for. A new `key` (the number of rows shown) observes again, so a page that
// still leaves the end in view asks for the one after it.
import { useCallback, useEffect, useRef } from 'react';

export function useEndSentinel(onEnd: () => void, key: number): (node: HTMLElement | null) => void {
  const latest = useRef(onEnd);
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => { latest.current = onEnd; }, [onEnd]);
  useEffect(() => () => observer.current?.disconnect(), []);
  return useCallback((node: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!node || typeof IntersectionObserver === 'undefined') return;
    observer.current = new IntersectionObserver((entries) => { if (entries.some((e) => e.isIntersecting)) latest.current(); }, { rootMargin: '200px' });
    observer.current.observe(node);
  }, [key]); // eslint-disable-line react-hooks/exhaustive-deps
}
