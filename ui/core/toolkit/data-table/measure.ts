// Text widths for column fitting, measured once per (font kind, text) and cached; the cache is
// cleared when the web fonts finish loading. Without a canvas a character counts 8 px.

import type { FontKind } from './fit';

const cache = new Map<string, number>();
let version = 0;
const listeners = new Set<() => void>();

/** Increases whenever the cache is cleared, so tables fit their columns again. */
export function measureVersion(): number {
  return version;
}

export function subscribeMeasure(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
let context: CanvasRenderingContext2D | null | undefined;
let fontsHooked = false;

const FONT_SIZE: Record<FontKind, number> = { header: 12, cell: 13, numeric: 13 };

function textScale(): number {
  if (typeof document === 'undefined') return 1;
  const raw = getComputedStyle(document.documentElement).getPropertyValue('--text-scale').trim();
  const value = Number(raw);
  return Number.isFinite(value) && value > 0 ? value : 1;
}

function canvasContext(): CanvasRenderingContext2D | null {
  if (context !== undefined) return context;
  context = null;
  if (typeof document === 'undefined' || /jsdom/i.test(navigator.userAgent)) return context;
  context = document.createElement('canvas').getContext('2d');
  if (!fontsHooked && document.fonts?.ready) {
    fontsHooked = true;
    document.fonts.ready.then(clearMeasureCache).catch(() => undefined);
  }
  return context;
}

function fontFor(kind: FontKind, scale: number): string {
  const css = getComputedStyle(document.documentElement);
  const family = css.getPropertyValue('--font-sans').trim() || 'system-ui, sans-serif';
  const weight = kind === 'header' ? 500 : 400;
  return `${weight} ${FONT_SIZE[kind] * scale}px ${family}`;
}

export function measureText(kind: FontKind, text: string): number {
  const ctx = canvasContext();
  if (!ctx) return text.length * 8;
  const scale = textScale();
  const key = `${kind}\u0000${scale}\u0000${text}`;
  const hit = cache.get(key);
  if (hit !== undefined) return hit;
  ctx.font = fontFor(kind, scale);
  const width = Math.ceil(ctx.measureText(text).width);
  cache.set(key, width);
  return width;
}

export function clearMeasureCache() {
  cache.clear();
  version++;
  for (const listener of listeners) listener();
}
