// The month's distribution as the screen computes it: overview items and lines
// read from the service, the simulation bodies of an expense, spreads merged
// per apartment, gaps and month figures, the line editor's quantities, checks
// and body, manual amounts, split slices and the invoice settings' change set.
// Money is rounded through whole bani so sums never drift.
import { foldText, formatDecimal, formatMoney, pluralRo, round2, toNumber } from '../../core/format';
import { canonicalMethod, methodLabel, type MethodCode } from '../_distribution-shared/methods';
import type { Item, Line } from '../_distribution-shared/overview';

export type LineScope = 'association' | 'building' | 'staircase' | 'section' | 'group' | 'apartments';

export const LINE_SCOPES: readonly LineScope[] = ['association', 'building', 'staircase', 'section', 'group', 'apartments'];
export const SCOPE_LABELS: Record<LineScope, string> = {
  association: 'Toată asociația',
  building: 'Bloc',
  staircase: 'Scară',
  section: 'Tronson',
  group: 'Grup de apartamente',
  apartments: 'Listă de apartamente',
};

export const PARAMETERS: readonly { key: string; label: string }[] = [
  { key: 'persons', label: 'Nr. persoane' },
  { key: 'person_days', label: 'Nr. crt. persoane' },
  { key: 'quota', label: 'Cotă-parte indiviză' },
  { key: 'surface_total', label: 'Supr. totală (mp)' },
  { key: 'surface_useful', label: 'Supr. utilă (mp)' },
  { key: 'radiator_elements', label: 'Nr. elemenți calorifer' },
  { key: 'custom', label: 'Alt parametru' },
];

export type { Item, Line, Mode, SimulationBody } from '../_distribution-shared/overview';
export { readItem, readLine, simulationBodies } from '../_distribution-shared/overview';

const text = (v: unknown): string => (v === null || v === undefined ? '' : String(v));
const num = (v: unknown): number => {
  const n = toNumber(v);
  return Number.isFinite(n) ? n : 0;
};

/** By issue date (missing first), then number, then identifier. */
export function sortItems(items: Item[]): Item[] {
  const cmp = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
  return [...items].sort((a, b) => cmp(a.issueDate, b.issueDate) || cmp(a.invoiceNumber, b.invoiceNumber) || cmp(a.id, b.id));
}

// ---- Spreads ----

export interface SpreadRow {
  apartmentId: string;
  number: string;
  amount: number;
  basis: string;
}

export interface Spread {
  count: number;
  allocated: number;
  min: number;
  max: number;
  estimate: boolean;
  rows: SpreadRow[];
}

export type SpreadState =
  | { status: 'loading' }
  | { status: 'ready'; spread: Spread }
  | { status: 'unavailable'; reason: 'no-body' | 'no-answer' }
  | { status: 'error'; message: string };

const BASIS_ORDER: readonly [string, string][] = [
  ['persons', 'persoane'],
  ['quota', 'cotă'],
  ['shares', 'mp'],
  ['surface', 'mp'],
  ['consumption', 'consum'],
  ['meters', 'contoare'],
  ['parameter_value', 'parametru'],
  ['total_apartments', 'apartamente'],
];

/** "persoane 3 · cotă 1,234"; "—" when the basis says nothing. */
export function basisText(basis: unknown): string {
  if (!basis || typeof basis !== 'object') return '—';
  const b = basis as Record<string, unknown>;
  const parts: string[] = [];
  for (const [key, label] of BASIS_ORDER) {
    const v = b[key];
    if (v === null || v === undefined || v === '') continue;
    const n = toNumber(v);
    parts.push(`${label} ${Number.isFinite(n) ? formatDecimal(Math.round(n * 1000) / 1000, 3) : String(v)}`);
  }
  return parts.length ? parts.join(' · ') : '—';
}

export interface PreviewAnswer {
  allocated_amount?: unknown;
  is_estimate?: unknown;
  amounts?: { apartment_id?: unknown; number?: unknown; amount?: unknown; basis?: unknown }[];
}

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** One or more simulation answers merged per apartment, amounts summed in whole bani. */
export function mergeSpreads(answers: PreviewAnswer[]): Spread {
  let allocatedBani = 0;
  let estimate = false;
  const rows = new Map<string, { number: string; bani: number; basis: string }>();
  for (const a of answers) {
    estimate = estimate || a.is_estimate === true;
    allocatedBani += Math.round(num(a.allocated_amount) * 100);
    for (const it of a.amounts ?? []) {
      const id = text(it.apartment_id);
      const basis = basisText(it.basis);
      const bani = Math.round(num(it.amount) * 100);
      const row = rows.get(id);
      if (!row) rows.set(id, { number: text(it.number) || '—', bani, basis });
      else {
        row.bani += bani;
        if (row.basis !== basis) row.basis = 'mai multe linii';
      }
    }
  }
  const list = [...rows.entries()]
    .map(([apartmentId, r]) => ({ apartmentId, number: r.number, amount: r.bani / 100, basis: r.basis }))
    .sort((x, y) => collator.compare(x.number, y.number));
  const amounts = list.map((r) => r.amount);
  return {
    count: list.length,
    allocated: allocatedBani / 100,
    min: amounts.length ? Math.min(...amounts) : 0,
    max: amounts.length ? Math.max(...amounts) : 0,
    estimate,
    rows: list,
  };
}

