// The rules of "Import contoare": the header row and the columns recognised by their exact (normalised)
// titles, the file rows sent to the service, a serial repeated across the file, the review's filter and
// badges, the count wording and the report of the rejected rows.
import { countWithDe, foldText, pluralRo } from '../../core/format';
import type { Sheet } from './sheetReading';

export type MeterField =
  | 'apartment' | 'building' | 'staircase' | 'utility' | 'serial' | 'initial_index' | 'install_date'
  | 'location' | 'calibration_date' | 'next_calibration_date' | 'notes';

/** Each field with the header texts that name it, in order of preference. */
export const METER_HEADERS: readonly (readonly [MeterField, readonly string[]])[] = [
  ['apartment', ['apartament', 'ap', 'nr ap', 'nr apartament', 'numar apartament', 'apartment']],
  ['building', ['bloc', 'building']],
  ['staircase', ['scara', 'sc', 'staircase']],
  ['utility', ['utilitate', 'tip contor', 'tip', 'tip utilitate', 'utility']],
  ['serial', ['serie', 'serie contor', 'serial', 'seria', 'nr contor', 'numar contor', 'serial number']],
  ['initial_index', ['index initial', 'index montare', 'index', 'initial index', 'index start']],
  ['install_date', ['data montarii', 'data montare', 'montat', 'data instalarii', 'install date', 'data']],
  ['location', ['locatie', 'loc', 'location']],
  ['calibration_date', ['ultima verificare', 'data verificare', 'verificat la']],
  ['next_calibration_date', ['urmatoarea verificare', 'scadenta verificare', 'verificare', 'expira', 'valabil pana']],
  ['notes', ['observatii', 'note', 'mentiuni', 'notes']],
];

export const BATCH = 500;
export const EMPTY_SHEET = 'Fișierul e gol sau nu are rânduri cu date.';
export const MISSING_COLUMNS = 'Nu am găsit coloanele obligatorii: Apartament, Utilitate și Serie. Descarcă modelul și folosește-i antetul.';
export const NO_ROWS = 'Nu am găsit niciun rând cu date sub antet.';

/** Dots and underscores become blanks, then case and diacritics go; runs of blanks count as one. */
export function normMeterHeader(text: string): string {
  return foldText(text.replace(/[._]/g, ' ')).replace(/\s+/g, ' ').trim();
}

export type MeterMapping = Partial<Record<MeterField, number>>;

/** For each field in table order, the first free column whose title is one of its texts, in their order. */
export function mapMeterHeader(cells: readonly string[]): MeterMapping {
  const titles = cells.map((c) => normMeterHeader(c ?? ''));
  const taken = new Set<number>();
  const mapping: MeterMapping = {};
  for (const [field, texts] of METER_HEADERS) {
    for (const text of texts) {
      const col = titles.findIndex((t, i) => t === text && !taken.has(i));
      if (col >= 0) {
        mapping[field] = col;
        taken.add(col);
        break;
      }
    }
  }
  return mapping;
}

/** Among the first ten rows, the one where the most fields are recognised (the first on a tie). */
export function findMeterHeader(rows: readonly string[][]): { row: number; mapping: MeterMapping } {
  let best = { row: 0, mapping: mapMeterHeader(rows[0] ?? []) };
  for (let r = 1; r < Math.min(10, rows.length); r++) {
    const mapping = mapMeterHeader(rows[r]);
    if (Object.keys(mapping).length > Object.keys(best.mapping).length) best = { row: r, mapping };
  }
  return best;
}

/** The first sheet with more than one row, else the first. */
export function pickMeterSheet(sheets: readonly Sheet[]): Sheet | null {
  const used = (s: Sheet) => s.rows.filter((r) => r.some((c) => (c ?? '').trim() !== '')).length;
  return sheets.find((s) => used(s) > 1) ?? sheets[0] ?? null;
}

export interface FileRow {
  row: number;
  [field: string]: string | number;
}

export type SheetReading = { rows: FileRow[] } | { error: string };

/** The file rows of a sheet: every non-blank row under the header, with the trimmed text of each mapped column. */
export function meterFileRows(sheet: Sheet | null): SheetReading {
  const rows = sheet?.rows ?? [];
  if (rows.filter((r) => r.some((c) => (c ?? '').trim() !== '')).length < 2) return { error: EMPTY_SHEET };
  const header = findMeterHeader(rows);
  const m = header.mapping;
  if (m.serial === undefined || m.utility === undefined || m.apartment === undefined) return { error: MISSING_COLUMNS };
  const out: FileRow[] = [];
  for (let r = header.row + 1; r < rows.length; r++) {
    const cells = rows[r];
    if (!cells.some((c) => (c ?? '').trim() !== '')) continue;
    const row: FileRow = { row: r + 1 };
    for (const [field, col] of Object.entries(m) as [MeterField, number][]) row[field] = (cells[col] ?? '').trim();
    out.push(row);
  }
  return out.length ? { rows: out } : { error: NO_ROWS };
}

export interface Verdict {
  row: number;
  status: 'ok' | 'error';
  errors: string[];
  warnings: string[];
  resolved: { utility_type_id: number; initial_index: number; [key: string]: unknown } | null;
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.map((v) => String(v)) : [];
}

