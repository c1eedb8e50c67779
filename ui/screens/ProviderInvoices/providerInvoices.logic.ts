// The provider invoices register's pure parts: reading an invoice into a grid row, the figures and
// their scope sentence, the period bar, the entry form's draft with net/VAT/total, its checks and the
// body it sends, the duplicate lines and the reader of a scanned total.
import {
  countWithDe,
  daysUntil,
  foldText,
  formatDate,
  formatLei,
  formatMoney,
  formatPeriod,
  formatPeriodShort,
  MONTH_NAMES,
  periodIndex,
  pluralRo,
  round2,
  toNumber,
  todayIso,
} from '../../core/format';
import type { Tone } from '../../core/toolkit';

// ---------- Reading invoices ----------

export interface RawInvoice {
  id: string | number;
  provider_id?: string | number | null;
  provider_name?: string | null;
  provider?: { id?: string | number | null; name?: string | null } | null;
  expense_category_id?: string | number | null;
  expense_category_name?: string | null;
  category?: { id?: string | number | null; name?: string | null } | null;
  invoice_number?: string | null;
  period?: { year?: number | string | null; month?: number | string | null } | null;
  issue_date?: string | null;
  due_date?: string | null;
  amount_total?: number | string | null;
  amount_paid?: number | string | null;
  status?: string | null;
  paid_at?: string | null;
  currency?: string | null;
  staircase_names?: string[] | null;
  staircase_ids?: (string | number)[] | null;
  excluded_apartment_ids?: (string | number)[] | null;
  eligible_units?: number | string | null;
  distribution_months?: number | string | null;
  monthly_distribution_amount?: number | string | null;
  distribution_start_year?: number | string | null;
  distribution_start_month?: number | string | null;
  is_multi_month?: boolean | null;
  hold_until?: string | null;
  is_on_hold?: boolean | null;
  is_held?: boolean | null;
  distributed_amount?: number | string | null;
  remaining_to_distribute?: number | string | null;
  is_fully_distributed?: boolean | null;
  document_url?: string | null;
  document_path?: string | null;
  notes?: string | null;
  source?: string | null;
  needs_review?: boolean | null;
  bank_confirmation_pending?: boolean | null;
  bank_confirmation_pending_amount?: number | string | null;
  bank_confirmation_pending_since?: string | null;
  bank_confirmation_pending_days?: number | string | null;
  bank_confirmation_provider_payment_id?: string | number | null;
}

export type PaymentState = 'unpaid' | 'partial' | 'paid' | 'cancelled';

export const PAYMENT_STATE_LABELS: Record<PaymentState, string> = {
  unpaid: 'Neplătită',
  partial: 'Parțial plătită',
  paid: 'Plătită',
  cancelled: 'Anulată',
};

export const SERVER_STATUS_LABELS: Record<string, string> = {
  pending: 'În așteptare',
  approved: 'Aprobată',
  processed: 'Procesată',
  overdue: 'Marcată restantă',
};

/** Payments within half a ban of the total count as full: 99,996 paid of 100 is paid. */
export const PAID_TOLERANCE = 0.005;

export interface InvoiceRow {
  id: string;
  providerId: string;
  providerName: string;
  categoryId: string;
  categoryName: string;
  number: string;
  year: number | null;
  month: number | null;
  issueDate: string;
  dueDate: string;
  total: number;
  paid: number;
  rest: number;
  status: string;
  state: PaymentState;
  daysToDue: number | null;
  overdue: boolean;
  bankPending: boolean;
  badge: string;
  tone: Tone;
  periodLabel: string;
  periodKey: number;
  search: string;
  raw: RawInvoice;
}

const idText = (v: unknown): string => (v === null || v === undefined ? '' : String(v));

function intOrNull(v: unknown): number | null {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isInteger(n) ? n : null;
}

export function paymentState(status: string, total: number, paid: number): PaymentState {
  if (status === 'cancelled') return 'cancelled';
  if (total - paid <= PAID_TOLERANCE) return 'paid';
  if (paid > PAID_TOLERANCE) return 'partial';
  return 'unpaid';
}

