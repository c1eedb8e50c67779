// Text helpers: search folding, apartment ordering, Romanian count wording.

/** "fond_rulment" → "Fond rulment"; "—" when empty. */
export function humanize(code: string | null | undefined): string {
  if (code == null || code === '') return '—';
  const text = String(code).replace(/_/g, ' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** Diacritic- and case-insensitive form used by every search: "Ștefănescu" → "stefanescu". */
export function foldText(text: string | null | undefined): string {
  if (text == null) return '';
  return String(text).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

const roCollator = new Intl.Collator('ro');

/** "2" before "10" (leading integers), otherwise Romanian collation ("10A" before "10B"). */
export function compareApartmentNumbers(a: string | number | null | undefined, b: string | number | null | undefined): number {
  const ta = a == null ? '' : String(a);
  const tb = b == null ? '' : String(b);
  const na = parseInt(ta, 10);
  const nb = parseInt(tb, 10);
  if (Number.isFinite(na) && Number.isFinite(nb) && na !== nb) return na - nb;
  return roCollator.compare(ta, tb);
}

/**
 * Romanian count form: 1 → one; 0 and counts whose last two digits are
 * 1–19 → few; otherwise many (the form with "de").
 */
export function pluralRo<T>(n: number, one: T, few: T, many: T): T {
  const a = Math.abs(n);
  if (a === 1) return one;
  if (a === 0) return few;
  const rest = a % 100;
  return rest >= 1 && rest <= 19 ? few : many;
}

/** "1 apartament", "2 apartamente", "20 de apartamente", "101 apartamente". */
export function countWithDe(n: number, singular: string, plural: string): string {
  return `${n} ${pluralRo(n, singular, plural, `de ${plural}`)}`;
}

export interface Run<K> {
  key: K;
  start: number;
  count: number;
}

/** Consecutive runs of equal keys. */
export function groupRuns<T, K>(list: readonly T[], keyOf: (item: T, index: number) => K): Run<K>[] {
  const runs: Run<K>[] = [];
  list.forEach((item, index) => {
    const key = keyOf(item, index);
    const last = runs[runs.length - 1];
    if (last && Object.is(last.key, key)) last.count += 1;
    else runs.push({ key, start: index, count: 1 });
  });
  return runs;
}
