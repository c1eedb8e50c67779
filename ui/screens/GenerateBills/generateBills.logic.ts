// The bill-generation screen's decisions: the month read from the service, the
// checks before generating (in their fixed order, with the ones that block),
// the simulations the preview asks for and how their answers become one row per
// apartment, the payroll panel in whole bani and the typed deletion word.
import { formatPeriod } from '../../core/format/dates';
import { formatLei, toNumber } from '../../core/format/numbers';
import { compareApartmentNumbers, countWithDe, foldText, pluralRo } from '../../core/format/text';
import type { Tone } from '../../core/toolkit/tones';
import { canonicalMethod, methodLabel } from '../_distribution-shared/methods';
import { categorySimulationBody, lineSimulationBody, readItem, type Item } from '../_distribution-shared/overview';
import { fundOf, type Fund } from '../_bills-shared/billStatus';
import { fromBani, toBani } from '../_bills-shared/money';

const text = (v: unknown): string => (v === null || v === undefined ? '' : String(v));

export interface Period {
  year: number;
  month: number;
}

export function previousPeriod(p: Period): Period {
  return p.month === 1 ? { year: p.year - 1, month: 12 } : { year: p.year, month: p.month - 1 };
}

/** "Martie 2025" as the checks write it at the start of a sentence, "martie 2025" inside one. */
export function periodTitle(p: Period): string {
  return formatPeriod(p.year, p.month);
}
export function periodLower(p: Period): string {
  return formatPeriod(p.year, p.month).toLocaleLowerCase('ro');
}

// ---- The month as read ----

// The month's expenses are the distribution overview's items, read the same way.
export type Expense = Item;
export const readExpense = readItem;

export interface Column {
  id: string;
  name: string;
  method: string;
}

export interface Apartment {
  id: string;
  number: string;
  building: string;
  staircase: string;
  active: boolean;
  exempt: boolean;
}

export function readApartment(raw: Record<string, unknown>): Apartment {
  const staircase = raw.staircase as { name?: unknown; building?: { name?: unknown } } | null | undefined;
  const building = (raw.building as { name?: unknown } | null | undefined) ?? staircase?.building;
  return {
    id: text(raw.id),
    number: text(raw.number).trim(),
    building: text(building?.name),
    staircase: text(staircase?.name),
    active: raw.is_active !== false,
    exempt: raw.is_exempt === true,
  };
}

export interface MonthTotals {
  total: number;
  remaining: number;
  withRemaining: number;
}

export function monthTotals(expenses: readonly Expense[]): MonthTotals {
  let total = 0;
  let remaining = 0;
  let withRemaining = 0;
  for (const e of expenses) {
    total += toBani(e.monthlyAmount);
    remaining += toBani(e.remaining);
    if (Math.abs(e.remaining) >= 0.01) withRemaining += 1;
  }
  return { total: fromBani(total), remaining: fromBani(remaining), withRemaining };
}

/** The "Repartizare" cell of an expense: its own lines, else its column's current method. */
export function expenseMethodText(e: Expense, columns: ReadonlyMap<string, Column>): string {
  if (e.lines.length > 0) return countWithDe(e.lines.length, 'linie proprie', 'linii proprii');
  const code = columns.get(e.categoryId)?.method || 'per_apartment';
  return canonicalMethod(code) ? methodLabel(code) : '—';
}

// ---- Checks ----

export interface ReadingsProgress {
  totalWithMeters: number;
  submitted: number;
  missing: string[];
}

export function readReadingsProgress(raw: unknown): ReadingsProgress | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const missing = Array.isArray(r.missing) ? r.missing.map((m) => text((m as { number?: unknown } | null)?.number).trim() || '?') : [];
  return { totalWithMeters: toNumber(r.total_with_meters), submitted: toNumber(r.submitted), missing };
}

export interface CheckItem {
  label: string;
  group: string;
  apartmentId: string;
  utilityTypeId: string;
}

export interface DataCheck {
  code: string;
  message: string;
  count: number;
  items: CheckItem[];
}

