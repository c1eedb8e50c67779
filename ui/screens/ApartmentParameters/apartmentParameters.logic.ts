// The parameters grid's decisions: the columns, reading the rows, grouping, values with the pending
// changes and their totals, committing a typed cell, the keyboard moves, and the texts that count.
import { parseAmount } from '../../core/format/parse';
import { compareApartmentNumbers, countWithDe } from '../../core/format/text';
import { MONTH_SHORT_NAMES } from '../../core/format/dates';
import { withWord } from '../_association-shared/apartmentChoices';

export type ParamKey = 'persons' | 'person_days' | 'quota' | 'surface_total' | 'surface_useful' | 'radiator_elements' | 'custom';

export interface ParamColumn {
  key: ParamKey;
  header: string;
  width: number;
  decimals: number;
}

export const PARAM_COLUMNS: readonly ParamColumn[] = [
  { key: 'persons', header: 'Nr. persoane', width: 104, decimals: 2 },
  { key: 'person_days', header: 'Nr. crt. persoane', width: 134, decimals: 2 },
  { key: 'quota', header: 'Cotă-parte indiviză', width: 140, decimals: 4 },
  { key: 'surface_total', header: 'Supr. totală (mp)', width: 126, decimals: 2 },
  { key: 'surface_useful', header: 'Supr. utilă (mp)', width: 126, decimals: 2 },
  { key: 'radiator_elements', header: 'Nr. elemenți calorifer', width: 148, decimals: 2 },
  { key: 'custom', header: 'Alt parametru', width: 118, decimals: 4 },
];

export interface ParamRow {
  apartmentId: string;
  number: string;
  buildingId: string;
  buildingName: string;
  staircaseId: string;
  staircaseName: string;
  values: Record<ParamKey, number>;
}

type Raw = Record<string, unknown>;

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

function num(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** A row of GET /apartment-parameters; a missing value counts as 0; null without an apartment. */
export function readParamRow(raw: unknown): ParamRow | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Raw;
  const apartmentId = text(r.apartment_id);
  if (!apartmentId) return null;
  const values = {} as Record<ParamKey, number>;
  const source = r.values && typeof r.values === 'object' ? (r.values as Raw) : {};
  for (const c of PARAM_COLUMNS) values[c.key] = num(source[c.key]);
  return {
    apartmentId,
    number: text(r.number),
    buildingId: text(r.building_id),
    buildingName: text(r.building_name),
    staircaseId: text(r.staircase_id),
    staircaseName: text(r.staircase_name),
    values,
  };
}

/** Keeps the service's order of buildings and staircases; inside each, apartments by number ("S1" after "20"). */
export function orderRows(rows: readonly ParamRow[]): ParamRow[] {
  const rank = new Map<string, number>();
  const group = (r: ParamRow) => `${r.buildingId}|${r.staircaseId}`;
  for (const r of rows) if (!rank.has(group(r))) rank.set(group(r), rank.size);
  return [...rows].sort((a, b) => rank.get(group(a))! - rank.get(group(b))! || compareApartmentNumbers(a.number, b.number));
}

/** The key of one cell in the pending changes: apartment and parameter joined by "|". */
export function cellKey(apartmentId: string, key: ParamKey): string {
  return `${apartmentId}|${key}`;
}

export type Pending = ReadonlyMap<string, number>;

export function valueOf(row: ParamRow, key: ParamKey, pending: Pending): number {
  return pending.get(cellKey(row.apartmentId, key)) ?? row.values[key];
}

/** Each column's sum over the rows, pending changes included. */
export function totals(rows: readonly ParamRow[], pending: Pending): Record<ParamKey, number> {
  const out = {} as Record<ParamKey, number>;
  for (const c of PARAM_COLUMNS) {
    let sum = 0;
    for (const r of rows) sum += valueOf(r, c.key, pending);
    out[c.key] = Math.round(sum * 10000) / 10000;
  }
  return out;
}

export interface GroupHead {
  label: string;
  size: number;
  /** Index in the rows of the group's first row. */
  first: number;
}

/** Consecutive rows of the same building and staircase under one head. */
export function groupHeads(rows: readonly ParamRow[]): GroupHead[] {
  const heads: GroupHead[] = [];
  let last = '';
  rows.forEach((r, i) => {
    const key = `${r.buildingId}|${r.staircaseId}|${r.buildingName}|${r.staircaseName}`;
    if (i === 0 || key !== last) {
      const building = r.buildingName ? withWord('Bloc', r.buildingName) : 'Fără bloc';
      heads.push({ label: r.staircaseName ? `${building} · ${r.staircaseName}` : building, size: 0, first: i });
      last = key;
    }
    heads[heads.length - 1].size += 1;
  });
  return heads;
}

