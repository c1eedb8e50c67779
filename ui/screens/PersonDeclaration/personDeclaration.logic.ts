// The person declaration screen without React: the apartments as the screen lists them, the typed
// counts (what changed, what is valid), the figures and the texts of a save.
import { compareApartmentNumbers, foldText, pluralRo } from '../../core/format';

export interface DeclarationRow {
  id: string;
  number: string;
  building: string;
  staircase: string;
  owner: string;
  /** The count declared now, rounded and at least 0. */
  current: number;
  search: string;
}

type Named = { name?: unknown } | null | undefined;
const nameOf = (v: unknown): string => {
  const name = (v as Named)?.name;
  return typeof name === 'string' && name.trim() ? name : '';
};

/** One register record as this screen shows it; a record without an id is left out. */
export function declarationRow(record: Record<string, unknown>): DeclarationRow | null {
  const id = record.id == null ? '' : String(record.id);
  if (!id) return null;
  const number = record.number == null ? '' : String(record.number);
  const staircase = record.staircase as Record<string, unknown> | null | undefined;
  const building = nameOf(record.building) || nameOf(staircase?.building) || '—';
  const residents = Array.isArray(record.residents) ? (record.residents as Record<string, unknown>[]) : [];
  const owner = residents.find((r) => r && r.is_owner === true) ?? residents[0];
  const ownerName = (owner && typeof owner.name === 'string' && owner.name.trim()) || '—';
  const count = Number(record.person_count);
  const row: DeclarationRow = {
    id,
    number,
    building,
    staircase: nameOf(staircase) || '—',
    owner: ownerName,
    current: Number.isFinite(count) ? Math.max(0, Math.round(count)) : 0,
    search: '',
  };
  row.search = foldText([row.number, row.owner, row.building, row.staircase].join(' '));
  return row;
}

export function declarationRows(records: unknown[]): DeclarationRow[] {
  return records
    .map((r) => (r && typeof r === 'object' ? declarationRow(r as Record<string, unknown>) : null))
    .filter((r): r is DeclarationRow => r !== null)
    .sort((a, b) => compareApartmentNumbers(a.number, b.number));
}

export interface Filters {
  query: string;
  building: string;
}

export const EMPTY_FILTERS: Filters = { query: '', building: '' };

export function filterRows(rows: DeclarationRow[], filters: Filters): DeclarationRow[] {
  const q = foldText(filters.query.trim());
  return rows.filter((r) => (!q || r.search.includes(q)) && (!filters.building || r.building === filters.building));
}

export type Typed = Readonly<Record<string, string>>;

/** A whole number from 0 to 50, or null. */
export function personsValue(text: string): number | null {
  const t = text.trim();
  if (!/^\d{1,2}$/.test(t)) return null;
  const n = Number(t);
  return n <= 50 ? n : null;
}

/** A typed value that is not empty and differs from the current one (an unreadable one counts too). */
export function isChanged(row: DeclarationRow, typed: Typed): boolean {
  const t = (typed[row.id] ?? '').trim();
  if (!t) return false;
  const value = personsValue(t);
  return value === null || value !== row.current;
}

export function changedRows(rows: DeclarationRow[], typed: Typed): DeclarationRow[] {
  return rows.filter((r) => isChanged(r, typed));
}

/** What a row counts for in the figures: the typed number (rounded, at least 0), else the current one. */
export function shownValue(row: DeclarationRow, typed: Typed): number {
  const t = (typed[row.id] ?? '').trim().replace(',', '.');
  const n = t ? Number(t) : NaN;
  return Number.isFinite(n) ? Math.max(0, Math.round(n)) : row.current;
}

export function sumShown(rows: DeclarationRow[], typed: Typed): number {
  return rows.reduce((sum, r) => sum + shownValue(r, typed), 0);
}

export function sumCurrent(rows: DeclarationRow[]): number {
  return rows.reduce((sum, r) => sum + r.current, 0);
}

export const RANGE_MESSAGE = 'Numărul de persoane trebuie să fie un întreg între 0 și 50.';

/** The save plan: nothing to send, a refusal (any value outside 0–50), or the rows with their counts. */
export type SavePlan =
  | { kind: 'nothing' }
  | { kind: 'invalid'; numbers: string[] }
  | { kind: 'send'; items: { row: DeclarationRow; count: number }[] };

export function planSave(rows: DeclarationRow[], typed: Typed): SavePlan {
  const changed = changedRows(rows, typed);
  if (changed.length === 0) return { kind: 'nothing' };
  const invalid = changed.filter((r) => personsValue(typed[r.id] ?? '') === null);
  if (invalid.length > 0) return { kind: 'invalid', numbers: invalid.map((r) => r.number) };
  return { kind: 'send', items: changed.map((row) => ({ row, count: personsValue(typed[row.id] ?? '') as number })) };
}

export function savedText(ok: number, failed: number): string {
  const saved = `${ok} ${pluralRo(ok, 'declarație salvată', 'declarații salvate', 'de declarații salvate')}`;
  if (failed === 0) return `${saved}.`;
  return `${saved}, ${failed} ${pluralRo(failed, 'eroare', 'erori', 'de erori')}.`;
}

/** This year and the three before, newest first. */
export function yearChoices(today: Date): number[] {
  const y = today.getFullYear();
  return [y, y - 1, y - 2, y - 3];
}

export function buildingChoices(rows: DeclarationRow[]): string[] {
  return [...new Set(rows.map((r) => r.building))].sort((a, b) => a.localeCompare(b, 'ro'));
}
