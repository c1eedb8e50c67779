// What the resident's home shows: the four summary cards, the next due date with its hint, the rows
// of "Lunile tale" and the breakdown of one list.
import { daysUntil, formatDate, formatInteger, formatMoney, pluralRo, toNumber } from '../../core/format';
import type { Tone } from '../../core/toolkit';
import { billStatusView, type StatusView } from '../_payments-shared/payments.logic';

type Raw = Record<string, unknown>;

function isObject(v: unknown): v is Raw {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function text(v: unknown): string {
  return typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '';
}

export interface Summary {
  balance: number;
  credit: number;
  unpaidCount: number;
}

export function readSummary(answer: unknown): Summary {
  const d = isObject(answer) ? answer : {};
  const unpaid = Math.round(toNumber(d.unpaid_bills_count));
  return { balance: toNumber(d.current_balance), credit: toNumber(d.current_credit), unpaidCount: unpaid > 0 ? unpaid : 0 };
}

export interface HomeBill {
  id: string;
  period: string;
  dueDate: string | null;
  amount: number;
  status: StatusView;
}

/** The amount a bill still asks: `payable_amount`, else `amount_to_pay`. */
export function amountOf(raw: Raw): number {
  return raw.payable_amount !== undefined && raw.payable_amount !== null ? toNumber(raw.payable_amount) : toNumber(raw.amount_to_pay);
}

export function readHomeBill(raw: unknown): HomeBill {
  const r = isObject(raw) ? raw : {};
  const due = text(r.due_date);
  return {
    id: text(r.id) || 'factura',
    period: (isObject(r.period) ? text(r.period.label) : '') || '—',
    dueDate: due || null,
    amount: amountOf(r),
    status: billStatusView(r.status, r.pending_payment),
  };
}

/** The earliest due date among the bills that still ask more than half a ban. */
export function nextDueDate(bills: readonly HomeBill[]): string | null {
  let best: string | null = null;
  for (const b of bills) {
    if (!(b.amount > 0.005) || !b.dueDate) continue;
    if (best === null || b.dueDate.slice(0, 10) < best.slice(0, 10)) best = b.dueDate;
  }
  return best;
}

export interface CardView {
  value: string;
  hint: string;
  tone: Tone;
}

export function dueHint(days: number | null): { hint: string; tone: Tone } {
  if (days === null) return { hint: 'următoarea scadență', tone: 'neutral' };
  if (days < 0) {
    const n = -days;
    return { hint: `restantă de ${formatInteger(n)} ${pluralRo(n, 'zi', 'zile', 'de zile')}`, tone: 'danger' };
  }
  if (days === 0) return { hint: 'scade azi', tone: 'warn' };
  return { hint: `peste ${formatInteger(days)} ${pluralRo(days, 'zi', 'zile', 'de zile')}`, tone: days <= 3 ? 'warn' : 'ok' };
}

/** "Scadență": the date and its hint; `days` reads the local calendar date (injectable for tests). */
export function dueCard(bills: readonly HomeBill[], days: (iso: string) => number | null = daysUntil): CardView {
  const due = nextDueDate(bills);
  if (!due) return { value: '—', hint: 'nicio scadență încă', tone: 'neutral' };
  return { value: formatDate(due), ...dueHint(days(due)) };
}

export function balanceCard(s: Summary): CardView {
  return s.balance > 0
    ? { value: formatMoney(s.balance), hint: 'de plătit', tone: 'danger' }
    : { value: formatMoney(s.balance), hint: 'nu ai restanțe', tone: 'ok' };
}

export function unpaidCard(s: Summary): CardView {
  return s.unpaidCount > 0
    ? { value: formatInteger(s.unpaidCount), hint: 'de rezolvat', tone: 'warn' }
    : { value: formatInteger(s.unpaidCount), hint: 'totul e la zi', tone: 'ok' };
}

export function creditCard(s: Summary): CardView {
  return { value: formatMoney(s.credit), hint: 'se scade din lista următoare', tone: s.credit > 0 ? 'ok' : 'neutral' };
}

/** Nothing yet: no balance, no credit, no unpaid lists and no bill. */
export function isEmptyHome(s: Summary, bills: readonly unknown[]): boolean {
  return s.balance === 0 && s.credit === 0 && s.unpaidCount === 0 && bills.length === 0;
}

export interface BreakdownLine {
  name: string;
  amount: number;
}

export interface Breakdown {
  title: string;
  amount: number;
  settled: boolean;
  past: BreakdownLine[] | null;
  month: BreakdownLine[];
  paid: number | null;
}

/** The breakdown sheet of GET /bills/{id}. */
export function readBreakdown(raw: unknown): Breakdown {
  const r = isObject(raw) ? raw : {};
  const amount = amountOf(r);
  const past: BreakdownLine[] = [];
  if (toNumber(r.balance_brought_forward) > 0.005) {
    past.push({ name: 'Întreținere restantă', amount: toNumber(r.maintenance_arrears) });
    if (toNumber(r.funds_brought_forward) > 0.005) past.push({ name: 'Fonduri restante', amount: toNumber(r.funds_brought_forward) });
    if (toNumber(r.penalties_brought_forward) > 0.005) past.push({ name: 'Penalizări restante', amount: toNumber(r.penalties_brought_forward) });
  }
  const month = (Array.isArray(r.line_items) ? r.line_items : []).filter(isObject).map((l) => ({
    name: text(l.description) || text(l.category_name) || text(l.provider_name) || 'Cheltuială',
    amount: toNumber(l.amount),
  }));
  const paid = toNumber(r.total_paid);
  return {
    title: (isObject(r.period) ? text(r.period.label) : '') || 'Luna aleasă',
    amount,
    settled: amount <= 0.005,
    past: past.length > 0 ? past : null,
    month,
    paid: paid > 0.005 ? paid : null,
  };
}