export interface DataChecks {
  ok: boolean;
  blockers: DataCheck[];
  warnings: DataCheck[];
}

function readDataCheck(raw: Record<string, unknown>): DataCheck {
  const items = Array.isArray(raw.items)
    ? raw.items.filter((i) => i && typeof i === 'object').map((i) => {
      const x = i as Record<string, unknown>;
      return { label: text(x.label), group: text(x.group), apartmentId: text(x.apartment_id), utilityTypeId: text(x.utility_type_id) };
    })
    : [];
  return { code: text(raw.code), message: text(raw.message), count: raw.count == null ? items.length : toNumber(raw.count), items };
}

export function readDataChecks(raw: unknown): DataChecks | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((x) => x && typeof x === 'object').map((x) => readDataCheck(x as Record<string, unknown>)) : []);
  const blockers = list(r.blockers);
  return { ok: r.ok === undefined ? blockers.length === 0 : r.ok === true, blockers, warnings: list(r.warnings) };
}

/** The status of a month among the accounting periods read, or null when it is not listed. */
export function periodStatus(periods: readonly unknown[] | null, p: Period): string | null {
  if (!periods) return null;
  for (const raw of periods) {
    const x = raw as { year?: unknown; month?: unknown; status?: unknown } | null;
    if (x && toNumber(x.year) === p.year && toNumber(x.month) === p.month) return text(x.status) || null;
  }
  return null;
}

export type CheckAction = 'convention' | 'reading';

export interface Check {
  key: string;
  tone: Tone;
  title: string;
  detail: string;
  blocking: boolean;
  actions: CheckAction[];
  /** For the convention editor: the apartments and the meter type of the warning. */
  apartmentIds: string[];
  utilityTypeId: string;
}

function check(key: string, tone: Tone, title: string, detail: string, blocking = false, extra: Partial<Check> = {}): Check {
  return { key, tone, title, detail, blocking, actions: [], apartmentIds: [], utilityTypeId: '', ...extra };
}

export interface ChecksInput {
  period: Period;
  expenses: readonly Expense[];
  readings: ReadingsProgress | null;
  dataChecks: DataChecks | null;
  status: string | null;
  previousStatus: string | null;
  generated: number;
}

/** The text of a server check: its message, then the first four labels in brackets. */
export function dataCheckText(c: DataCheck): string {
  if (c.code === 'quota_sum_mismatch' || c.items.length === 0) return c.message;
  const labels = c.items.slice(0, 4).map((i) => i.label || i.group).filter(Boolean);
  if (labels.length === 0) return c.message;
  return `${c.message} (${labels.join(', ')}${c.count > 4 ? ', …' : ''})`;
}

function quotedName(message: string): string | null {
  const m = /„([^”]*)”/.exec(message);
  return m && m[1].trim() !== '' ? m[1] : null;
}

export function listsText(n: number): string {
  return `${n} ${pluralRo(n, 'listă', 'liste', 'de liste')}`;
}

export function generatedText(n: number): string {
  return `${n} ${pluralRo(n, 'listă generată', 'liste generate', 'de liste generate')}`;
}