export function readInvoice(raw: RawInvoice, today: string = todayIso()): InvoiceRow {
  const total = toNumber(raw.amount_total);
  const paid = toNumber(raw.amount_paid);
  const status = raw.status ?? '';
  const state = paymentState(status, total, paid);
  const dueDate = raw.due_date ?? '';
  const daysToDue = dueDate ? daysBetween(today, dueDate) : null;
  const overdue = daysToDue !== null && daysToDue < 0 && state !== 'paid' && state !== 'cancelled';
  const bankPending = raw.bank_confirmation_pending === true && state !== 'paid' && state !== 'cancelled';
  let badge: string = PAYMENT_STATE_LABELS[state];
  if (bankPending) badge = `Trimisă, neconfirmată · ${intOrNull(raw.bank_confirmation_pending_days) ?? 0} z`;
  else if (overdue) badge = 'Restantă';
  else if (state === 'paid' && raw.paid_at) badge = `Achitată ${formatDate(raw.paid_at).slice(0, 5)}`;
  const tone: Tone = overdue ? 'danger' : bankPending || state === 'partial' ? 'warn' : state === 'paid' ? 'ok' : 'neutral';
  const year = intOrNull(raw.period?.year);
  const month = intOrNull(raw.period?.month);
  const providerName = raw.provider_name ?? raw.provider?.name ?? '';
  const categoryName = raw.expense_category_name ?? raw.category?.name ?? '';
  const number = raw.invoice_number ?? '';
  return {
    id: idText(raw.id),
    providerId: idText(raw.provider_id ?? raw.provider?.id),
    providerName,
    categoryId: idText(raw.expense_category_id ?? raw.category?.id),
    categoryName,
    number,
    year,
    month,
    issueDate: raw.issue_date ?? '',
    dueDate,
    total,
    paid,
    rest: round2(total - paid),
    status,
    state,
    daysToDue,
    overdue,
    bankPending,
    badge,
    tone,
    periodLabel: year && month ? formatPeriodShort(year, month) : '—',
    periodKey: year && month ? periodIndex(year, month) : 0,
    search: foldText(`${number} ${providerName} ${categoryName}`),
    raw,
  };
}

/** Whole days from one local calendar date to another (negative when `to` is earlier). */
export function daysBetween(from: string, to: string): number | null {
  const day = (iso: string) => {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso);
    return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / 86_400_000 : null;
  };
  const a = day(from);
  const b = day(to);
  return a === null || b === null ? null : Math.round(b - a);
}

export { daysUntil };

/** "Restantă de 1 zi", "Restantă de 20 de zile". */
export function overdueTitle(days: number): string {
  return `Restantă de ${countWithDe(days, 'zi', 'zile')}`;
}

// ---------- Filters and figures ----------

export interface Filters {
  state: '' | PaymentState;
  search: string;
}

export function filterRows(rows: readonly InvoiceRow[], filters: Filters): InvoiceRow[] {
  const words = foldText(filters.search).split(/\s+/).filter(Boolean);
  return rows.filter(
    (r) => (!filters.state || r.state === filters.state) && words.every((w) => r.search.includes(w)),
  );
}

export interface Figures {
  billed: number;
  paid: number;
  rest: number;
  overdueCount: number;
  overdueAmount: number;
}

export function figures(rows: readonly InvoiceRow[]): Figures {
  const out: Figures = { billed: 0, paid: 0, rest: 0, overdueCount: 0, overdueAmount: 0 };
  for (const r of rows) {
    if (r.state === 'cancelled') continue;
    out.billed += r.total;
    out.paid += r.paid;
    if (r.rest > PAID_TOLERANCE) out.rest += r.rest;
    if (r.overdue) {
      out.overdueCount += 1;
      out.overdueAmount += r.rest;
    }
  }
  out.billed = round2(out.billed);
  out.paid = round2(out.paid);
  out.rest = round2(out.rest);
  out.overdueAmount = round2(out.overdueAmount);
  return out;
}

