// Command-palette matching: Romanian letters folded, labels before synonyms before descriptions.
import type { CatalogueItem, QuickAction } from '../catalogue/catalogue';

/** ă, â → a; î → i; ș, ş → s; ț, ţ → t (either case), then lower case. */
export function normalizeQuery(text: string): string {
  return text
    .replace(/[ăâĂÂ]/g, 'a')
    .replace(/[îÎ]/g, 'i')
    .replace(/[șşȘŞ]/g, 's')
    .replace(/[țţȚŢ]/g, 't')
    .toLowerCase();
}

type Searchable = Pick<CatalogueItem, 'label' | 'keywords' | 'description'>;

function scoreWord(entry: Searchable, q: string): number | null {
  const label = normalizeQuery(entry.label);
  if (label.startsWith(q)) return 0;
  if (label.includes(q)) return 1;
  if (entry.keywords.some((k) => normalizeQuery(k).includes(q))) return 2;
  if (normalizeQuery(entry.description).includes(q)) return 3;
  return null;
}

/** 0 label starts with the query, 1 label contains it, 2 a synonym does, 3 the description does;
 *  a query of several words that matches nowhere whole takes the worst score of its words. Null: no match. */
export function scoreEntry(entry: Searchable, query: string): number | null {
  const q = normalizeQuery(query.trim());
  if (!q) return null;
  const whole = scoreWord(entry, q);
  if (whole !== null) return whole;
  const words = q.split(/\s+/).filter(Boolean);
  if (words.length < 2) return null;
  let worst = 0;
  for (const w of words) {
    const s = scoreWord(entry, w);
    if (s === null) return null;
    worst = Math.max(worst, s);
  }
  return worst;
}

export type PaletteEntry = { kind: 'item'; item: CatalogueItem } | { kind: 'action'; action: QuickAction };

/** Matching entries sorted by score; ties keep items (catalogue order) before actions (list order). */
export function searchPalette(
  items: readonly CatalogueItem[],
  actions: readonly QuickAction[],
  query: string,
): PaletteEntry[] {
  const scored: { entry: PaletteEntry; score: number; order: number }[] = [];
  items.forEach((item, i) => {
    const score = scoreEntry(item, query);
    if (score !== null) scored.push({ entry: { kind: 'item', item }, score, order: i });
  });
  actions.forEach((action, i) => {
    const score = scoreEntry(action, query);
    if (score !== null) scored.push({ entry: { kind: 'action', action }, score, order: items.length + i });
  });
  return scored.sort((a, b) => a.score - b.score || a.order - b.order).map((s) => s.entry);
}