export function buildChecks(input: ChecksInput): Check[] {
  const { period, expenses, readings, dataChecks, status, previousStatus, generated } = input;
  const checks: Check[] = [];
  const totals = monthTotals(expenses);
  const title = periodTitle(period);

  if (expenses.length === 0) {
    checks.push(check('invoices', 'danger', 'Nicio factură de furnizor pentru luna aleasă',
      'Serverul refuză generarea fără facturi. Înregistrează-le întâi la „Facturi furnizori”.', true));
  } else if (totals.withRemaining > 0) {
    checks.push(check('invoices', 'warn', `${countWithDe(totals.withRemaining, 'factură', 'facturi')} cu sume nerepartizate`,
      `Rămân ${formatLei(totals.remaining)} care nu ajung pe nicio coloană. Generarea merge, dar suma se pierde din lista de plată.`));
  } else {
    checks.push(check('invoices', 'ok', `${countWithDe(expenses.length, 'factură', 'facturi')}, toate repartizate`,
      `${formatLei(totals.total)} intră în lista lunii.`));
  }

  if (!readings) {
    checks.push(check('readings', 'neutral', 'Indexuri: nu am putut verifica',
      'Ruta de progres nu a răspuns. Verifică manual la „Citiri contoare”.'));
  } else if (readings.totalWithMeters === 0) {
    checks.push(check('readings', 'neutral', 'Niciun apartament cu contor de citit',
      'Nu există repartizare pe consum de așteptat în luna aceasta.'));
  } else if (readings.submitted >= readings.totalWithMeters) {
    checks.push(check('readings', 'ok', `Indexuri: toate cele ${countWithDe(readings.totalWithMeters, 'apartament', 'apartamente')} au trimis`,
      'Repartizarea pe consum are date complete.'));
  } else {
    const shown = readings.missing.slice(0, 8).join(', ') + (readings.missing.length > 8 ? ', …' : '');
    checks.push(check('readings', 'warn', `Indexuri: ${readings.submitted} din ${countWithDe(readings.totalWithMeters, 'apartament', 'apartamente')}`,
      `Lipsesc ${shown}. Fără index, apartamentul primește 0 pe coloanele de consum.`));
  }

  if (status === 'closed') {
    checks.push(check('period', 'danger', `${title} este închisă contabil`,
      'Serverul nu generează și nu șterge liste pe o lună închisă. Redeschide perioada întâi.', true));
  } else if (status === null) {
    checks.push(check('period', 'neutral', 'Starea contabilă a lunii: fără informații',
      'Nu am putut citi perioadele contabile (poate lipsește dreptul). Dacă luna e închisă, generarea va fi refuzată.'));
  } else {
    checks.push(check('period', 'ok', `${title} este deschisă`, 'Perioada acceptă generarea listelor.'));
  }

  const prevTitle = periodTitle(previousPeriod(period));
  if (previousStatus === 'closed') {
    checks.push(check('previous', 'ok', `${prevTitle} este închisă`, 'Restanțele reportate nu se mai schimbă.'));
  } else if (previousStatus === null) {
    checks.push(check('previous', 'neutral', 'Luna anterioară: fără informații de închidere',
      'Soldurile reportate se pot schimba dacă mai apar încasări pe luna trecută.'));
  } else {
    checks.push(check('previous', 'warn', `${prevTitle} nu e închisă`,
      'O încasare înregistrată după generare nu va mai fi scăzută din restanța reportată.'));
  }

  if (dataChecks) {
    dataChecks.blockers.forEach((b, i) => {
      checks.push(check(`blocker-${i}`, 'danger', 'Date de repartizare greșite',
        `${dataCheckText(b)} Corectează la „Parametri apartamente” sau „Apartamente”, apoi revino.`, true));
    });
    dataChecks.warnings.forEach((w, i) => {
      const detail = dataCheckText(w);
      if (w.code.startsWith('consumption_')) {
        const noun = w.code === 'consumption_missing'
          ? `${countWithDe(w.count, 'apartament', 'apartamente')} fără citire și fără convenție`
          : `${countWithDe(w.count, 'apartament', 'apartamente')} facturate pe media automată`;
        const name = w.items.length > 0 ? quotedName(w.message) : null;
        checks.push(check(`warning-${i}`, 'warn', name ? `${noun} · ${name}` : noun, detail, false, {
          actions: ['convention', 'reading'],
          apartmentIds: w.items.map((it) => it.apartmentId).filter(Boolean),
          utilityTypeId: w.items[0]?.utilityTypeId ?? '',
        }));
      } else {
        checks.push(check(`warning-${i}`, 'warn', 'Date de repartizare de verificat', detail));
      }
    });
    if (dataChecks.blockers.length === 0 && dataChecks.warnings.length === 0) {
      checks.push(check('data', 'ok', 'Cote-părți, persoane și suprafețe: în regulă',
        'Cotele însumează 100% pe clădire, iar valorile sunt în limite.'));
    }
  }

  if (generated > 0) {
    checks.push(check('existing', 'warn', `${listsText(generated)} deja ${pluralRo(generated, 'generată', 'generate', 'generate')} pentru ${title}`,
      'Generarea din nou le șterge întâi. Plățile încasate pe ele se păstrează și se reaplică automat.'));
  } else {
    checks.push(check('existing', 'ok', 'Nu există liste pentru luna aleasă', 'Generarea creează listele pentru prima oară.'));
  }
  return checks;
}

