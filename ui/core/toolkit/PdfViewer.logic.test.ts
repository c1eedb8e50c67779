import { describe, expect, it } from 'vitest';
import { currentPage, drawRatio, fitFactor, keptScroll, placePages, withinWindow, zoomIn, zoomOut, zoomText } from './PdfViewer.logic';

const A4 = { width: 595, height: 842 };
const LANDSCAPE = { width: 842, height: 595 };

describe('fit and layout', () => {
  it.each([
    [0, [A4], 1], // no width yet
    [627, [A4], 1], // 595 + 2 × 16
    [874, [A4, LANDSCAPE], 1], // the widest page decides
    [40, [A4], 0.1], // never below 0,1
  ])('width %d fits at %d', (width, sizes, fit) => {
    expect(fitFactor(width, sizes)).toBeCloseTo(fit, 6);
  });

  it('stacks pages with margins and gaps, and finds the current page at a third of the view', () => {
    const { pages, contentHeight } = placePages([A4, A4, A4], 0.5);
    expect(pages.map((p) => p.top)).toEqual([16, 16 + 421 + 12, 16 + 2 * (421 + 12)]);
    expect(contentHeight).toBe(16 + 3 * 421 + 2 * 12 + 16);
    expect(currentPage(pages, 0, 600)).toBe(1);
    expect(currentPage(pages, 300, 600)).toBe(2); // 300 + 200 passes page 2's top at 449
    expect(currentPage(pages, 10_000, 600)).toBe(3);
    expect(currentPage([], 0, 600)).toBe(0);
    expect(keptScroll(250, 1000, 2000)).toBe(500);
  });

  it('draws near pages and releases far ones', () => {
    const page = { top: 5000, width: 600, height: 800 };
    expect(withinWindow(page, 3500, 600, 900)).toBe(true);
    expect(withinWindow(page, 3400, 600, 900)).toBe(false);
    expect(withinWindow(page, 1900, 600, 2600)).toBe(true);
  });
});

describe('resolution and zoom', () => {
  it.each([
    [1200, 1800, 3, 2.5], // 19,4 M pixels at 3, 13,5 M at 2,5
    [600, 800, 2, 2],
    [600, 800, 4, 3], // capped
    [5000, 5000, 2, 1], // never below 1
  ])('a %d × %d page at ratio %d draws at %d', (w, h, dpr, ratio) => {
    expect(drawRatio(w, h, dpr)).toBe(ratio);
  });

  it('zooms by steps within 0,25–4 and shows the percentage', () => {
    let zoom = 1;
    for (let i = 0; i < 6; i += 1) zoom = zoomIn(zoom);
    expect(zoom).toBeCloseTo(3.8147, 4);
    expect(zoomIn(zoom)).toBe(4);
    let down = 1;
    for (let i = 0; i < 10; i += 1) down = zoomOut(down);
    expect(down).toBe(0.25);
    expect(zoomText(0.75, true)).toBe('100%');
    expect(zoomText(1, false)).toBe('—');
  });
});
