// The receipts screen's pure rules: the listing's rows, filters and cards, the collection's split of a
// typed total over the kinds of debt, the receipts a collection produces and their numbers, the
// checks, the body sent to the service and the texts of the result.
import { countWithDe, foldText, formatDate, formatMoney, pluralRo, round2, toNumber } from '../../core/format';

export type Method = 'cash' | 'bank_transfer' | 'card';

export interface RawReceipt {
  id?: unknown;
  receipt_number?: unknown;
  receipt_date?: unknown;
  apartment_id?: unknown;
  apartment?: { number?: unknown; staircase?: { name?: unknown } | null } | null;
  payer_name?: unknown;
  amount?: unknown;
  payment_method?: unknown;
  status?: unknown;
  description?: unknown;
  type?: unknown;
  line_items?: { category?: unknown }[] | null;
  amount_in_words?: unknown;
  cancelled_at?: unknown;
  cancelled_reason?: unknown;
}

export interface ReceiptRow {
  id: string;
  number: string;
  day: string;
  dayText: string;
  apartmentId: string;
  apartmentLabel: string;
  apartmentSort: string;
  payer: string;
  amount: number;
  method: string;
  status: string;
  search: string;
  raw: RawReceipt;
}

export interface FundType {
  key: string;
  name: string;
}

export const BASE_CATEGORIES = ['intretinere', 'restante', 'penalitati', 'fond_rulment', 'fond_reparatii'] as const;

const CATEGORY_LABELS: Record<string, string> = {
  intretinere: 'Întreținere',
  restante: 'Restanțe',
  penalitati: 'Penalități',
  fond_rulment: 'Fond de rulment',
  fond_reparatii: 'Fond de reparații',
  alte: 'Alte',
};

/** Debt names in the "Are de plată" line. */
const DEBT_NAMES: Record<string, string> = {
  intretinere: 'întreținere',
  restante: 'restanțe',
  penalitati: 'penalități',
  fond_rulment: 'fond rulment',
  fond_reparatii: 'fond reparații',
};

/** Fund types that the base categories already cover. */
const COVERED_FUNDS = new Set(['rulment', 'reparatii', 'penalizari']);

export const METHOD_LABELS: Record<string, string> = { cash: 'Numerar', bank_transfer: 'Transfer bancar', card: 'Card' };

export function methodLabel(method: unknown): string {
  if (method == null || method === '') return '—';
  return METHOD_LABELS[String(method)] ?? String(method);
}

export function statusInfo(status: unknown): { label: string; tone: 'ok' | 'danger' | 'neutral' } {
  if (status === 'issued') return { label: 'Emisă', tone: 'ok' };
  if (status === 'cancelled') return { label: 'Anulată', tone: 'danger' };
  return { label: status == null || status === '' ? '—' : String(status), tone: 'neutral' };
}

const underscoresToBlanks = (text: string) => text.replace(/_/g, ' ');

export function isFund(category: string): boolean {
  return category.startsWith('fond_');
}

export function categoryLabel(category: string, funds: readonly FundType[] = []): string {
  if (CATEGORY_LABELS[category]) return CATEGORY_LABELS[category];
  if (isFund(category)) {
    const key = category.slice(5);
    return funds.find((f) => f.key === key)?.name ?? `Fond ${underscoresToBlanks(key)}`;
  }
  return underscoresToBlanks(category);
}

/** Active fund types that are not already base categories, as categories "fond_{key}". */
export function extraFunds(types: readonly { key?: unknown; name?: unknown; is_active?: unknown }[]): FundType[] {
  return types
    .filter((t) => t && t.is_active !== false && typeof t.key === 'string' && t.key !== '' && !COVERED_FUNDS.has(t.key))
    .map((t) => ({ key: String(t.key), name: String(t.name ?? t.key) }));
}

function text(v: unknown): string {
  return v == null ? '' : String(v);
}

export function apartmentLabelOf(r: RawReceipt): string {
  const number = r.apartment?.number;
  if (number == null || number === '') return '—';
  const staircase = r.apartment?.staircase?.name;
  return staircase ? `Ap. ${text(number)} · sc. ${text(staircase)}` : `Ap. ${text(number)}`;
}

export function toRow(r: RawReceipt): ReceiptRow {
  const number = text(r.receipt_number);
  const day = text(r.receipt_date).slice(0, 10);
  const payer = text(r.payer_name);
  return {
    id: text(r.id),
    number,
    day,
    dayText: formatDate(day),
    apartmentId: text(r.apartment_id),
    apartmentLabel: apartmentLabelOf(r),
    apartmentSort: text(r.apartment?.number),
    payer,
    amount: toNumber(r.amount),
    method: text(r.payment_method),
    status: text(r.status),
    search: foldText(`${number} ${payer}`),
    raw: r,
  };
}

