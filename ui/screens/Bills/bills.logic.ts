// The bills register's decisions: how a bill is read with its fallbacks, the
// row the grid shows, the figures over the rows, the paging rule, the texts
// that depend on counts and the side panel's explanation of the total.
import { daysUntil, formatDate, formatPeriod, formatPeriodShort, MONTH_NAMES } from '../../core/format/dates';
import { formatLei, formatMoney, formatQuantity, round2, toNumber } from '../../core/format/numbers';
import { compareApartmentNumbers, countWithDe, foldText, pluralRo } from '../../core/format/text';
import { billStatusInfo, BILL_STATUS_FILTER } from '../_bills-shared/billStatus';
import { fromBani, toBani } from '../_bills-shared/money';

export const PAGE_SIZE = 400;

export interface RawBill {
  id?: unknown;
  period?: { year?: unknown; month?: unknown; label?: unknown } | null;
  period_year?: unknown;
  period_month?: unknown;
  apartment?: {
    id?: unknown;
    number?: unknown;
    building?: unknown;
    staircase?: unknown;
    type?: unknown;
  } | null;
  issue_date?: unknown;
  due_date?: unknown;
  total_amount?: unknown;
  repair_fund?: unknown;
  rolling_fund?: unknown;
  balance_brought_forward?: unknown;
  penalties?: unknown;
  total_due?: unknown;
  total_paid?: unknown;
  amount_to_pay?: unknown;
  payable_amount?: unknown;
  superseded_by?: { id?: unknown; period?: unknown } | null;
  credit_balance?: unknown;
  status?: unknown;
  pending_payment?: { payment_id?: unknown; amount?: unknown; started_at?: unknown } | null;
  pdf_url?: unknown;
  line_items?: unknown;
  bill_line_items?: unknown;
}

export interface BillLine {
  id: string;
  description: string;
  amount: number;
  categoryName: string;
  unit: string;
  quantity: number | null;
  unitPrice: number | null;
  sortOrder: number;
  method: string;
  totalInvoiceAmount: number;
  invoiceNumber: string;
  providerName: string;
  documentUrl: string;
}

export interface Bill {
  id: string;
  year: number;
  month: number;
  periodLabel: string;
  apartmentId: string;
  number: string;
  building: string;
  staircase: string;
  issueDate: string;
  dueDate: string;
  totalAmount: number;
  repairFund: number;
  rollingFund: number;
  brought: number;
  penalties: number;
  totalDue: number;
  totalPaid: number;
  amountToPay: number;
  payable: number;
  supersededBy: { id: string; periodLabel: string; periodShort: string } | null;
  credit: number;
  status: string;
  pending: { paymentId: string; amount: number; startedAt: string } | null;
  /** Null when the answer carried no expense rows (a list page); the full bill brings them. */
  lines: BillLine[] | null;
}

function text(value: unknown): string {
  if (value == null) return '';
  if (typeof value === 'object') {
    const name = (value as { name?: unknown }).name;
    return name == null ? '' : String(name);
  }
  return String(value);
}

function optionalNumber(value: unknown): number | null {
  if (value == null || value === '') return null;
  const n = typeof value === 'number' ? value : Number(String(value));
  return Number.isFinite(n) ? n : null;
}

function periodShortOf(period: unknown, fallback: string): string {
  const p = period && typeof period === 'object' ? (period as { year?: unknown; month?: unknown }) : null;
  const year = toNumber(p?.year);
  const month = toNumber(p?.month);
  return year && month >= 1 && month <= 12 ? formatPeriodShort(year, month) : fallback;
}

function periodLabelOf(period: unknown, fallbackYear: number, fallbackMonth: number): string {
  const p = period && typeof period === 'object' ? (period as { year?: unknown; month?: unknown; label?: unknown }) : null;
  if (p && typeof p.label === 'string' && p.label.trim() !== '') return p.label;
  const year = toNumber(p?.year ?? fallbackYear);
  const month = toNumber(p?.month ?? fallbackMonth);
  if (!(month >= 1 && month <= 12) || !year) return typeof period === 'string' ? period : '—';
  return formatPeriod(year, month);
}

export function readLine(raw: Record<string, unknown>): BillLine {
  const category = raw.category as { name?: unknown } | null | undefined;
  return {
    id: text(raw.id),
    description: text(raw.description).trim() || '—',
    amount: toNumber(raw.amount),
    categoryName: text(category?.name ?? raw.category_name),
    unit: text(raw.unit),
    quantity: optionalNumber(raw.quantity),
    unitPrice: optionalNumber(raw.unit_price),
    sortOrder: toNumber(raw.sort_order),
    method: text(raw.distribution_method),
    totalInvoiceAmount: toNumber(raw.total_invoice_amount),
    invoiceNumber: text(raw.invoice_number),
    providerName: text(raw.provider_name),
    documentUrl: text(raw.document_url),
  };
}

