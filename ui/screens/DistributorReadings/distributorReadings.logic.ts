// The supply-meter screen without React: how a supply meter is named and searched, what a typed value
// enters in either mode (with its "Prea mic" / "Prea mare" checks), the totals per unit, the tone of a
// utility's difference, and the utility kinds a new supply meter may create.
import { countWithDe, foldText, parseAmount } from '../../core/format';

export interface SupplyMeter {
  id: string;
  utilityId: string;
  utility: string;  // trimmed name, else "Utilitate necunoscută"
  unit: string;     // trimmed unit, else "mc"
  serial: string;   // "—" when empty
  building: string | null;
  staircase: string | null;
  role: 'main' | 'staircase' | 'common';
  supplier: string | null;
  previousIndex: number | null;
  nextIndex: number | null;
  current: { id: string; index: number } | null;
}

const str = (v: unknown): string => (typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '');
const num = (v: unknown): number | null => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
};

/** A supply meter as the service lists it; without `reading_context` the last index is the latest reading's. */
export function readSupplyMeter(raw: Record<string, unknown>): SupplyMeter {
  const type = (raw.utility_type ?? {}) as Record<string, unknown>;
  const context = raw.reading_context as Record<string, unknown> | null | undefined;
  const current = context?.current as Record<string, unknown> | null | undefined;
  const role = raw.distributor_role === 'staircase' || raw.distributor_role === 'common' ? raw.distributor_role : 'main';
  return {
    id: str(raw.id),
    utilityId: str(type.id),
    utility: str(type.name) || 'Utilitate necunoscută',
    unit: str(type.unit) || 'mc',
    serial: str(raw.serial_number) || '—',
    building: str((raw.building as Record<string, unknown> | null)?.name) || null,
    staircase: str((raw.staircase as Record<string, unknown> | null)?.name) || null,
    role,
    supplier: str(raw.supplier_name) || null,
    previousIndex: context ? num(context.previous_index) : num((raw.latest_reading as Record<string, unknown> | null)?.index_value),
    nextIndex: context ? num(context.next_index) : null,
    current: current && num(current.index_value) !== null ? { id: str(current.id), index: num(current.index_value)! } : null,
  };
}

export const ROLE_LABELS = { main: 'Branșament', staircase: 'Contor de scară', common: 'Părți comune' } as const;
export const ROLE_FORM_LABELS = { main: 'Branșament / contor de bloc', staircase: 'Contor de scară', common: 'Părți comune (nu intră în diferență)' } as const;

/** "Bloc A · Scara 1", or "General" when neither is known. */
export const locationLabel = (m: Pick<SupplyMeter, 'building' | 'staircase'>) => [m.building, m.staircase].filter(Boolean).join(' · ') || 'General';

export const searchKey = (m: SupplyMeter) => foldText([m.utility, m.serial, m.building ?? '', m.staircase ?? '', m.supplier ?? ''].join(' '));

export type EntryMode = 'index' | 'consumption';

/** The base a consumption is added to: the last index, else the month's index, else 0. */
export const baseIndex = (m: SupplyMeter) => m.previousIndex ?? m.current?.index ?? 0;

const round3 = (v: number) => Math.round(v * 1000) / 1000;

/** A typed value: nothing, a number (read as amounts are), or unreadable. */
export type Typed = { kind: 'empty' } | { kind: 'value'; value: number } | { kind: 'invalid' };

export function readTyped(text: string | undefined): Typed {
  if (text === undefined || text.trim() === '') return { kind: 'empty' };
  const value = parseAmount(text);
  return value === null ? { kind: 'invalid' } : { kind: 'value', value };
}

/** The index a typed value enters: the value itself, or the base plus the value (3 decimals). */
export function enteredIndex(m: SupplyMeter, mode: EntryMode, text: string | undefined): number | null {
  const typed = readTyped(text);
  if (typed.kind !== 'value') return null;
  return mode === 'index' ? typed.value : round3(baseIndex(m) + typed.value);
}