export interface ListFilters {
  apartmentId: string;
  search: string;
}

export function filterRows(rows: readonly ReceiptRow[], f: ListFilters): ReceiptRow[] {
  const q = foldText(f.search.trim());
  return rows.filter((r) => (!f.apartmentId || r.apartmentId === f.apartmentId) && (q === '' || r.search.includes(q)));
}

export function activeFilterCount(f: ListFilters): number {
  return (f.apartmentId ? 1 : 0) + (f.search.trim() ? 1 : 0);
}

export interface Cards {
  count: number;
  countHint: string;
  total: number;
  apartments: number;
  apartmentsHint: string | null;
}

/** The three cards over the filtered rows; cancelled receipts count only in the hint. */
export function cards(rows: readonly ReceiptRow[], optionCount: number): Cards {
  const issued = rows.filter((r) => r.status !== 'cancelled');
  const cancelled = rows.length - issued.length;
  const totalBani = issued.reduce((s, r) => s + Math.round(r.amount * 100), 0);
  return {
    count: issued.length,
    countHint: cancelled > 0 ? `${cancelled} ${pluralRo(cancelled, 'anulată', 'anulate', 'de anulate')}` : 'în perioada aleasă',
    total: totalBani / 100,
    apartments: new Set(issued.map((r) => r.apartmentId).filter(Boolean)).size,
    apartmentsHint: optionCount > 0 ? `din ${countWithDe(optionCount, 'apartament', 'apartamente')}` : null,
  };
}

// ---- the collection -------------------------------------------------------------------------

/** An amount counts when it is above 0.004 lei. */
export const present = (v: number | null | undefined): v is number => typeof v === 'number' && v > 0.004;

/** Category → amount; insertion order is the order in which categories first got an amount. */
export type Allocation = Map<string, number>;

/**
 * A typed total spread over the owed kinds in the fixed order (then any further owed category);
 * what is left after every debt goes on întreținere. Zero, negative or no total empties the map.
 */
export function allocate(total: number | null, debts: ReadonlyMap<string, number>): Allocation {
  const out: Allocation = new Map();
  if (total == null || !(total > 0)) return out;
  let remainder = round2(total);
  const order: string[] = [...BASE_CATEGORIES];
  for (const k of debts.keys()) if (!order.includes(k)) order.push(k);
  for (const category of order) {
    if (!present(remainder)) break;
    const owed = round2(debts.get(category) ?? 0);
    if (!present(owed)) continue;
    const part = Math.min(remainder, owed);
    out.set(category, part);
    remainder = round2(remainder - part);
  }
  if (present(remainder)) out.set('intretinere', round2((out.get('intretinere') ?? 0) + remainder));
  return out;
}

export function allocationTotal(a: ReadonlyMap<string, number>): number {
  let bani = 0;
  for (const v of a.values()) if (present(v)) bani += Math.round(round2(v) * 100);
  return bani / 100;
}

function rank(category: string): number {
  if (isFund(category)) return category === 'fond_rulment' ? 3 : category === 'fond_reparatii' ? 4 : 100;
  if (category === 'intretinere') return 0;
  if (category === 'restante') return 1;
  if (category === 'penalitati') return 2;
  if (category === 'alte') return 99;
  return 50;
}

export interface Entry {
  category: string;
  amount: number;
}

/** The present allocations, non-fund categories first, ranked; equal ranks keep their first-entry order. */
export function entryOrder(a: ReadonlyMap<string, number>): Entry[] {
  const list = [...a.entries()].filter(([, v]) => present(v)).map(([category, amount], i) => ({ category, amount: round2(amount), i }));
  list.sort((x, y) => (isFund(x.category) ? 1 : 0) - (isFund(y.category) ? 1 : 0) || rank(x.category) - rank(y.category) || x.i - y.i);
  return list.map(({ category, amount }) => ({ category, amount }));
}

export interface PlanLine {
  /** "main" or the separated category. */
  key: string;
  label: string;
  amount: number;
  categories: string[];
}

/**
 * The receipts a collection produces: with more than two proposals every fund has its own receipt,
 * else only the rolling fund does; the main receipt carries the rest.
 */
export function plan(entries: readonly Entry[], proposals: number, funds: readonly FundType[] = []): PlanLine[] {
  const separated = (c: string) => (proposals > 2 ? isFund(c) : c === 'fond_rulment');
  const main = entries.filter((e) => !separated(e.category));
  const lines: PlanLine[] = [];
  if (main.length > 0) {
    lines.push({
      key: 'main',
      label: main.map((e) => categoryLabel(e.category, funds).toLowerCase()).join(' + '),
      amount: round2(main.reduce((s, e) => s + e.amount, 0)),
      categories: main.map((e) => e.category),
    });
  }
  for (const e of entries.filter((x) => separated(x.category)))
    lines.push({ key: e.category, label: categoryLabel(e.category, funds).toLowerCase(), amount: e.amount, categories: [e.category] });
  return lines;
}