/** What is left to pay when the service did not say: never below zero. */
export function amountToPayOf(raw: RawBill): number {
  const given = optionalNumber(raw.amount_to_pay);
  if (given != null) return given;
  return Math.max(0, round2(toNumber(raw.total_due) - toNumber(raw.total_paid)));
}

export function readBill(raw: RawBill): Bill {
  const year = toNumber(raw.period?.year ?? raw.period_year);
  const month = toNumber(raw.period?.month ?? raw.period_month);
  const apartment = raw.apartment ?? null;
  const amountToPay = amountToPayOf(raw);
  const payable = optionalNumber(raw.payable_amount) ?? amountToPay;
  const sup = raw.superseded_by;
  const pending = raw.pending_payment;
  const lineSource = Array.isArray(raw.line_items) ? raw.line_items : Array.isArray(raw.bill_line_items) ? raw.bill_line_items : null;
  return {
    id: text(raw.id),
    year,
    month,
    periodLabel: periodLabelOf(raw.period, year, month),
    apartmentId: text(apartment?.id),
    number: text(apartment?.number).trim() || '—',
    building: text(apartment?.building),
    staircase: text(apartment?.staircase),
    issueDate: text(raw.issue_date),
    dueDate: text(raw.due_date),
    totalAmount: toNumber(raw.total_amount),
    repairFund: toNumber(raw.repair_fund),
    rollingFund: toNumber(raw.rolling_fund),
    brought: toNumber(raw.balance_brought_forward),
    penalties: toNumber(raw.penalties),
    totalDue: toNumber(raw.total_due),
    totalPaid: toNumber(raw.total_paid),
    amountToPay,
    payable,
    supersededBy: sup && sup.id != null && sup.id !== ''
      ? { id: text(sup.id), periodLabel: periodLabelOf(sup.period, 0, 0), periodShort: periodShortOf(sup.period, periodLabelOf(sup.period, 0, 0)) }
      : null,
    credit: toNumber(raw.credit_balance),
    status: text(raw.status) || 'generated',
    pending: pending && pending.payment_id != null && pending.payment_id !== ''
      ? { paymentId: text(pending.payment_id), amount: toNumber(pending.amount), startedAt: text(pending.started_at) }
      : null,
    lines: lineSource ? lineSource.filter((l): l is Record<string, unknown> => !!l && typeof l === 'object').map(readLine) : null,
  };
}

export interface BillRow {
  id: string;
  bill: Bill;
  periodShort: string;
  periodKey: number;
  number: string;
  apartmentKey: string;
  issue: string;
  issueKey: string;
  due: string;
  dueKey: string;
  overdue: boolean;
  amount: number;
  funds: number;
  brought: number;
  penalties: number;
  totalDue: number;
  paid: number;
  rest: number;
  restText: string;
  status: string;
  statusLabel: string;
  collectable: boolean;
  search: string;
}

/** Days past the due date, or 0 when it is not past (or unknown). */
export function daysPastDue(dueDate: string): number {
  const d = daysUntil(dueDate);
  return d != null && d < 0 ? -d : 0;
}

export function deriveRow(bill: Bill): BillRow {
  const status = bill.pending ? 'processing' : bill.status;
  const info = billStatusInfo(status);
  const restText = bill.supersededBy
    ? `inclusă în lista ${bill.supersededBy.periodShort}`
    : bill.payable === 0 ? '—' : formatMoney(bill.payable);
  const periodShort = bill.month >= 1 && bill.month <= 12 && bill.year ? formatPeriodShort(bill.year, bill.month) : bill.periodLabel;
  const row: BillRow = {
    id: bill.id,
    bill,
    periodShort,
    periodKey: bill.year * 12 + bill.month,
    number: bill.number,
    apartmentKey: `${bill.building}|${bill.staircase}|${bill.number}`,
    issue: formatDate(bill.issueDate || null),
    issueKey: bill.issueDate,
    due: formatDate(bill.dueDate || null),
    dueKey: bill.dueDate,
    overdue: bill.payable > 0.005 && daysPastDue(bill.dueDate) > 0,
    amount: bill.totalAmount,
    funds: fromBani(toBani(bill.repairFund) + toBani(bill.rollingFund)),
    brought: bill.brought,
    penalties: bill.penalties,
    totalDue: bill.totalDue,
    paid: bill.totalPaid,
    rest: bill.payable,
    restText,
    status,
    statusLabel: info.label,
    collectable: info.collectable,
    search: '',
  };
  row.search = foldText([bill.number, periodShort, bill.periodLabel, info.label, bill.building, bill.staircase, formatMoney(bill.totalDue), restText].join(' '));
  return row;
}