// ---- Gaps and figures ----

export const closes = (gap: number): boolean => Math.abs(gap) < 0.01;

/** `remaining` when it does not close, else what the spread left of the month's share. */
export function expenseGap(item: Item, state: SpreadState | undefined): number {
  if (!closes(item.remaining)) return item.remaining;
  if (state?.status === 'ready') return round2(item.monthlyAmount - state.spread.allocated);
  return 0;
}

export interface MonthFigures {
  count: number;
  total: number;
  distributed: number;
  gap: number;
  open: number;
}

export function monthFigures(items: Item[], spreads: Record<string, SpreadState>): MonthFigures {
  let total = 0;
  let distributed = 0;
  let gap = 0;
  let open = 0;
  for (const it of items) {
    total += Math.round(it.amountTotal * 100);
    distributed += Math.round(it.distributed * 100);
    const g = expenseGap(it, spreads[it.id]);
    gap += Math.round(g * 100);
    if (!closes(g)) open += 1;
  }
  return { count: items.length, total: total / 100, distributed: distributed / 100, gap: gap / 100, open };
}

export type StateFilter = 'all' | 'open' | 'settled';

export function filterItems(items: Item[], spreads: Record<string, SpreadState>, search: string, state: StateFilter): Item[] {
  const q = foldText(search.trim());
  return items.filter((it) => {
    const c = closes(expenseGap(it, spreads[it.id]));
    if (state === 'open' && c) return false;
    if (state === 'settled' && !c) return false;
    if (!q) return true;
    const hay = foldText([it.categoryName, it.providerName, it.invoiceNumber, ...it.lines.map((l) => l.categoryName)].join(' '));
    return hay.includes(q);
  });
}

/** The grid's method text: the method label, or "{n} linii · metode diferite". */
export function modeText(item: Item): string {
  if (item.mode === 'category') return distributionMethodLabel(item.categoryMethod);
  const methods = new Set(item.lines.map((l) => canonicalMethod(l.method) ?? l.method));
  if (methods.size === 1) return distributionMethodLabel([...methods][0]);
  return `${item.lines.length} ${pluralRo(item.lines.length, 'linie', 'linii', 'de linii')} · metode diferite`;
}

export function distributionMethodLabel(code: string): string {
  if (!code) return 'Nedefinită';
  return methodLabel(code, 'distribution');
}

// ---- Coverage ----

export function coverage(total: number, covered: number): { text: string; tone: 'ok' | 'warn' | 'danger'; badge: string } {
  const base = `Liniile acoperă ${fmt(covered)} din ${fmt(total)} lei`;
  const diff = round2(total - covered);
  if (closes(diff)) return { text: base, tone: 'ok', badge: 'Se închide' };
  if (diff > 0) return { text: `${base} · mai rămân ${fmt(diff)} lei`, tone: 'warn', badge: 'Incomplet' };
  return { text: `${base} · depășește factura cu ${fmt(-diff)} lei`, tone: 'danger', badge: 'Prea mult' };
}

function fmt(n: number): string {
  return formatMoney(n);
}

// ---- Line editor ----

export type AmountMode = 'amount' | 'percent' | 'rest';

export interface Draft {
  categoryId: string;
  amountMode: AmountMode;
  amount: string;
  percent: string;
  scopeType: LineScope;
  scopeId: string;
  apartmentIds: string[];
  method: MethodCode;
  parameterKey: string;
  utilityTypeId: string;
  manual: Record<string, number>;
  description: string;
}

export interface Quantities {
  available: number;
  otherLines: number;
  lineAmount: number;
  covered: number;
}