export function firstBlocking(checks: readonly Check[]): Check | null {
  return checks.find((c) => c.blocking) ?? null;
}

// ---- Preview ----

export type SimulationBody = Record<string, unknown>;

export interface SimLine {
  key: string;
  label: string;
  method: string;
  scope: string;
  fund: Fund;
  amount: number;
  body: SimulationBody;
}

/**
 * One simulation per line of an expense that has lines, else one per expense
 * with a column, over the whole association with the column's current method.
 * The invoice goes with it so that a spread the invoice keeps to some staircases
 * is simulated as the lists will charge it.
 */
export function simulationLines(expenses: readonly Expense[], columns: ReadonlyMap<string, Column>, p: Period): SimLine[] {
  const out: SimLine[] = [];
  for (const e of expenses) {
    if (e.mode === 'lines' && e.lines.length > 0) {
      e.lines.forEach((l, i) => {
        const label = l.categoryName;
        out.push({ key: `${e.id}:${i}`, label, method: l.method, scope: l.scopeType, fund: fundOf(label), amount: l.amount, body: lineSimulationBody(l, p.year, p.month) });
      });
    } else if (e.categoryId) {
      const column = columns.get(e.categoryId);
      const label = e.categoryName;
      const method = column?.method || e.categoryMethod || 'per_apartment';
      out.push({ key: `${e.id}:c`, label, method, scope: 'association', fund: fundOf(label), amount: e.monthlyAmount, body: categorySimulationBody(e, method, p.year, p.month) });
    }
  }
  return out;
}

export interface SimAnswer {
  amounts: { apartmentId: string; amount: number }[];
  method: string;
  total: number;
  allocated: number;
  unallocated: number;
  estimate: boolean;
}

export function readSimAnswer(raw: unknown): SimAnswer {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const amounts = Array.isArray(r.amounts)
    ? r.amounts.filter((a) => a && typeof a === 'object').map((a) => {
      const x = a as Record<string, unknown>;
      return { apartmentId: text(x.apartment_id), amount: toNumber(x.amount) };
    })
    : [];
  return {
    amounts,
    method: text(r.method),
    total: toNumber(r.total_amount),
    allocated: toNumber(r.allocated_amount),
    unallocated: toNumber(r.unallocated_amount),
    estimate: r.is_estimate === true,
  };
}

export type SimOutcome = { ok: true; answer: SimAnswer } | { ok: false; error: string };

export interface LineResult {
  key: string;
  label: string;
  method: string;
  scope: string;
  total: number;
  allocated: number;
  unallocated: number;
  estimate: boolean;
  fund: Fund;
  error: string | null;
}

export interface PreviewRow {
  id: string;
  number: string;
  building: string;
  staircase: string;
  expenses: number;
  repair: number;
  rolling: number;
  carried: number;
  penalties: number;
  total: number;
}

export interface PreviewTotals {
  expenses: number;
  repair: number;
  rolling: number;
  carried: number;
  penalties: number;
  total: number;
  unallocated: number;
}

export interface Preview {
  period: string;
  rows: PreviewRow[];
  lines: LineResult[];
  totals: PreviewTotals;
  unmatchedCarried: number;
  estimates: boolean;
}

export interface CarriedBill {
  apartmentId: string;
  number: string;
  amountToPay: number;
}

export function readCarriedBill(raw: Record<string, unknown>): CarriedBill {
  const apartment = raw.apartment as { id?: unknown; number?: unknown } | null | undefined;
  return { apartmentId: text(apartment?.id), number: text(apartment?.number).trim(), amountToPay: toNumber(raw.amount_to_pay) };
}