/** "Cifrele de mai sus sunt calculate {scope}." */
export function scopeSentence(loaded: number, morePages: boolean, filtered: boolean, period: RegisterPeriod): string {
  const where = period.year === '' ? 'din toate perioadele' : `din ${periodLabel(period).toLowerCase()}`;
  let scope: string;
  if (morePages) scope = `doar peste cele ${countWithDe(loaded, 'factură încărcată', 'facturi încărcate')} ${where} — mai există pagini necerute`;
  else if (filtered) scope = `peste rândurile afișate acum ${where}`;
  else scope = `peste toate facturile ${where}`;
  return `Cifrele de mai sus sunt calculate ${scope}.`;
}

// ---------- Period ----------

/** Texts, as stored: an empty year means every period, an empty month the whole year. */
export interface RegisterPeriod {
  year: string;
  month: string;
}

export const PERIOD_STORAGE_KEY = 'domusvera.providerInvoices.period';

export function periodLabel(p: RegisterPeriod): string {
  if (p.year === '') return 'Toate perioadele';
  if (p.month === '') return `Anul ${p.year}`;
  return formatPeriod(Number(p.year), Number(p.month));
}

function validYear(y: unknown): boolean {
  const n = Number(y);
  return Number.isInteger(n) && n >= 2000 && n <= 2099;
}

function validMonth(m: unknown): boolean {
  const n = Number(m);
  return Number.isInteger(n) && n >= 1 && n <= 12;
}

/** A stored or queried period, when it is well formed. */
export function readStoredPeriod(text: string | null): RegisterPeriod | null {
  if (!text) return null;
  try {
    const v = JSON.parse(text) as { year?: unknown; month?: unknown };
    const year = v.year === '' || v.year == null ? '' : String(v.year);
    const month = v.month === '' || v.month == null ? '' : String(v.month);
    if (year !== '' && !validYear(year)) return null;
    if (month !== '' && (!validMonth(month) || year === '')) return null;
    return { year, month };
  } catch {
    return null;
  }
}

export function periodFromQuery(search: string): RegisterPeriod | null {
  const q = new URLSearchParams(search);
  const year = q.get('year');
  const month = q.get('month');
  if (!year || !validYear(year)) return null;
  if (month && validMonth(month)) return { year: String(Number(year)), month: String(Number(month)) };
  return { year: String(Number(year)), month: '' };
}

/** "[" and "]": a month at a time, a year at a time with no month, from today's month with no year. */
export function shiftRegisterPeriod(p: RegisterPeriod, by: -1 | 1, today: string = todayIso()): RegisterPeriod {
  if (p.year === '') {
    const idx = Number(today.slice(0, 4)) * 12 + Number(today.slice(5, 7)) - 1 + by;
    return { year: String(Math.floor(idx / 12)), month: String((idx % 12) + 1) };
  }
  if (p.month === '') return { year: String(Number(p.year) + by), month: '' };
  const idx = Number(p.year) * 12 + Number(p.month) - 1 + by;
  return { year: String(Math.floor(idx / 12)), month: String((idx % 12) + 1) };
}

export function isTodayPeriod(p: RegisterPeriod, today: string = todayIso()): boolean {
  return p.year === today.slice(0, 4) && p.month === String(Number(today.slice(5, 7)));
}

/** Years offered: those of loaded invoices, this year and the two before, the chosen one; newest first. */
export function yearOptions(rows: readonly InvoiceRow[], chosen: string, today: string = todayIso()): string[] {
  const now = Number(today.slice(0, 4));
  const years = new Set<number>([now, now - 1, now - 2]);
  for (const r of rows) if (r.year) years.add(r.year);
  if (chosen) years.add(Number(chosen));
  return [...years].sort((a, b) => b - a).map(String);
}

/** Month options; with a year, no month and every page loaded, each month shows how many invoices it holds. */
export function monthOptions(
  rows: readonly InvoiceRow[],
  period: RegisterPeriod,
  allLoaded: boolean,
): { value: string; label: string; disabled?: boolean }[] {
  const counting = period.year !== '' && period.month === '' && allLoaded;
  return MONTH_NAMES.map((name, i) => {
    const value = String(i + 1);
    if (!counting) return { value, label: name };
    const n = rows.filter((r) => r.month === i + 1).length;
    return n > 0
      ? { value, label: `${name} · ${n}` }
      : { value, label: `${name} — nicio factură`, disabled: value !== period.month };
  });
}