export interface Filters {
  building: string;
  staircase: string;
  search: string;
}

export const EMPTY_FILTERS: Filters = { building: '', staircase: '', search: '' };

export function filterRows(rows: readonly ParamRow[], f: Filters): ParamRow[] {
  const q = f.search.trim().toLocaleLowerCase('ro');
  return rows.filter(
    (r) =>
      (f.building === '' || r.buildingId === f.building) &&
      (f.staircase === '' || r.staircaseId === f.staircase) &&
      (q === '' || r.number.toLocaleLowerCase('ro').includes(q)),
  );
}

export interface Option {
  value: string;
  label: string;
}

export function buildingOptions(rows: readonly ParamRow[]): Option[] {
  const seen = new Map<string, string>();
  for (const r of rows) if (r.buildingId && !seen.has(r.buildingId)) seen.set(r.buildingId, r.buildingName || 'Fără nume');
  return [...seen].map(([value, label]) => ({ value, label }));
}

export function staircaseOptions(rows: readonly ParamRow[], building: string): Option[] {
  const seen = new Map<string, string>();
  for (const r of rows) {
    if (!r.staircaseId || (building !== '' && r.buildingId !== building) || seen.has(r.staircaseId)) continue;
    seen.set(r.staircaseId, r.staircaseName || 'Fără nume');
  }
  return [...seen].map(([value, label]) => ({ value, label }));
}

export type Commit =
  | { kind: 'unchanged' }
  | { kind: 'error'; message: string }
  /** The value differs from the loaded one: recorded. */
  | { kind: 'set'; value: number }
  /** The value is the loaded one again: the cell's pending change goes. */
  | { kind: 'drop' };

/** The checks of a typed cell, in order; the accepted value is rounded to four decimals. */
export function commitCell(key: ParamKey, typed: string, loaded: number): Commit {
  if (typed.trim() === '') return { kind: 'unchanged' };
  const value = parseAmount(typed);
  if (value === null) return { kind: 'error', message: 'Scrie un număr.' };
  if (value < 0) return { kind: 'error', message: 'Valoarea nu poate fi negativă.' };
  if (key === 'quota' && value > 100) return { kind: 'error', message: 'Cota-parte indiviză nu poate depăși 100%.' };
  if ((key === 'persons' || key === 'radiator_elements') && Math.abs(value - Math.round(value)) > 1e-9) {
    return { kind: 'error', message: 'Trebuie să fie un număr întreg (fără zecimale).' };
  }
  if ((key === 'surface_total' || key === 'surface_useful') && value <= 0) {
    return { kind: 'error', message: 'Suprafața trebuie să fie mai mare decât 0.' };
  }
  const rounded = Math.round(value * 10000) / 10000;
  return Math.abs(rounded - loaded) < 0.00005 ? { kind: 'drop' } : { kind: 'set', value: rounded };
}

/** Applies an accepted commit to the pending changes (a new map, or the same one when nothing changed). */
export function applyCommit(pending: Pending, key: string, commit: Commit): Map<string, number> | null {
  if (commit.kind === 'set') {
    if (pending.get(key) === commit.value) return null;
    const next = new Map(pending);
    next.set(key, commit.value);
    return next;
  }
  if (commit.kind === 'drop' && pending.has(key)) {
    const next = new Map(pending);
    next.delete(key);
    return next;
  }
  return null;
}

export interface Cursor {
  row: number;
  col: number;
}

export interface MoveKey {
  key: string;
  shift?: boolean;
  /** Ctrl, or Cmd on Apple machines. */
  mod?: boolean;
}

/**
 * Where a key moves the open cell in a grid of `rows` × `cols`, or null when the key is not a move.
 * Tab runs in reading order and stops at the ends; `page` is the rows a page holds.
 */
