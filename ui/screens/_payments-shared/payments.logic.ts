// What the online payment dialog decides: which bills can be paid, the ticked total and the typed
// amount in whole bani, which window messages come from the card page, and how the wait ends.
// Also the presentation of a bill's status that every bills screen shares.
import { formatMoney, parseAmount, toNumber } from '../../core/format';
import type { Tone } from '../../core/toolkit';
import { billStatusInfo } from '../_bills-shared/billStatus';

export const RESULT_TYPE = 'euplatesc_payment_result';
export const CONFIRM_POLL_MS = 2500;
export const CONFIRM_LIMIT_MS = 90_000;

type Raw = Record<string, unknown>;

function isObject(v: unknown): v is Raw {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function text(v: unknown): string {
  return typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '';
}

/** Whole bani of an amount in lei (number or decimal text), rounded to the nearest ban. */
export function baniOf(value: unknown): number {
  const n = toNumber(value);
  if (!Number.isFinite(n)) return 0;
  // Through the decimal text, so 150.155 is not read as 150.15499999.
  return Math.round(Number(`${n.toFixed(6)}e2`));
}

export interface PayableBill {
  id: string;
  label: string;
  /** What is left to pay, in bani. */
  bani: number;
  pending: boolean;
  /** The period of the list that now carries this bill's rest; null when it carries its own. */
  coveredBy: string | null;
}

/** The bills of GET /bills that still ask money, in the service's order. */
export function readPayableBills(rows: readonly unknown[]): PayableBill[] {
  const out: PayableBill[] = [];
  for (const raw of rows) {
    if (!isObject(raw)) continue;
    const superseded = isObject(raw.superseded_by) && raw.superseded_by.id != null ? raw.superseded_by : null;
    const coveredBy = superseded ? text(isObject(superseded.period) ? superseded.period.label : superseded.period) || 'următoare' : null;
    const amount = coveredBy !== null
      ? toNumber(raw.amount_to_pay)
      : raw.payable_amount !== undefined && raw.payable_amount !== null ? toNumber(raw.payable_amount) : toNumber(raw.amount_to_pay);
    if (!(amount > 0.005)) continue;
    const period = isObject(raw.period) ? text(raw.period.label) : '';
    const number = isObject(raw.apartment) ? text(raw.apartment.number) : '';
    const pendingId = isObject(raw.pending_payment) ? raw.pending_payment.payment_id : undefined;
    out.push({
      id: text(raw.id),
      label: number ? `${period} · Ap. ${number}` : period,
      bani: baniOf(amount),
      pending: pendingId !== undefined && pendingId !== null && pendingId !== '',
      coveredBy,
    });
  }
  return out;
}

/** The bills ticked when the list first arrives: every one neither pending nor covered. */
export function initialTicks(bills: readonly PayableBill[]): Set<string> {
  return new Set(bills.filter((b) => !b.pending && b.coveredBy === null).map((b) => b.id));
}

/** The ticked bills' total in bani. */
export function tickedBani(bills: readonly PayableBill[], ticked: ReadonlySet<string>): number {
  return bills.reduce((sum, b) => (ticked.has(b.id) ? sum + b.bani : sum), 0);
}

/** "150,15": the amount field's text for a total in bani. */
export function amountFieldText(bani: number): string {
  return (bani / 100).toFixed(2).replace('.', ',');
}

/** The typed amount in bani (0 when unreadable), rounded to the ban. */
export function typedBani(typed: string): number {
  const n = parseAmount(typed);
  return n === null || !Number.isFinite(n) ? 0 : Math.max(0, baniOf(n));
}

export interface Refusal {
  title: string;
  message?: string;
}

/** Why "Plătește" cannot go on, or null. */
export function payRefusal(tickedCount: number, amountBani: number, totalBani: number): Refusal | null {
  if (tickedCount === 0) return { title: 'Selectează cel puțin o factură.' };
  if (amountBani <= 0) return { title: 'Suma trebuie să fie mai mare decât 0.' };
  if (amountBani > totalBani) {
    return { title: 'Verifică suma', message: `Suma depășește restul de plată al facturilor bifate (${formatMoney(totalBani / 100)}).` };
  }
  return null;
}

export interface InitiateAnswer {
  paymentId: string | null;
  pageUrl: string | null;
}

/** The start's answer, at the top level or inside `data`. */
export function readInitiate(answer: unknown): InitiateAnswer {
  const top = isObject(answer) ? answer : {};
  const inner = isObject(top.data) ? top.data : {};
  const pick = (key: string) => text(top[key]) || text(inner[key]) || null;
  return { paymentId: pick('payment_id'), pageUrl: pick('form_page_url') };
}

export interface PageResult {
  success: boolean;
  paymentId: string | null;
}

/**
 * The card page's result when `event` is one: sent by the embedded payment frame, with the right
 * type, as an object or as JSON text. Anything else is null and is ignored.
 */
export function readPageResult(event: { data: unknown; source: unknown }, frame: unknown): PageResult | null {
  if (frame == null || event.source !== frame) return null;
  let data = event.data;
  if (typeof data === 'string') {
    try {
      data = JSON.parse(data);
    } catch {
      return null;
    }
  }
  if (!isObject(data) || data.type !== RESULT_TYPE) return null;
  const id = text(data.paymentId);
  return { success: data.success === true, paymentId: id || null };
}

export type Outcome = 'success' | 'processing' | 'failure';

/** What one status answer means for the wait: an end, or null to ask again. */
export function outcomeOfStatus(status: unknown): Outcome | null {
  const s = text(status).toLowerCase();
  if (s === 'completed' || s === 'applied') return 'success';
  if (s === 'failed' || s === 'cancelled' || s === 'canceled' || s === 'refunded') return 'failure';
  return null;
}

/** The outcome when the wait ran out without an answer that ends it. */
export function timeoutOutcome(pageSaidSuccess: boolean): Outcome {
  return pageSaidSuccess ? 'processing' : 'failure';
}

export const OUTCOME_TEXT: Record<Outcome, { title: string; message: string; tone: Tone }> = {
  success: { title: 'Plata a reușit', message: 'Plata a fost înregistrată. Facturile se actualizează în câteva secunde.', tone: 'ok' },
  processing: {
    title: 'Plata este în procesare',
    message: 'Banca nu a confirmat încă plata. Poate dura câteva minute: facturile rămân marcate „Plată în procesare” și se actualizează singure. Nu plăti a doua oară.',
    tone: 'info',
  },
  failure: { title: 'Plata a eșuat', message: 'Plata nu a fost finalizată. Poți încerca din nou.', tone: 'danger' },
};

export interface StatusView {
  label: string;
  tone: Tone;
  processing: boolean;
}

/** How a bill's status is shown: a pending card payment wins over the stored status. */
export function billStatusView(status: unknown, pendingPayment: unknown): StatusView {
  const pendingId = isObject(pendingPayment) ? pendingPayment.payment_id : undefined;
  if (pendingId !== undefined && pendingId !== null && pendingId !== '') {
    return { label: 'Plată în procesare', tone: 'info', processing: true };
  }
  const code = text(status) || 'generated';
  const info = billStatusInfo(code);
  const tone: Tone = code === 'sent' || code === 'processing' ? 'info' : info.tone === 'brand' ? 'info' : info.tone;
  return { label: info.label, tone: code === 'open' ? 'neutral' : tone, processing: false };
}