// ---------- The entry form ----------

export const VAT_RATES = ['21', '11', '19', '9', '5', '0'] as const;

export interface InvoiceDraft {
  providerId: string;
  categoryId: string;
  number: string;
  issueDate: string;
  dueDate: string;
  month: string;
  year: string;
  net: number | null;
  vatRate: string;
  total: number | null;
  paid: number | null;
  notes: string;
  /** Typed text that does not read as an amount, per field. */
  unreadable: { net: boolean; total: boolean; paid: boolean };
}

/** A new invoice: the register's month (the previous calendar month without one), today's date, VAT 21 %. */
export function newDraft(period: RegisterPeriod, today: string = todayIso()): InvoiceDraft {
  const prev = shiftRegisterPeriod({ year: '', month: '' }, -1, today);
  return {
    providerId: '',
    categoryId: '',
    number: '',
    issueDate: today,
    dueDate: '',
    year: period.year || today.slice(0, 4),
    month: period.month || prev.month,
    net: null,
    vatRate: '21',
    total: null,
    paid: null,
    notes: '',
    unreadable: { net: false, total: false, paid: false },
  };
}

export function draftFromInvoice(raw: RawInvoice): InvoiceDraft {
  const row = readInvoice(raw);
  return {
    providerId: row.providerId,
    categoryId: row.categoryId,
    number: row.number,
    issueDate: row.issueDate,
    dueDate: row.dueDate,
    year: row.year ? String(row.year) : '',
    month: row.month ? String(row.month) : '',
    net: null,
    vatRate: '21',
    total: row.total,
    paid: row.paid === 0 ? null : row.paid,
    notes: raw.notes ?? '',
    unreadable: { net: false, total: false, paid: false },
  };
}

/** total = round2(net × (1 + rate ÷ 100)). */
export function totalFromNet(net: number, rate: string): number {
  return round2(net * (1 + Number(rate) / 100));
}

/** net = round2(total ÷ (1 + rate ÷ 100)). */
export function netFromTotal(total: number, rate: string): number {
  return round2(total / (1 + Number(rate) / 100));
}

/** The draft after the net amount is typed (or read): the total follows. */
export function withNet(d: InvoiceDraft, net: number | null): InvoiceDraft {
  return { ...d, net, total: net === null ? d.total : totalFromNet(net, d.vatRate) };
}

export function withRate(d: InvoiceDraft, rate: string): InvoiceDraft {
  return { ...d, vatRate: rate, total: d.net === null ? d.total : totalFromNet(d.net, rate) };
}

/** Typing the total recomputes a net that is present; clearing it clears the net. */
export function withTotal(d: InvoiceDraft, total: number | null): InvoiceDraft {
  if (total === null) return { ...d, total, net: null };
  return { ...d, total, net: d.net === null ? null : netFromTotal(total, d.vatRate) };
}

export function vatText(d: InvoiceDraft): string | null {
  if (d.net === null || d.total === null) return null;
  return `TVA calculat: ${formatMoney(round2(d.total - d.net))}. Serverul păstrează doar totalul facturii.`;
}

/** Changing the issue date past the due date clears the due date. */
export function withIssueDate(d: InvoiceDraft, issueDate: string): InvoiceDraft {
  return { ...d, issueDate, dueDate: d.dueDate && issueDate && d.dueDate < issueDate ? '' : d.dueDate };
}

export type FieldErrors = Record<string, string>;