export interface CarriedBalances {
  byApartment: Map<string, number>;
  unmatched: number;
}

/**
 * The previous month's rests by apartment. A bill names its apartment by id;
 * one without an id is matched by number only when a single apartment has that
 * number, since numbers repeat across staircases.
 */
export function carriedBalances(bills: readonly CarriedBill[], apartments: readonly Apartment[]): CarriedBalances {
  const byNumber = new Map<string, string[]>();
  for (const a of apartments) {
    const list = byNumber.get(a.number) ?? [];
    list.push(a.id);
    byNumber.set(a.number, list);
  }
  const bani = new Map<string, number>();
  let unmatched = 0;
  for (const b of bills) {
    const rest = Math.max(0, toBani(b.amountToPay));
    if (rest <= 0) continue;
    let id = b.apartmentId;
    if (!id) {
      const candidates = b.number ? byNumber.get(b.number) : undefined;
      if (candidates && candidates.length === 1) id = candidates[0];
    }
    if (!id) {
      unmatched += 1;
      continue;
    }
    bani.set(id, (bani.get(id) ?? 0) + rest);
  }
  const byApartment = new Map<string, number>();
  for (const [k, v] of bani) byApartment.set(k, fromBani(v));
  return { byApartment, unmatched };
}

export function penaltiesByApartment(list: readonly { apartment_id?: unknown; amount?: unknown }[]): Map<string, number> {
  const bani = new Map<string, number>();
  for (const p of list) {
    const id = text(p.apartment_id);
    if (!id) continue;
    bani.set(id, (bani.get(id) ?? 0) + toBani(p.amount));
  }
  return new Map([...bani].map(([k, v]) => [k, fromBani(v)]));
}

const collator = new Intl.Collator('ro');

export function buildPreview(
  p: Period,
  lines: readonly SimLine[],
  outcomes: ReadonlyMap<string, SimOutcome>,
  apartments: readonly Apartment[],
  carried: CarriedBalances | null,
  penalties: ReadonlyMap<string, number> | null,
): Preview {
  const sums = { expenses: new Map<string, number>(), repair: new Map<string, number>(), rolling: new Map<string, number>() };
  const results: LineResult[] = [];
  for (const line of lines) {
    const outcome = outcomes.get(line.key);
    if (!outcome || !outcome.ok) {
      results.push({
        key: line.key, label: line.label, method: line.method, scope: line.scope, total: line.amount,
        allocated: 0, unallocated: line.amount, estimate: false, fund: line.fund,
        error: outcome && !outcome.ok ? outcome.error : 'Repartizarea nu a răspuns.',
      });
      continue;
    }
    const a = outcome.answer;
    const target = line.fund === 'repair' ? sums.repair : line.fund === 'rolling' ? sums.rolling : sums.expenses;
    for (const x of a.amounts) {
      if (!x.apartmentId) continue;
      target.set(x.apartmentId, (target.get(x.apartmentId) ?? 0) + toBani(x.amount));
    }
    results.push({
      key: line.key, label: line.label, method: a.method || line.method, scope: line.scope, total: a.total,
      allocated: a.allocated, unallocated: a.unallocated, estimate: a.estimate, fund: line.fund, error: null,
    });
  }

  const byId = new Map(apartments.map((a) => [a.id, a]));
  const ids = new Set<string>([...sums.expenses.keys(), ...sums.repair.keys(), ...sums.rolling.keys()]);
  const rows: PreviewRow[] = [...ids].map((id) => {
    const apt = byId.get(id);
    const expenses = sums.expenses.get(id) ?? 0;
    const repair = sums.repair.get(id) ?? 0;
    const rolling = sums.rolling.get(id) ?? 0;
    const carriedBani = toBani(carried?.byApartment.get(id) ?? 0);
    return {
      id,
      number: apt?.number || '—',
      building: apt?.building || '—',
      staircase: apt?.staircase || '—',
      expenses: fromBani(expenses),
      repair: fromBani(repair),
      rolling: fromBani(rolling),
      carried: fromBani(carriedBani),
      penalties: penalties?.get(id) ?? 0,
      total: fromBani(expenses + repair + rolling + carriedBani),
    };
  });
  rows.sort((a, b) => compareApartmentNumbers(a.number, b.number) || collator.compare(a.staircase, b.staircase));
  results.sort((a, b) => collator.compare(a.label, b.label));

  const sum = (f: (r: PreviewRow) => number) => fromBani(rows.reduce((s, r) => s + toBani(f(r)), 0));
  return {
    period: `${p.year}-${p.month}`,
    rows,
    lines: results,
    totals: {
      expenses: sum((r) => r.expenses),
      repair: sum((r) => r.repair),
      rolling: sum((r) => r.rolling),
      carried: sum((r) => r.carried),
      penalties: sum((r) => r.penalties),
      total: sum((r) => r.total),
      unallocated: fromBani(results.reduce((s, r) => s + toBani(r.unallocated), 0)),
    },
    unmatchedCarried: carried?.unmatched ?? 0,
    estimates: results.some((r) => r.estimate),
  };
}