/** What the line may take, what the other lines hold, the line's amount and what all lines would cover. */
export function lineQuantities(
  item: Pick<Item, 'mode' | 'amountTotal' | 'remaining' | 'lines'>,
  editing: Pick<Line, 'id' | 'amount'> | null,
  draft: Pick<Draft, 'amountMode' | 'amount' | 'percent'>,
  parse: (t: string) => number | null,
): Quantities {
  const base = item.mode === 'category' ? item.amountTotal : item.remaining;
  const available = round2(base + (editing ? editing.amount : 0));
  const otherLines = round2(item.lines.filter((l) => !editing || l.id !== editing.id).reduce((s, l) => s + l.amount, 0));
  let lineAmount: number;
  if (draft.amountMode === 'rest') lineAmount = round2(available);
  else if (draft.amountMode === 'percent') lineAmount = round2((item.amountTotal * (parse(draft.percent) ?? 0)) / 100);
  else lineAmount = round2(parse(draft.amount) ?? 0);
  return { available, otherLines, lineAmount, covered: round2(otherLines + lineAmount) };
}

/** The first failing check of a line, or null. */
export function lineCheck(draft: Draft, q: Quantities, parse: (t: string) => number | null): string | null {
  if (!draft.categoryId) return 'Alege coloana în care apare linia pe lista de plată.';
  if (draft.amountMode === 'percent' && !((parse(draft.percent) ?? 0) > 0)) return 'Scrie procentul din factură.';
  if (closes(q.lineAmount)) return 'Suma liniei nu poate fi zero.';
  if (['building', 'staircase', 'section', 'group'].includes(draft.scopeType) && !draft.scopeId)
    return 'Alege blocul, scara sau grupul pe care se împarte linia.';
  if (draft.scopeType === 'apartments' && draft.apartmentIds.length === 0) return 'Alege cel puțin un apartament.';
  if (draft.method === 'manual' && !Object.values(draft.manual).some((v) => !closes(v)))
    return 'Metoda manuală are nevoie de suma fiecărui apartament.';
  return null;
}

export function lineBody(draft: Draft, q: Quantities): Record<string, unknown> {
  const body: Record<string, unknown> = {
    category_id: draft.categoryId,
    amount: q.lineAmount,
    scope_type: draft.scopeType,
    method: draft.method,
  };
  if (['building', 'staircase', 'section', 'group'].includes(draft.scopeType) && draft.scopeId) body.scope_id = draft.scopeId;
  if (draft.scopeType === 'apartments') body.scope_apartment_ids = draft.apartmentIds;
  if (draft.method === 'per_parameter') body.parameter_key = draft.parameterKey || 'quota';
  if ((draft.method === 'per_consumption' || draft.method === 'per_meter_count') && draft.utilityTypeId)
    body.utility_type_id = draft.utilityTypeId;
  if (draft.method === 'manual') {
    const manual: Record<string, number> = {};
    for (const [k, v] of Object.entries(draft.manual)) if (!closes(v)) manual[k] = v;
    body.manual_amounts = manual;
  }
  const d = draft.description.trim();
  if (d) body.description = d;
  return body;
}

/** Entered total of the area's apartments. */
export function manualEntered(manual: Record<string, number>, areaIds: string[]): number {
  return areaIds.reduce((s, id) => s + Math.round((manual[id] ?? 0) * 100), 0) / 100;
}

/**
 * "Împarte restul": the rest goes to the area's apartments without an amount
 * (or, when all have one, to the last), each round2(rest ÷ count) and the last
 * what is left, so the entered total equals the line amount exactly.
 */
export function splitRest(manual: Record<string, number>, areaIds: string[], lineAmount: number): Record<string, number> {
  if (areaIds.length === 0) return manual;
  const restBani = Math.round(lineAmount * 100) - Math.round(manualEntered(manual, areaIds) * 100);
  if (restBani === 0) return manual;
  const empty = areaIds.filter((id) => closes(manual[id] ?? 0));
  const targets = empty.length ? empty : [areaIds[areaIds.length - 1]];
  const each = Math.round(round2(restBani / 100 / targets.length) * 100);
  const next = { ...manual };
  targets.forEach((id, i) => {
    const add = i === targets.length - 1 ? restBani - each * (targets.length - 1) : each;
    next[id] = (Math.round((next[id] ?? 0) * 100) + add) / 100;
  });
  return next;
}

// ---- Split editor ----

/** Every slice but the last takes round2(a × percent ÷ 100); the last takes the rest. */
export function sliceAmounts(amount: number, percents: number[]): number[] {
  const totalBani = Math.round(amount * 100);
  const out: number[] = [];
  let given = 0;
  percents.forEach((p, i) => {
    if (i === percents.length - 1) out.push((totalBani - given) / 100);
    else {
      const v = Math.round(round2((amount * p) / 100) * 100);
      given += v;
      out.push(v / 100);
    }
  });
  return out;
}