/** A verdict as the service sends it; anything unreadable counts as a rejection, never as accepted. */
export function readVerdict(raw: unknown, fallbackRow: number): Verdict {
  const o = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const resolved = o.resolved && typeof o.resolved === 'object' ? (o.resolved as Verdict['resolved']) : null;
  const errors = texts(o.errors);
  const ok = o.status === 'ok' && errors.length === 0 && resolved !== null;
  return {
    row: typeof o.row === 'number' ? o.row : fallbackRow,
    status: ok ? 'ok' : 'error',
    errors: ok ? errors : errors.length ? errors : ['Rândul nu a putut fi verificat.'],
    warnings: texts(o.warnings),
    resolved: ok ? resolved : null,
  };
}

/**
 * Accepted rows with the same utility and serial (trimmed, lower case) as an earlier accepted row are
 * rejected, naming that row: each batch is checked alone, so only the whole file shows the repeat.
 */
export function rejectRepeatedSerials(verdicts: readonly Verdict[], rows: readonly FileRow[]): Verdict[] {
  const byRow = new Map(rows.map((r) => [r.row, r]));
  const first = new Map<string, number>();
  return verdicts.map((v) => {
    if (v.status !== 'ok' || !v.resolved) return v;
    const serial = String(byRow.get(v.row)?.serial ?? '').trim();
    const key = `${v.resolved.utility_type_id}\u0000${serial.toLowerCase()}`;
    const earlier = first.get(key);
    if (earlier === undefined) {
      first.set(key, v.row);
      return v;
    }
    return { ...v, status: 'error', errors: [...v.errors, `Seria „${serial}” apare și în rândul ${earlier}.`], resolved: null };
  });
}

export function batches<T>(items: readonly T[], size = BATCH): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

export type ReviewFilter = 'all' | 'rejected' | 'ok';

export function reviewCounts(verdicts: readonly Verdict[]): Record<ReviewFilter, number> {
  const rejected = verdicts.filter((v) => v.status !== 'ok').length;
  return { all: verdicts.length, rejected, ok: verdicts.length - rejected };
}

export function startFilter(verdicts: readonly Verdict[]): ReviewFilter {
  return verdicts.some((v) => v.status !== 'ok') ? 'rejected' : 'all';
}

export function filterVerdicts(verdicts: readonly Verdict[], filter: ReviewFilter): Verdict[] {
  if (filter === 'all') return [...verdicts];
  return verdicts.filter((v) => (filter === 'ok' ? v.status === 'ok' : v.status !== 'ok'));
}

export function verdictBadge(v: Verdict): { label: string; tone: 'ok' | 'warn' | 'danger'; text: string; all: string } {
  if (v.status !== 'ok') return { label: 'Respins', tone: 'danger', text: v.errors[0] ?? '', all: v.errors.join('\n') };
  if (v.warnings.length) return { label: 'De verificat', tone: 'warn', text: v.warnings[0], all: v.warnings.join('\n') };
  return { label: 'Corect', tone: 'ok', text: '', all: '' };
}

/** "Ap. 12 · Bloc A" and the utility; beneath, the serial or "fără serie". */
export function meterText(row: FileRow | undefined): { title: string; serial: string } {
  const apartment = String(row?.apartment ?? '');
  const building = String(row?.building ?? '');
  const utility = String(row?.utility ?? '');
  const serial = String(row?.serial ?? '').trim();
  return { title: `Ap. ${apartment}${building ? ` · ${building}` : ''} ${utility}`.trim(), serial: serial || 'fără serie' };
}

/** An index with a decimal comma, or "—". */
export function indexText(v: Verdict): string {
  const value = v.resolved?.initial_index;
  return typeof value === 'number' && Number.isFinite(value) ? String(value).replace('.', ',') : '—';
}

export const rowsText = (n: number) => `${n} ${pluralRo(n, 'rând', 'rânduri', 'de rânduri')}`;
export const metersWord = (n: number) => pluralRo(n, 'contor', 'contoare', 'de contoare');

export function reviewFooter(counts: Record<ReviewFilter, number>): string {
  const ok = countWithDe(counts.ok, 'contor corect', 'contoare corecte');
  return counts.rejected ? `${ok} · ${countWithDe(counts.rejected, 'respins', 'respinse')}` : ok;
}

export function confirmTitle(n: number): string {
  return `Creezi ${n} ${metersWord(n)}?`;
}

export function confirmMessage(rejected: number): string {
  const base = 'Contoarele create pot fi modificate sau scoase din uz din fișa apartamentului.';
  return rejected ? `${countWithDe(rejected, 'rând respins', 'rânduri respinse')} nu se vor crea. ${base}` : base;
}

export function doneText(created: number, rejected: number): string {
  const made = countWithDe(created, 'contor creat', 'contoare create');
  return rejected ? `${made}. ${countWithDe(rejected, 'rând respins', 'rânduri respinse')}. Corectează-le în fișier și importă-le din nou.` : `${made}.`;
}

/**
 * "contoare-respinse.csv": "Rând;Mesaj", then each rejected row with its errors joined by blanks, in
 * double quotes. The messages repeat cells of the file, so one that starts like a formula is neutralised.
 */
export function rejectedReport(verdicts: readonly Verdict[]): string {
  const lines = ['Rând;Mesaj'];
  for (const v of verdicts) {
    if (v.status === 'ok') continue;
    const text = v.errors.join(' ');
    const safe = /^[=+\-@]/.test(text) ? `'${text}` : text;
    lines.push(`${v.row};"${safe.replace(/"/g, '""')}"`);
  }
  return lines.join('\r\n');
}