export type ConsumptionCell =
  | { kind: 'none' }
  | { kind: 'low' }
  | { kind: 'high'; next: number }
  | { kind: 'value'; value: number };

/** What the "Consum" column shows for a typed value. */
export function consumptionCell(m: SupplyMeter, mode: EntryMode, text: string | undefined): ConsumptionCell {
  const entered = enteredIndex(m, mode, text);
  if (entered === null) return { kind: 'none' };
  const floor = m.previousIndex ?? m.current?.index ?? null;
  if (floor !== null && entered < floor - 0.0005) return { kind: 'low' };
  if (m.nextIndex !== null && entered > m.nextIndex + 0.0005) return { kind: 'high', next: m.nextIndex };
  if (m.previousIndex === null && m.current === null) return { kind: 'none' };
  return { kind: 'value', value: round3(entered - baseIndex(m)) };
}

const qty = new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 3 });

/** Non-negative consumptions of the shown rows added per unit: "12,5 mc · 300 kWh", or "0". */
export function totalsPerUnit(rows: { unit: string; cell: ConsumptionCell }[]): string {
  const sums = new Map<string, number>();
  for (const r of rows) if (r.cell.kind === 'value' && r.cell.value >= 0) sums.set(r.unit, round3((sums.get(r.unit) ?? 0) + r.cell.value));
  return sums.size === 0 ? '0' : [...sums].map(([unit, v]) => `${qty.format(v)} ${unit}`).join(' · ');
}

/** The first problem that stops a save, or null: every typed text must be a number, a consumption not negative. */
export function saveProblem(typed: Map<string, string>, mode: EntryMode): { title: string; text: string } | null {
  for (const text of typed.values()) {
    const t = readTyped(text);
    if (t.kind === 'invalid')
      return { title: 'Corectează valorile', text: mode === 'consumption' ? 'Un consum introdus nu este numeric.' : 'Un index introdus nu este numeric.' };
    if (t.kind === 'value' && mode === 'consumption' && t.value < 0) return { title: 'Consum negativ', text: 'Consumul nu poate fi negativ.' };
  }
  return null;
}

export type DifferenceTone = 'neutral' | 'danger' | 'warn' | 'ok';

/** A utility's badge: "Fără citire" without a supplier reading, else the signed percentage and its tone. */
export function differenceBadge(pct: number | null | undefined, difference: number): { label: string; tone: DifferenceTone } {
  if (pct === null || pct === undefined || !Number.isFinite(pct)) return { label: 'Fără citire', tone: 'neutral' };
  const label = `${difference >= 0 ? '+' : ''}${new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 1 }).format(pct)} %`;
  const tone: DifferenceTone = difference < 0 ? 'danger' : Math.abs(pct) > 15 ? 'warn' : 'ok';
  return { label, tone };
}

export const missingBadge = (n: number) => countWithDe(n, 'contor fără citire', 'contoare fără citire');

export interface UtilityKind {
  kind: 'cold_water' | 'hot_water' | 'gas' | 'electricity' | 'heat';
  label: string;
  unit: string;
  matches: RegExp;
}

export const UTILITY_KINDS: UtilityKind[] = [
  { kind: 'cold_water', label: 'Apă rece', unit: 'mc', matches: /ap[ăa] rece/i },
  { kind: 'hot_water', label: 'Apă caldă', unit: 'mc', matches: /ap[ăa] cald/i },
  { kind: 'gas', label: 'Gaze naturale', unit: 'mc', matches: /gaz/i },
  { kind: 'electricity', label: 'Energie electrică', unit: 'kWh', matches: /energie|electric|curent/i },
  { kind: 'heat', label: 'Căldură', unit: 'Gcal', matches: /c[ăa]ldur/i },
];

/** The kinds no existing utility type matches: those a new supply meter creates on save. */
export const kindsToCreate = (typeNames: string[]) => UTILITY_KINDS.filter((k) => !typeNames.some((n) => k.matches.test(n)));
