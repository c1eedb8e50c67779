// The viewer's arithmetic: fitting, placing pages, the current page, the drawing resolution within the
// pixel budget and the zoom steps. Pure, so the screen and the tests read the same rules.

export const PAGE_MARGIN = 16;
export const PAGE_GAP = 12;
export const ZOOM_MIN = 0.25;
export const ZOOM_MAX = 4;
export const NEAR_WINDOW = 900;
export const FAR_WINDOW = 2600;
export const PIXEL_BUDGET = 16_000_000;
export const RATIO_CAP = 3;

export interface PageSize {
  width: number;
  height: number;
}

export interface PagePlace {
  top: number;
  width: number;
  height: number;
}

/** Scale at zoom 1: the widest page fills the width less the margins; 1 before the width is known. */
export function fitFactor(containerWidth: number, sizes: readonly PageSize[]): number {
  if (!(containerWidth > 0) || sizes.length === 0) return 1;
  const widest = Math.max(...sizes.map((s) => s.width));
  if (!(widest > 0)) return 1;
  return Math.max(0.1, (containerWidth - 2 * PAGE_MARGIN) / widest);
}

/** Pages stacked from the top margin, the gap between them; the content ends a margin below the last. */
export function placePages(sizes: readonly PageSize[], scale: number): { pages: PagePlace[]; contentHeight: number } {
  const pages: PagePlace[] = [];
  let top = PAGE_MARGIN;
  for (const s of sizes) {
    const place = { top, width: s.width * scale, height: s.height * scale };
    pages.push(place);
    top += place.height + PAGE_GAP;
  }
  const last = pages[pages.length - 1];
  return { pages, contentHeight: last ? last.top + last.height + PAGE_MARGIN : 0 };
}

/** 1-based: the last page whose top is at or above a third of the way down the view; 0 without pages. */
export function currentPage(pages: readonly PagePlace[], scrollTop: number, viewHeight: number): number {
  if (pages.length === 0) return 0;
  const line = scrollTop + viewHeight / 3;
  let current = 1;
  for (let i = 0; i < pages.length; i += 1) if (pages[i].top <= line) current = i + 1;
  return current;
}

/** The same relative position after the content's height changed. */
export function keptScroll(oldTop: number, oldHeight: number, newHeight: number): number {
  if (!(oldHeight > 0)) return oldTop;
  return (oldTop / oldHeight) * newHeight;
}

/** The device pixel ratio to draw at: capped, then lowered by 0,5 while the canvas passes the budget. */
export function drawRatio(width: number, height: number, deviceRatio: number): number {
  let ratio = Math.min(RATIO_CAP, deviceRatio > 0 ? deviceRatio : 1);
  while (ratio > 1 && width * ratio * height * ratio > PIXEL_BUDGET) ratio = Math.max(1, ratio - 0.5);
  return ratio;
}

export function clampZoom(zoom: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
}

export const zoomIn = (zoom: number): number => clampZoom(zoom * 1.25);
export const zoomOut = (zoom: number): number => clampZoom(zoom * 0.8);
export const wheelZoom = (zoom: number, deltaY: number): number => clampZoom(zoom * Math.exp(-deltaY * 0.01));

/** "125%": the scale in CSS pixels per PDF point as a percentage; "—" without pages. */
export function zoomText(scale: number, hasPages: boolean): string {
  return hasPages ? `${Math.round(((scale * 96) / 72) * 100)}%` : '—';
}

/** Whether a page lies within `window` pixels of the visible band. */
export function withinWindow(page: PagePlace, scrollTop: number, viewHeight: number, window: number): boolean {
  return page.top + page.height >= scrollTop - window && page.top <= scrollTop + viewHeight + window;
}