export function moveCursor(at: Cursor, k: MoveKey, rows: number, cols: number, page: number): Cursor | null {
  const lastRow = Math.max(0, rows - 1);
  const lastCol = Math.max(0, cols - 1);
  const clampRow = (r: number) => Math.min(lastRow, Math.max(0, r));
  switch (k.key) {
    case 'Tab': {
      const index = at.row * cols + at.col + (k.shift ? -1 : 1);
      if (index < 0 || index > rows * cols - 1) return { ...at };
      return { row: Math.floor(index / cols), col: index % cols };
    }
    case 'Enter':
      return { row: clampRow(at.row + (k.shift ? -1 : 1)), col: at.col };
    case 'ArrowDown':
      return { row: k.mod ? lastRow : clampRow(at.row + 1), col: at.col };
    case 'ArrowUp':
      return { row: k.mod ? 0 : clampRow(at.row - 1), col: at.col };
    case 'ArrowRight':
      return { row: at.row, col: k.mod ? lastCol : Math.min(lastCol, at.col + 1) };
    case 'ArrowLeft':
      return { row: at.row, col: k.mod ? 0 : Math.max(0, at.col - 1) };
    case 'Home':
      return k.mod ? { row: 0, col: 0 } : { row: at.row, col: 0 };
    case 'End':
      return k.mod ? { row: lastRow, col: lastCol } : { row: at.row, col: lastCol };
    case 'PageDown':
      return { row: clampRow(at.row + Math.max(1, page)), col: at.col };
    case 'PageUp':
      return { row: clampRow(at.row - Math.max(1, page)), col: at.col };
    default:
      return null;
  }
}

/** The rows a page move takes: the rows that fit, minus one, at least one. */
export function pageRows(viewHeight: number, rowHeight: number): number {
  return Math.max(1, Math.floor(viewHeight / rowHeight) - 1);
}

/** "1 mar. 2026" from YYYY-MM-DD. */
export function shortDate(iso: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso ?? '');
  if (!m) return '—';
  return `${Number(m[3])} ${MONTH_SHORT_NAMES[Number(m[2]) - 1] ?? ''} ${m[1]}`;
}

/** The first day of the date's month, the date the grid reads its values for. */
export function monthStart(iso: string): string {
  return `${iso.slice(0, 7)}-01`;
}

/** "41 de apartamente" or, filtered, "20 din 41 de apartamente". */
export function countText(shown: number, total: number): string {
  const all = countWithDe(total, 'apartament', 'apartamente');
  return shown === total ? all : `${shown} din ${all}`;
}

export function monthChangeQuestion(pending: number): string {
  return `Ai ${countWithDe(pending, 'valoare nesalvată', 'valori nesalvate')}. Schimbarea lunii le pierde. Continui?`;
}

export function discardQuestion(pending: number): string {
  return `Renunți la ${countWithDe(pending, 'modificare', 'modificări')}?`;
}

export function savedText(message: unknown, saved: number): string {
  return typeof message === 'string' && message.trim() !== '' ? message : countWithDe(saved, 'valoare salvată', 'valori salvate');
}

/** The body of PUT /apartment-parameters: the note trimmed and left out when empty. */
export function saveBody(validFrom: string, note: string, pending: Pending) {
  const changes = [...pending].map(([k, value]) => {
    const bar = k.lastIndexOf('|');
    return { apartment_id: k.slice(0, bar), param_key: k.slice(bar + 1), value };
  });
  const trimmed = note.trim();
  return trimmed === '' ? { valid_from: validFrom, changes } : { valid_from: validFrom, note: trimmed, changes };
}

export interface HistoryEntry {
  key: string;
  label: string;
  value: number;
  validFrom: string | null;
  validUntil: string | null;
  note: string;
}

export function readHistoryEntry(raw: unknown): HistoryEntry | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Raw;
  const key = text(r.param_key);
  if (!key) return null;
  return {
    key,
    label: text(r.label) || PARAM_COLUMNS.find((c) => c.key === key)?.header || key,
    value: num(r.value),
    validFrom: text(r.valid_from) || null,
    validUntil: text(r.valid_until) || null,
    note: text(r.note),
  };
}

/** "1 mar. 2026 → prezent". */
export function historySpan(e: Pick<HistoryEntry, 'validFrom' | 'validUntil'>): string {
  return `${shortDate(e.validFrom)} → ${e.validUntil ? shortDate(e.validUntil) : 'prezent'}`;
}

export const HINT = 'Click pentru editare · Tab/Enter mută mai departe · Esc anulează celula · zecimale cu „,” sau „.”';

export function openCellText(col: ParamColumn | undefined, number: string | undefined): string {
  return col && number !== undefined ? `${col.header}, apartament ${number}` : 'Selectează o celulă';
}