export function invoiceChecks(d: InvoiceDraft): FieldErrors {
  const e: FieldErrors = {};
  if (!d.providerId) e.provider_id = 'Furnizorul este obligatoriu.';
  if (!d.categoryId) e.expense_category_id = 'Categoria de cheltuieli este obligatorie.';
  const number = d.number.trim();
  if (!number) e.invoice_number = 'Numărul facturii este obligatoriu.';
  else if ([...number].length > 50) e.invoice_number = 'Numărul facturii nu poate depăși 50 de caractere.';
  if (!d.issueDate) e.issue_date = 'Data emiterii este obligatorie.';
  if (d.dueDate && d.issueDate && d.dueDate < d.issueDate) e.due_date = 'Data scadentă trebuie să fie cel puțin data emiterii.';
  if (!d.month) e.month = 'Luna de consum este obligatorie.';
  if (!d.year) e.year = 'Anul de consum este obligatoriu.';
  if (d.unreadable.net) e.net_amount = 'Suma fără TVA nu este un număr valid.';
  if (d.unreadable.total) e.amount_total = 'Suma totală nu este un număr valid.';
  else if (d.total === null) e.amount_total = 'Suma totală este obligatorie.';
  else if (d.total <= 0) e.amount_total = 'Suma totală trebuie să fie mai mare decât zero.';
  if (d.unreadable.paid) e.amount_paid = 'Suma plătită nu este un număr valid.';
  else if (d.paid !== null && d.paid < 0) e.amount_paid = 'Suma plătită nu poate fi negativă.';
  else if (d.paid !== null && d.total !== null && d.paid - d.total > PAID_TOLERANCE)
    e.amount_paid = 'Suma plătită nu poate depăși totalul facturii.';
  return e;
}

export interface InvoiceBody {
  provider_id: string;
  expense_category_id: string;
  invoice_number: string;
  year: number;
  month: number;
  issue_date: string;
  due_date: string | null;
  amount_total: number;
  amount_paid: number;
  notes: string | null;
  [distribution: string]: unknown;
}

/** The body of Part one of the form; the distribution options are appended by the caller. */
export function invoiceBody(d: InvoiceDraft): InvoiceBody {
  const notes = d.notes.trim();
  return {
    provider_id: d.providerId,
    expense_category_id: d.categoryId,
    invoice_number: d.number.trim(),
    year: Number(d.year),
    month: Number(d.month),
    issue_date: d.issueDate,
    due_date: d.dueDate || null,
    amount_total: d.total ?? 0,
    amount_paid: d.paid ?? 0,
    notes: notes || null,
  };
}

// ---------- Duplicates ----------

export interface Duplicate {
  invoice_number?: string | null;
  amount_total?: number | string | null;
  issue_date?: string | null;
  match?: string | null;
}

export function duplicatesTitle(n: number): string {
  return n === 1 ? 'Există deja o factură asemănătoare la acest furnizor.' : 'Există deja facturi asemănătoare la acest furnizor.';
}

export function duplicateLine(d: Duplicate): string {
  const why = d.match === 'exact' ? ' · același număr' : ' · sumă și dată identice';
  return `${d.invoice_number ?? '—'} · ${formatLei(d.amount_total)} · ${formatDate(d.issue_date)}${why}`;
}

// ---------- Counts and texts of the register ----------

export function invoicesCount(n: number): string {
  return `${n} ${pluralRo(n, 'factură', 'facturi', 'de facturi')}`;
}

export function daysText(n: number): string {
  return countWithDe(n, 'zi', 'zile');
}

/** The last segment of a stored document path, as the file's name. */
export function documentName(path: string | null | undefined): string {
  if (!path) return '';
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? '';
}

// ---------- Scanned totals ----------

/**
 * Reads a total printed on a scanned invoice. Blanks and the words "lei"/"ron" go; a comma followed by one
 * or two final digits is the decimal mark (points then group thousands); otherwise commas group thousands
 * and a point is the decimal mark. A single point followed by exactly three digits ("1.234") may be either
 * a thousands group or three decimals, so it reads as nothing rather than as a number a thousand times off.
 */
export function readScannedTotal(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  let s = value.replace(/\s+/g, '').replace(/lei|ron/gi, '');
  if (!s) return null;
  if (/,\d{1,2}$/.test(s)) {
    s = s.replace(/\./g, '').replace(',', '.');
  } else {
    if (/^-?\d+\.\d{3}$/.test(s)) return null;
    s = s.replace(/,/g, '');
  }
  if (!/^-?\d+(\.\d+)?$/.test(s)) return null;
  const n = Number(s);
  return Number.isFinite(n) ? n : null;
}
