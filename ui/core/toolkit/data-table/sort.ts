// Sorting of table rows: the three-click cycle, empties last, Romanian collation with numbers
// inside texts compared as numbers, and a stable order.
import { foldText } from '../../format';
import type { SortDir, SortState } from './types';

// Texts are folded (no diacritics, lower case) before the Romanian collation, so "ș" sorts as "s".
const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** The comparable form of a non-empty value: numbers and booleans as they are, anything else folded text. */
function sortKey(value: unknown): number | boolean | string {
  if (typeof value === 'number' || typeof value === 'boolean') return value;
  return foldText(String(value));
}

function compareKeys(a: number | boolean | string, b: number | boolean | string): number {
  if (typeof a === 'number' && typeof b === 'number') {
    const d = a - b;
    return Number.isNaN(d) ? 0 : d;
  }
  if (typeof a === 'boolean' && typeof b === 'boolean') return Number(a) - Number(b);
  return collator.compare(String(a), String(b));
}

export function isEmptySortValue(value: unknown): boolean {
  return value === null || value === undefined || value === '';
}

/** Compares two non-empty sort values: numbers by difference, booleans as 0/1, the rest as Romanian text. */
export function sortCompare(a: unknown, b: unknown): number {
  return compareKeys(sortKey(a), sortKey(b));
}

/**
 * The state after a click on a sortable header: another column or none → this column in its
 * first direction; first direction → the other one; other direction → no sort (or the first
 * direction again when the sort cannot be removed).
 */
export function nextSort(current: SortState | null | undefined, key: string, descFirst = false, removable = true): SortState | null {
  const first: SortDir = descFirst ? 'desc' : 'asc';
  const second: SortDir = descFirst ? 'asc' : 'desc';
  if (!current || current.key !== key) return { key, dir: first };
  if (current.dir === first) return { key, dir: second };
  return removable ? null : { key, dir: first };
}

/**
 * Rows ordered by `valueOf`: empty values last in their original order whatever the
 * direction; the direction reverses only the value comparison; ties go to `tieBreak`
 * and then to the original order.
 */
export function sortRows<T>(
  rows: readonly T[],
  valueOf: (row: T) => unknown,
  dir: SortDir,
  tieBreak?: (a: T, b: T) => number,
): T[] {
  const sign = dir === 'desc' ? -1 : 1;
  const filled: Array<{ row: T; value: number | boolean | string; index: number }> = [];
  const empty: T[] = [];
  rows.forEach((row, index) => {
    const value = valueOf(row);
    if (isEmptySortValue(value)) empty.push(row);
    else filled.push({ row, value: sortKey(value), index });
  });
  filled.sort((x, y) => {
    const c = compareKeys(x.value, y.value);
    if (c !== 0) return sign * c;
    if (tieBreak) {
      const t = tieBreak(x.row, y.row);
      if (t !== 0) return t;
    }
    return x.index - y.index;
  });
  const out = filled.map((f) => f.row);
  for (const row of empty) out.push(row);
  return out;
}
