// Column widths for the payment list: the largest body size, from the one asked for down to 4,5 pt,
// at which every column gets at least its minimum width across the page. Pure: text widths come from
// the measuring functions (the width of a text at size 1).
import { wrapWords } from './billsPdf.text';

export const MIN_FONT_SIZE = 4.5;
export const MAX_FONT_SIZE = 18;
export const SIZE_STEP = 0.25;

export const NO_COLUMN_ERROR = 'Alege cel puțin o coloană.';
export const DOES_NOT_FIT_ERROR = 'Coloanele nu încap pe pagină nici la cel mai mic font. Scoate coloane sau alege A3 / peisaj.';

export interface FitColumn {
  text: boolean;
  grows: boolean;
  header: string;
  /** Distinct body texts of the column. */
  cells: readonly string[];
  /** Distinct total texts of the column (whole table and each group). */
  totals: readonly string[];
}

export interface Measures {
  body: (text: string) => number;
  totals: (text: string) => number;
  header: (text: string) => number;
}

export interface Fitted {
  size: number;
  padding: number;
  widths: number[];
  headerLines: string[][];
}

function widest(texts: readonly string[], measure: (t: string) => number): number {
  let w = 0;
  for (const t of texts) w = Math.max(w, measure(t));
  return w;
}

/** Widths at size f, or null when even the minimum widths do not fit. */
export function fitAt(columns: readonly FitColumn[], measures: Measures, contentWidth: number, f: number): Fitted | null {
  const n = Math.max(2.2, 0.42 * f);
  const mins: number[] = [];
  const prefs: number[] = [];
  const weights: number[] = [];
  for (const c of columns) {
    let a = f * widest(c.cells, measures.body);
    if (!c.text) a = Math.max(a, f * widest(c.totals, measures.totals));
    const words = c.header.split(/\s+/).filter(Boolean);
    const word = 0.95 * f * widest(words, measures.header);
    const whole = 0.95 * f * measures.header(c.header);
    const min = Math.max(word, c.text ? Math.min(a, 6 * f) : a) + 2 * n;
    let pref = Math.max(a, Math.min(whole, Math.max(word, 1.6 * a))) + 2 * n;
    if (c.grows) pref = Math.min(pref, 0.34 * contentWidth);
    pref = Math.max(pref, min);
    mins.push(min);
    prefs.push(pref);
    weights.push(c.grows ? 2.5 : 1);
  }
  const sumPref = prefs.reduce((s, w) => s + w, 0);
  const sumMin = mins.reduce((s, w) => s + w, 0);
  let widths: number[];
  if (sumPref <= contentWidth) {
    const left = contentWidth - sumPref;
    const share = prefs.reduce((s, w, i) => s + w * weights[i], 0);
    widths = prefs.map((w, i) => w + (share > 0 ? (left * w * weights[i]) / share : 0));
  } else if (sumMin <= contentWidth) {
    const left = contentWidth - sumMin;
    const spread = sumPref - sumMin;
    widths = mins.map((w, i) => w + (spread > 0 ? (left * (prefs[i] - w)) / spread : 0));
  } else {
    return null;
  }
  const headerLines = columns.map((c, i) => wrapWords(c.header, widths[i] - 2 * n, (t) => 0.95 * f * measures.header(t)));
  return { size: f, padding: n, widths, headerLines };
}

/**
 * The widths at the requested size, or at the largest smaller size (in quarter points, not under
 * 4,5) that fits; null when nothing fits.
 */
export function fitColumns(columns: readonly FitColumn[], measures: Measures, contentWidth: number, requested: number): Fitted | null {
  let f = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, requested));
  for (;;) {
    const fitted = fitAt(columns, measures, contentWidth, f);
    if (fitted) return fitted;
    if (f <= MIN_FONT_SIZE) return null;
    f = Math.max(MIN_FONT_SIZE, Math.round((f - SIZE_STEP) * 100) / 100);
  }
}

export function shrinkWarning(requested: number, used: number): string {
  const req = String(requested).replace('.', ',');
  return `Tabelul nu încape la ${req} pt: am micșorat fontul la ${used.toFixed(1).replace('.', ',')} pt. Scoate coloane, alege peisaj sau A3 ca să rămână mărimea dorită.`;
}