export function periodKey(p: Period): string {
  return `${p.year}-${p.month}`;
}

export function filterPreviewRows(rows: readonly PreviewRow[], query: string): PreviewRow[] {
  const q = foldText(query.trim());
  if (!q) return rows.slice();
  return rows.filter((r) => foldText(`${r.number} ${r.building} ${r.staircase}`).includes(q));
}

export function lineHasProblem(l: LineResult): boolean {
  return l.error !== null || l.unallocated >= 0.01;
}


// ---- Payroll ----

export interface PayrollRow {
  id: string;
  name: string;
  gross: number;
  cam: number;
  total: number;
  fromPayroll: boolean;
}

export interface Payroll {
  rows: PayrollRow[];
  gross: number;
  cam: number;
  total: number;
  someFromContract: boolean;
}

export const CAM_RATE = 0.0225;

/** The employer's work-insurance contribution, in bani, of a gross in bani. */
export function camBani(grossBani: number, contractType: string): number {
  if (grossBani <= 0 || contractType === 'civil_convention' || contractType === 'volunteer') return 0;
  return Math.round(grossBani * CAM_RATE + 0.00000001);
}

export function payrollRows(employees: readonly Record<string, unknown>[], payroll: readonly Record<string, unknown>[]): Payroll {
  const grossByEmployee = new Map<string, number>();
  for (const p of payroll) {
    const employee = text(p.employee_id) || text((p.employee as { id?: unknown } | null | undefined)?.id);
    if (!text(p.id) || !employee) continue;
    if (p.gross_amount != null && p.gross_amount !== '') grossByEmployee.set(employee, toNumber(p.gross_amount));
  }
  let gross = 0;
  let cam = 0;
  let someFromContract = false;
  const rows: PayrollRow[] = [];
  for (const e of employees) {
    const id = text(e.id);
    if (!id) continue;
    const fromPayroll = grossByEmployee.has(id);
    const value = fromPayroll ? grossByEmployee.get(id)! : toNumber(e.monthly_salary);
    const g = Math.round(value * 100 + 0.00000001);
    const c = camBani(g, text(e.contract_type));
    if (!fromPayroll) someFromContract = true;
    gross += g;
    cam += c;
    rows.push({
      id,
      name: `${text(e.last_name)} ${text(e.first_name)}`.trim() || 'Angajat',
      gross: g / 100,
      cam: c / 100,
      total: (g + c) / 100,
      fromPayroll,
    });
  }
  return { rows, gross: gross / 100, cam: cam / 100, total: (gross + cam) / 100, someFromContract };
}

// ---- Deletion ----

/** The deletion is confirmed by typing the word, with or without its diacritics. */
export function deletionConfirmed(typed: string): boolean {
  return foldText(typed.trim()) === foldText('șterge');
}