/** The note shown when funds other than the rolling fund stay on the main receipt. */
export function onlyRollingSeparated(entries: readonly Entry[], proposals: number): boolean {
  return proposals <= 2 && entries.some((e) => isFund(e.category) && e.category !== 'fond_rulment');
}

/** A line's number: what the user typed (even emptied), else the proposal at its position, else empty. */
export function lineNumbers(lines: readonly PlanLine[], typed: Readonly<Record<string, string>>, proposals: readonly string[]): string[] {
  return lines.map((l, i) => (l.key in typed ? typed[l.key] : proposals[i] ?? ''));
}

/** Indexes of the lines whose trimmed, non-empty number another line repeats. */
export function conflictingLines(numbers: readonly string[]): Set<number> {
  const out = new Set<number>();
  numbers.forEach((n, i) => {
    const t = n.trim();
    if (!t) return;
    numbers.forEach((m, j) => {
      if (j !== i && m.trim() === t) out.add(i);
    });
  });
  return out;
}

export const DEFAULT_THRESHOLD = 5000;

/** Whether the total must be confirmed: above a threshold that is above zero. */
export function needsConfirmation(total: number, confirmAbove: unknown): boolean {
  const threshold = confirmAbove == null ? DEFAULT_THRESHOLD : toNumber(confirmAbove);
  return threshold > 0 && Math.round(total * 100) > Math.round(threshold * 100);
}

export function thresholdOf(confirmAbove: unknown): number {
  return confirmAbove == null ? DEFAULT_THRESHOLD : toNumber(confirmAbove);
}

export interface FormValues {
  apartmentId: string | null;
  payer: string;
  date: string;
  description: string;
  method: Method;
}

export interface FieldErrors {
  payer?: string;
  total?: string;
  description?: string;
  /** Category → message, for amounts typed in "Ce încasezi" that cannot be read. */
  categories?: Record<string, string>;
}

/** The key of the "Total încasat" field among the amount fields that may hold unreadable text. */
export const TOTAL_FIELD = 'total';

export const UNREADABLE_AMOUNT = 'Suma nu poate fi citită. Scrie-o ca 1.250,50 sau 1250,50.';

/**
 * The form's checks. `unreadable` names the amount fields whose typed text cannot be read as an
 * amount ("total" or a category): the field keeps the text and the amount it last held does not
 * count, so nothing is issued for a number the user did not mean.
 */
export function fieldErrors(v: FormValues, total: number, unreadable: ReadonlySet<string> = new Set()): FieldErrors {
  const e: FieldErrors = {};
  if (!v.payer.trim()) e.payer = 'Scrie numele plătitorului.';
  if (unreadable.has(TOTAL_FIELD)) e.total = UNREADABLE_AMOUNT;
  else if (!(Math.round(total * 100) >= 1)) e.total = 'Suma trebuie să fie cel puțin 0,01 lei.';
  if (!v.description.trim()) e.description = 'Scrie o explicație pentru chitanță.';
  const categories: Record<string, string> = {};
  for (const key of unreadable) if (key !== TOTAL_FIELD) categories[key] = UNREADABLE_AMOUNT;
  if (Object.keys(categories).length > 0) e.categories = categories;
  return e;
}

/** Whether the form may be sent: no field error at all. */
export function blocksIssue(e: FieldErrors): boolean {
  return Boolean(e.payer || e.total || e.description || e.categories);
}

/** The body of POST /receipts. */
export function issueBody(v: FormValues, entries: readonly Entry[], lines: readonly PlanLine[], numbers: readonly string[]): Record<string, unknown> {
  const body: Record<string, unknown> = {
    receipt_date: v.date,
    payer_name: v.payer.trim(),
    amount: round2(entries.reduce((s, e) => s + e.amount, 0)),
    description: v.description.trim(),
    payment_method: v.method,
    items: entries.map((e) => ({ category: e.category, amount: e.amount })),
  };
  if (v.apartmentId) body.apartment_id = v.apartmentId;
  const mainIndex = lines.findIndex((l) => l.key === 'main');
  if (mainIndex >= 0 && numbers[mainIndex]?.trim()) body.receipt_number = numbers[mainIndex].trim();
  const firstFund = lines.findIndex((l) => l.key !== 'main');
  if (firstFund >= 0 && numbers[firstFund]?.trim()) body.receipt_number_fond = numbers[firstFund].trim();
  const fundNumbers: Record<string, string> = {};
  lines.forEach((l, i) => {
    if (l.key !== 'main' && numbers[i]?.trim()) fundNumbers[l.key] = numbers[i].trim();
  });
  if (Object.keys(fundNumbers).length > 0) body.fund_receipt_numbers = fundNumbers;
  return body;
}

