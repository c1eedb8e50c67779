// Sorting of table rows: the three-click cycle, empties last, Romanian collation with numbers
// inside texts compared as numbers, and a stable order.
import { foldText } from '../../format';
import type { SortDir, SortState } from './types';

// Texts are folded (no diacritics, lower case) before the Romanian collation, so "ș" sorts as "s".
const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

// Folded texts made only of these characters order the same by code unit (with digit runs read
// as numbers) as by the collation, which is several times slower on large tables.
const PLAIN = /^[a-z0-9 .]*$/;

type Key = number | boolean | string;

const ASCII = /^[\x00-\x7f]*$/;

/** The comparable form of a non-empty value: numbers and booleans as they are, anything else folded text. */
function sortKey(value: unknown): Key {
  if (typeof value === 'number' || typeof value === 'boolean') return value;
  const text = String(value);
  // ASCII has no marks to remove: only the (much slower) normalisation is skipped.
  return ASCII.test(text) ? text.toLowerCase() : foldText(text);
}

const isDigit = (c: number) => c >= 48 && c <= 57;

/** Natural order of two plain folded texts: digit runs compare as numbers, the rest by code unit. */
export function comparePlain(a: string, b: string): number {
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    const ca = a.charCodeAt(i);
    const cb = b.charCodeAt(j);
    if (isDigit(ca) && isDigit(cb)) {
      let ei = i;
      let ej = j;
      while (ei < a.length && isDigit(a.charCodeAt(ei))) ei++;
      while (ej < b.length && isDigit(b.charCodeAt(ej))) ej++;
      let si = i;
      let sj = j;
      while (si < ei - 1 && a.charCodeAt(si) === 48) si++;
      while (sj < ej - 1 && b.charCodeAt(sj) === 48) sj++;
      const lengthDiff = (ei - si) - (ej - sj);
      if (lengthDiff !== 0) return lengthDiff;
      for (let k = 0; k < ei - si; k++) {
        const d = a.charCodeAt(si + k) - b.charCodeAt(sj + k);
        if (d !== 0) return d;
      }
      i = ei;
      j = ej;
      continue;
    }
    if (ca !== cb) return ca - cb;
    i++;
    j++;
  }
  return (a.length - i) - (b.length - j);
}

function compareKeys(a: Key, b: Key, plain = false): number {
  if (typeof a === 'number' && typeof b === 'number') {
    const d = a - b;
    return Number.isNaN(d) ? 0 : d;
  }
  if (typeof a === 'boolean' && typeof b === 'boolean') return Number(a) - Number(b);
  if (plain) return comparePlain(a as string, b as string);
  return collator.compare(String(a), String(b));
}

export function isEmptySortValue(value: unknown): boolean {
  return value === null || value === undefined || value === '';
}

/** Compares two non-empty sort values: numbers by difference, booleans as 0/1, the rest as Romanian text. */
export function sortCompare(a: unknown, b: unknown): number {
  const ka = sortKey(a);
  const kb = sortKey(b);
  return compareKeys(ka, kb, typeof ka === 'string' && typeof kb === 'string' && PLAIN.test(ka) && PLAIN.test(kb));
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
  const filled: Array<{ row: T; value: Key; plain: boolean; index: number }> = [];
  const empty: T[] = [];
  rows.forEach((row, index) => {
    const value = valueOf(row);
    if (isEmptySortValue(value)) empty.push(row);
    else {
      const key = sortKey(value);
      filled.push({ row, value: key, plain: typeof key === 'string' && PLAIN.test(key), index });
    }
  });
  filled.sort((x, y) => {
    const c = compareKeys(x.value, y.value, x.plain && y.plain);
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