/** Rows whose search text holds every word typed. */
export function searchRows(rows: readonly BillRow[], query: string): BillRow[] {
  const words = foldText(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return rows.slice();
  return rows.filter((r) => words.every((w) => r.search.includes(w)));
}

/** Newest period first, ties by apartment number. */
export function compareRows(a: BillRow, b: BillRow): number {
  return b.periodKey - a.periodKey || compareApartmentNumbers(a.number, b.number);
}

export interface Figures {
  billed: number;
  collected: number;
  outstanding: number;
  apartments: number;
  debtors: number;
  ratio: number;
  percent: number;
}

export function figures(rows: readonly BillRow[]): Figures {
  let billed = 0;
  let collected = 0;
  let outstanding = 0;
  const apartments = new Set<string>();
  const debtors = new Set<string>();
  for (const r of rows) {
    billed += toBani(r.amount) + toBani(r.funds);
    collected += toBani(r.paid);
    apartments.add(r.apartmentKey);
    if (r.collectable && r.rest > 0.005) {
      outstanding += toBani(r.rest);
      debtors.add(r.apartmentKey);
    }
  }
  const ratio = billed > 0 ? Math.min(1, collected / billed) : 0;
  return {
    billed: fromBani(billed),
    collected: fromBani(collected),
    outstanding: fromBani(outstanding),
    apartments: apartments.size,
    debtors: debtors.size,
    ratio,
    percent: Math.round(ratio * 100),
  };
}

/** More pages exist when the answer names a later last page, else when the page came full. */
export function hasMore(page: number, lastPage: number | null, received: number, pageSize = PAGE_SIZE): boolean {
  if (lastPage != null && Number.isFinite(lastPage) && lastPage >= 1) return page < lastPage;
  return received >= pageSize;
}

export function countText(shown: number, loaded: number, total: number, searching: boolean, allLoaded: boolean): string {
  if (searching) return `${shown} din ${loaded} ${pluralRo(loaded, 'listă încărcată', 'liste încărcate', 'de liste încărcate')}`;
  if (allLoaded) return countWithDe(shown, 'listă', 'liste');
  return `${shown} din ${countWithDe(total, 'listă', 'liste')}`;
}

export function figuresScope(searching: boolean, allLoaded: boolean, loaded: number, total: number): string {
  return !searching && allLoaded ? 'din toate listele care trec filtrele' : `din listele încărcate (${loaded} din ${total})`;
}

export function minutesAgoText(minutes: number): string {
  return minutes < 1 ? 'actualizat chiar acum' : `actualizat acum ${minutes} min`;
}

export interface Filters {
  year: string;
  month: string;
  apartmentId: string;
  status: string;
}

export const EMPTY_FILTERS: Filters = { year: '', month: '', apartmentId: '', status: '' };

export function filtersSet(f: Filters): boolean {
  return f.year !== '' || f.month !== '' || f.apartmentId !== '' || f.status !== '';
}

/** "Toți anii" follows; then this year and the 19 before it, with the years of loaded bills, newest first. */
export function yearOptions(currentYear: number, bills: readonly { year: number }[]): number[] {
  const years = new Set<number>();
  for (let y = currentYear; y > currentYear - 20; y -= 1) years.add(y);
  for (const b of bills) if (b.year > 0) years.add(b.year);
  return [...years].sort((a, b) => b - a);
}

export const MONTH_OPTIONS = MONTH_NAMES.map((name, i) => ({ value: String(i + 1), label: name }));

export const STATUS_OPTIONS = BILL_STATUS_FILTER.map((code) => ({ value: code, label: billStatusInfo(code).label }));

export interface ApartmentChoice {
  id: string;
  number: string;
  staircase: string;
}

export function apartmentChoices(list: readonly ApartmentChoice[]): { value: string; label: string }[] {
  return list
    .filter((a) => a.id !== '')
    .slice()
    .sort((a, b) => compareApartmentNumbers(a.number, b.number) || a.staircase.localeCompare(b.staircase, 'ro'))
    .map((a) => ({ value: a.id, label: a.staircase ? `Ap. ${a.number} · sc. ${a.staircase}` : `Ap. ${a.number}` }));
}

// The side panel.

export interface TotalExplanation {
  difference: number;
  /** The carried balance was left out of the total (it is paid on the lists of its own months). */
  informative: boolean;
  /** The staff's warning, when the stored total does not match its parts. */
  mismatch: string | null;
  note: string | null;
}

export function explainTotal(bill: Bill, staff: boolean): TotalExplanation {
  const parts = toBani(bill.totalAmount) + toBani(bill.repairFund) + toBani(bill.rollingFund) + toBani(bill.brought) + toBani(bill.penalties);
  const difference = toBani(bill.totalDue) - parts;
  const broughtBani = toBani(bill.brought);
  const informative = broughtBani > 1 && Math.abs(difference + broughtBani) <= 1;
  if (informative) {
    return {
      difference: fromBani(difference),
      informative,
      mismatch: null,
      note: `Restanță reportată din luni anterioare: ${formatLei(bill.brought)}. Se plătește pe listele acelor luni și nu este inclusă în totalul acestei liste.`,
    };
  }
  const mismatch = staff && Math.abs(difference) > 1
    ? `Atenție: totalul din baza de date diferă cu ${formatLei(fromBani(difference))} de suma rândurilor de mai sus.`
    : null;
  return { difference: fromBani(difference), informative, mismatch, note: null };
}

export function supersededText(bill: Bill): string | null {
  if (!bill.supersededBy) return null;
  return `Restul acestei liste (${formatLei(bill.amountToPay)}) este deja inclus în lista ${bill.supersededBy.periodLabel}; se plătește acolo, nu de două ori.`;
}

export function creditText(bill: Bill): string | null {
  return bill.credit > 0 ? `Apartamentul are un avans disponibil de ${formatLei(bill.credit)}.` : null;
}

export function overdueText(bill: Bill): string | null {
  const days = daysPastDue(bill.dueDate);
  if (days <= 0 || bill.payable <= 0.005) return null;
  return `Depășire de ${countWithDe(days, 'zi', 'zile')} față de scadență.`;
}

const ROW_METHOD_LABELS: Readonly<Record<string, string>> = {
  per_apartment: 'pe apartament',
  per_person: 'pe persoană',
  per_quota: 'pe cotă-parte',
  per_shares: 'pe suprafață (mp)',
  per_consumption: 'pe consum (contor)',
  per_meter_count: 'pe număr de contoare',
  per_parameter: 'proporțional cu un parametru',
  manual: 'sume manuale',
  passthrough: 'repartizat integral',
  per_consumption_difference: 'diferență, pe consum',
  per_consumption_distributor_difference: 'diferență distribuitor',
  per_person_difference: 'diferență pe persoană',
};

export function rowMethodLabel(code: string): string {
  if (!code) return '';
  return Object.prototype.hasOwnProperty.call(ROW_METHOD_LABELS, code) ? ROW_METHOD_LABELS[code] : code;
}

export interface LineView {
  line: BillLine;
  chip: string | null;
  detail: string;
  ofInvoice: string | null;
}

export function lineViews(lines: readonly BillLine[]): LineView[] {
  return lines
    .slice()
    .sort((a, b) => a.sortOrder - b.sortOrder)
    .map((line) => {
      const chip = line.categoryName.trim() !== '' && line.categoryName.trim().toLowerCase() !== line.description.trim().toLowerCase()
        ? line.categoryName
        : null;
      const detail = line.quantity != null && line.unitPrice != null
        ? `${formatQuantity(line.quantity)}${line.unit ? ` ${line.unit}` : ''} × ${formatMoney(line.unitPrice)} lei`
        : rowMethodLabel(line.method);
      const ofInvoice = line.totalInvoiceAmount - line.amount > 0.005 ? `din factura de ${formatMoney(line.totalInvoiceAmount)} lei` : null;
      return { line, chip, detail, ofInvoice };
    });
}

export function rowsCountText(n: number): string {
  return countWithDe(n, 'rând', 'rânduri');
}

/** "Restanță reportată" hint in the breakdown. */
export function broughtHint(bill: Bill, informative: boolean): string | null {
  if (bill.brought <= 0) return null;
  return informative ? 'din luni anterioare · informativ, nu e inclusă în total' : 'rest neachitat din luna precedentă';
}

/** The file name of a bill's PDF handed to the system viewer. */
export function pdfFileName(bill: Bill): string {
  const number = bill.number.replace(/[^0-9A-Za-z-]+/g, '_') || 'ap';
  const mm = String(bill.month).padStart(2, '0');
  return `lista-plata-ap${number}-${bill.year}-${mm}.pdf`;
}