/** "Are de plată 160,00 lei · întreținere 100,00 · restanțe 50,00" or "Nu are restanțe.". */
export function debtLine(total: number, debts: ReadonlyMap<string, number>): string {
  if (!(total > 0.005)) return 'Nu are restanțe.';
  const parts = BASE_CATEGORIES.filter((c) => (debts.get(c) ?? 0) > 0.005).map((c) => `${DEBT_NAMES[c]} ${formatMoney(debts.get(c))}`);
  return [`Are de plată ${formatMoney(total)} lei`, ...parts].join(' · ');
}

export interface IssuedSummary {
  cash_entries?: unknown;
  bank_entries?: unknown;
  allocated_to_bills?: unknown;
  advance?: unknown;
  warnings?: unknown;
}

export function summaryLine(s: IssuedSummary | null | undefined): string {
  const parts: string[] = [];
  parts.push(toNumber(s?.cash_entries) > 0 ? 'Înregistrată în registrul de casă'
    : toNumber(s?.bank_entries) > 0 ? 'Înregistrată în registrul de bancă' : 'Înregistrată');
  if (toNumber(s?.allocated_to_bills) > 0) parts.push(`a stins facturi cu ${formatMoney(s?.allocated_to_bills)} lei`);
  if (toNumber(s?.advance) > 0) parts.push(`${formatMoney(s?.advance)} lei rămân avans`);
  const warnings = Array.isArray(s?.warnings) ? s.warnings.map(String).filter(Boolean) : [];
  if (warnings.length > 0) parts.push(warnings.join(' '));
  return parts.join(' · ');
}

/** The notice when the service issued another number of receipts than the plan showed. */
export function countNotice(issued: number, planned: number): string | null {
  if (issued === planned) return null;
  return `Serverul a emis ${issued} ${issued === 1 ? 'chitanță' : 'chitanțe'}, nu ${planned} cât arăta previzualizarea. Lista de mai sus e cea reală.`;
}

export function resultDescription(r: RawReceipt, funds: readonly FundType[] = []): string {
  const type = text(r.type);
  if (type.startsWith('fond_')) return `${categoryLabel(type, funds)} · chitanță separată`;
  const labels = [...new Set((r.line_items ?? []).map((i) => text(i?.category)).filter(Boolean))].map((c) => categoryLabel(c, funds));
  return labels.length > 0 ? labels.join(' + ') : text(r.description);
}

export function issuedToast(receipts: readonly RawReceipt[], total: number, payer: string): { title: string; detail: string } {
  const title = receipts.length > 1
    ? `${countWithDe(receipts.length, 'chitanță', 'chitanțe')} emise`
    : `Chitanța ${text(receipts[0]?.receipt_number)} a fost emisă`;
  return { title, detail: `${formatMoney(total)} lei · ${payer.trim()}` };
}

export function submitLabel(lines: number): string {
  return lines > 1 ? `Emite ${countWithDe(lines, 'chitanță', 'chitanțe')}` : 'Emite chitanța';
}

export function pdfFileName(number: string): string {
  return `chitanta_${number}.pdf`;
}

/** The month's first and last day. */
export function monthRange(year: number, month: number): { from: string; to: string } {
  const last = new Date(year, month, 0).getDate();
  const mm = String(month).padStart(2, '0');
  return { from: `${year}-${mm}-01`, to: `${year}-${mm}-${String(last).padStart(2, '0')}` };
}

/** From next year down to six years ago, newest first. */
export function yearChoices(thisYear: number): number[] {
  const out: number[] = [];
  for (let y = thisYear + 1; y >= thisYear - 6; y -= 1) out.push(y);
  return out;
}

/**
 * The service's refusals of numbers, by plan line: `receipt_number` is the main receipt's,
 * `fund_receipt_numbers.{category}` a fund receipt's, `receipt_number_fond` the first fund receipt's.
 */
export function numberErrorsByLine(lines: readonly PlanLine[], errors: unknown): Map<number, string> {
  const out = new Map<number, string>();
  if (!errors || typeof errors !== 'object') return out;
  const first = (key: string): string | null => {
    const v = (errors as Record<string, unknown>)[key];
    const text = Array.isArray(v) ? v[0] : v;
    return typeof text === 'string' && text !== '' ? text : null;
  };
  const firstFund = lines.findIndex((l) => l.key !== 'main');
  lines.forEach((l, i) => {
    const message = l.key === 'main'
      ? first('receipt_number')
      : first(`fund_receipt_numbers.${l.key}`) ?? (i === firstFund ? first('receipt_number_fond') : null);
    if (message) out.set(i, message);
  });
  return out;
}