export function splitCheck(amount: number, slices: { categoryId: string; percent: number | null }[]): string | null {
  if (amount <= 0) return 'Nu a rămas nimic de împărțit: factura e deja acoperită de linii.';
  if (slices.some((s) => !s.categoryId)) return 'Alege coloana fiecărei felii.';
  if (slices.some((s) => !((s.percent ?? 0) > 0))) return 'Fiecare felie are nevoie de un procent.';
  const sum = slices.reduce((s, x) => s + (x.percent ?? 0), 0);
  if (Math.abs(sum - 100) > 0.005) return `Procentele trebuie să dea 100 (acum ${formatDecimal(sum, 2)}).`;
  return null;
}

/** "{error} Primele {k} linie a fost creată/linii au fost create deja; le găsești în listă." */
export function splitFailureText(error: string, created: number): string {
  if (created === 0) return error;
  const tail = pluralRo(created, 'linie a fost creată', 'linii au fost create', 'de linii au fost create');
  return `${error} Primele ${created} ${tail} deja; le găsești în listă.`;
}

// ---- Invoice settings ----

export interface StoredInvoice {
  expense_category_id?: unknown;
  staircase_ids?: unknown;
  excluded_apartment_ids?: unknown;
  eligible_units?: unknown;
  distribution_months?: unknown;
  distribution_start_year?: unknown;
  distribution_start_month?: unknown;
  hold_until?: unknown;
}

export interface Settings {
  categoryId: string;
  staircaseIds: string[];
  excludedIds: string[];
  eligibleUnits: string;
  months: string;
  startYear: string;
  startMonth: string;
  holdUntil: string;
}

const ids = (v: unknown): string[] => (Array.isArray(v) ? v.map(text) : []);

export function settingsFrom(stored: StoredInvoice, year: number, month: number): Settings {
  return {
    categoryId: text(stored.expense_category_id),
    staircaseIds: ids(stored.staircase_ids),
    excludedIds: ids(stored.excluded_apartment_ids),
    eligibleUnits: text(stored.eligible_units),
    months: String(Math.max(1, num(stored.distribution_months) || 1)),
    startYear: text(stored.distribution_start_year) || String(year),
    startMonth: text(stored.distribution_start_month) || String(month),
    holdUntil: text(stored.hold_until),
  };
}

export function settingsCheck(s: Settings): string | null {
  const eligible = s.eligibleUnits.trim();
  if (eligible && (!/^\d+$/.test(eligible) || Number(eligible) < 1))
    return 'Unitățile eligibile sunt un număr întreg, cel puțin 1 (sau lasă gol).';
  const m = s.months.trim();
  if (!/^\d+$/.test(m) || Number(m) < 1 || Number(m) > 60) return 'Numărul de luni e între 1 și 60.';
  return null;
}

const sameSet = (a: string[], b: string[]) => a.length === b.length && a.every((x) => b.includes(x));

/** Only what differs from the stored invoice; an emptied nullable member is sent as null. */
export function settingsChanges(stored: StoredInvoice, s: Settings, year: number, month: number): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (s.categoryId !== text(stored.expense_category_id)) out.expense_category_id = s.categoryId;
  const exclusionsChanged = !sameSet(s.excludedIds, ids(stored.excluded_apartment_ids));
  if (!sameSet(s.staircaseIds, ids(stored.staircase_ids)) || exclusionsChanged) out.staircase_ids = s.staircaseIds;
  if (exclusionsChanged) out.excluded_apartment_ids = s.excludedIds.length ? s.excludedIds : null;
  const eligible = s.eligibleUnits.trim();
  if (eligible !== text(stored.eligible_units)) out.eligible_units = eligible ? Number(eligible) : null;
  const months = Number(s.months);
  const storedMonths = Math.max(1, num(stored.distribution_months) || 1);
  if (months !== storedMonths) out.distribution_months = months;
  if (months > 1) {
    const hasStart = text(stored.distribution_start_year) !== '';
    const refYear = hasStart ? text(stored.distribution_start_year) : String(year);
    const refMonth = text(stored.distribution_start_month) || String(month);
    if (s.startYear !== refYear || (!hasStart && months !== storedMonths)) out.distribution_start_year = Number(s.startYear);
    if (s.startMonth !== refMonth || (!hasStart && months !== storedMonths)) out.distribution_start_month = Number(s.startMonth);
  } else if (storedMonths > 1) {
    out.distribution_start_year = null;
    out.distribution_start_month = null;
  }
  if (s.holdUntil !== text(stored.hold_until)) out.hold_until = s.holdUntil || null;
  return out;
}
