// The penalties screen's decisions: the association's settings as stored and as
// typed (with their checks), the rows of the list with their states, what a
// waiver may send, and the texts of the simulation and its results.
import { formatMoney, toNumber } from '../../core/format/numbers';
import { parseAmount } from '../../core/format/parse';
import { countWithDe, pluralRo } from '../../core/format/text';
import type { Tone } from '../../core/toolkit/tones';
import { fromBani, toBani } from '../_bills-shared/money';

const text = (v: unknown): string => (v === null || v === undefined ? '' : String(v));
const first = (o: Record<string, unknown>, ...keys: string[]): unknown => {
  for (const k of keys) if (o[k] !== undefined && o[k] !== null && o[k] !== '') return o[k];
  return undefined;
};

// ---- Settings ----

export interface PenaltySettings {
  enabled: boolean;
  rate: number;
  graceDays: number;
  cap: number;
}

export const DEFAULT_SETTINGS: PenaltySettings = { enabled: true, rate: 0.2, graceDays: 30, cap: 100 };

export function readSettings(raw: unknown): PenaltySettings {
  const o = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const rate = first(o, 'rate_per_day', 'daily_rate');
  const grace = first(o, 'start_day_after_due', 'start_after_days');
  const cap = first(o, 'max_percent', 'max_percentage');
  return {
    enabled: o.enabled !== false,
    rate: rate === undefined ? DEFAULT_SETTINGS.rate : toNumber(rate),
    graceDays: Math.round(grace === undefined ? DEFAULT_SETTINGS.graceDays : toNumber(grace)),
    cap: cap === undefined ? DEFAULT_SETTINGS.cap : toNumber(cap),
  };
}

export interface SettingsForm {
  enabled: boolean;
  rate: string;
  grace: string;
  cap: string;
}

const comma = (n: number) => String(n).replace('.', ',');

export function formOf(s: PenaltySettings): SettingsForm {
  return { enabled: s.enabled, rate: comma(s.rate), grace: String(s.graceDays), cap: comma(s.cap) };
}

export interface SettingsErrors {
  rate?: string;
  grace?: string;
  cap?: string;
}

export const RATE_ERROR = 'Cota zilnică trebuie să fie între 0 și 0,2%.';
export const GRACE_ERROR = 'Zilele de grație trebuie să fie un număr întreg pozitiv.';
export const CAP_ERROR = 'Plafonul trebuie să fie între 0 și 100%.';

/**
 * The typed settings, checked. A value that cannot be read as a number is
 * refused under its field rather than saved as 0.
 */
export function checkSettings(form: SettingsForm): { errors: SettingsErrors; values: PenaltySettings | null } {
  const rate = parseAmount(form.rate);
  const grace = parseAmount(form.grace);
  const cap = parseAmount(form.cap);
  const errors: SettingsErrors = {};
  if (rate === null || rate < 0 || rate > 0.2) errors.rate = RATE_ERROR;
  if (grace === null || grace < 0 || !Number.isInteger(grace)) errors.grace = GRACE_ERROR;
  if (cap === null || cap < 0 || cap > 100) errors.cap = CAP_ERROR;
  if (Object.keys(errors).length > 0) return { errors, values: null };
  return { errors, values: { enabled: form.enabled, rate: rate!, graceDays: grace!, cap: cap! } };
}

/** The body of the association update: each setting under both of its names. */
export function settingsBody(s: PenaltySettings): Record<string, unknown> {
  return {
    settings: {
      penalties: {
        enabled: s.enabled,
        rate_per_day: s.rate,
        daily_rate: s.rate,
        start_day_after_due: s.graceDays,
        start_after_days: s.graceDays,
        max_percent: s.cap,
        max_percentage: s.cap,
      },
    },
  };
}

// ---- Rows ----

export type PenaltyState = 'calculated' | 'applied' | 'paid' | 'cancelled' | 'exempted' | 'unknown';

export function stateOf(status: unknown): PenaltyState {
  const s = text(status).toLowerCase();
  if (s === 'calculated') return 'calculated';
  if (s === 'active' || s === 'applied') return 'applied';
  if (s === 'paid') return 'paid';
  if (s === 'cancelled' || s === 'canceled' || s === 'void') return 'cancelled';
  if (s === 'waived' || s === 'exempted') return 'exempted';
  return 'unknown';
}

export const STATE_VIEW: Readonly<Record<PenaltyState, { label: string; tone: Tone }>> = {
  calculated: { label: 'Calculată', tone: 'info' },
  applied: { label: 'Aplicată', tone: 'ok' },
  paid: { label: 'Aplicată', tone: 'ok' },
  cancelled: { label: 'Anulată', tone: 'danger' },
  exempted: { label: 'Scutită', tone: 'neutral' },
  unknown: { label: 'Neclasificată', tone: 'warn' },
};

export interface PenaltyRow {
  id: string;
  apartment: string;
  apartmentId: string;
  period: string;
  due: number;
  days: number;
  rate: number;
  calculated: number;
  applied: number;
  calculatedAt: string;
  state: PenaltyState;
}

export function readPenalty(raw: Record<string, unknown>): PenaltyRow | null {
  const id = text(raw.id);
  if (!id) return null;
  const state = stateOf(raw.status);
  const amount = toNumber(raw.amount);
  return {
    id,
    apartment: text(first(raw, 'apartment_number', 'apartment')) || '—',
    apartmentId: text(raw.apartment_id),
    period: text(first(raw, 'bill_period', 'period')) || '—',
    due: toNumber(raw.overdue_amount),
    days: Math.round(toNumber(raw.days_overdue)),
    rate: toNumber(first(raw, 'penalty_rate_percent', 'penalty_rate')),
    calculated: amount,
    applied: state === 'applied' || state === 'paid' ? amount : 0,
    calculatedAt: text(first(raw, 'calculated_at', 'created_at')),
    state,
  };
}

export function canWaive(row: PenaltyRow): boolean {
  return row.state !== 'exempted' && row.state !== 'paid';
}

/** The rows a waiver sends: the selected ones that are neither waived nor paid. */
export function waivableIds(rows: readonly PenaltyRow[], selected: ReadonlySet<string>): string[] {
  return rows.filter((r) => selected.has(r.id) && canWaive(r)).map((r) => r.id);
}

export function daysText(n: number): string {
  return countWithDe(n, 'zi', 'zile');
}

export interface Summary {
  totalCount: number;
  totalAmount: number;
  overdueTotal: number;
  activeCount: number;
  activeAmount: number;
  waivedCount: number;
  waivedAmount: number;
}

export function readSummary(raw: unknown): Summary {
  const o = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    totalCount: toNumber(o.total_count),
    totalAmount: toNumber(o.total_amount),
    overdueTotal: toNumber(o.overdue_total),
    activeCount: toNumber(o.active_count),
    activeAmount: toNumber(o.active_amount),
    waivedCount: toNumber(o.waived_count),
    waivedAmount: toNumber(o.waived_amount),
  };
}

export function penaltiesNoun(n: number): string {
  return pluralRo(n, 'penalizare', 'penalizări', 'de penalizări');
}

// ---- Waiver ----

export const REASON_ERROR = 'Motivul este obligatoriu (cel puțin 5 caractere).';

export function reasonValid(reason: string): boolean {
  return reason.trim().length >= 5;
}

export function waiverSubject(rows: readonly PenaltyRow[]): string {
  const total = fromBani(rows.reduce((s, r) => s + toBani(r.calculated), 0));
  const head = rows.length === 1 ? `Ap. ${rows[0].apartment} · ${rows[0].period}` : `${rows.length} ${penaltiesNoun(rows.length)} selectate`;
  return `${head} · ${formatMoney(total)} lei`;
}

export function skippedText(skipped: unknown): string | null {
  const n = Array.isArray(skipped) ? skipped.length : toNumber(skipped);
  if (!n) return null;
  return `${n} ${pluralRo(n, 'sărită', 'sărite', 'de sărite')} (lună închisă sau deja scutite)`;
}

// ---- Simulation ----

export interface SimRow {
  apartment: string;
  billsChanged: number;
  penaltiesBefore: number;
  penaltiesAfter: number;
  debtBefore: number;
  debtAfter: number;
  debtDelta: number;
}

export interface SimTotals {
  apartments: number;
  bills: number;
  penaltiesBefore: number;
  penaltiesAfter: number;
  debtBefore: number;
  debtAfter: number;
  debtDelta: number;
  unexplained: number;
  anomaly: boolean;
  anomalyApartments: number;
}

export interface Simulation {
  token: string;
  rows: SimRow[];
  totals: SimTotals;
  page: number;
  lastPage: number;
  total: number;
}

export function readSimulation(raw: unknown): Simulation {
  const o = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const t = (o.totals && typeof o.totals === 'object' ? o.totals : {}) as Record<string, unknown>;
  const meta = (o.meta && typeof o.meta === 'object' ? o.meta : o) as Record<string, unknown>;
  const rows = Array.isArray(o.data)
    ? o.data.filter((r) => r && typeof r === 'object').map((r) => {
      const x = r as Record<string, unknown>;
      return {
        apartment: text(x.apartment_number) || '—',
        billsChanged: toNumber(x.bills_changed),
        penaltiesBefore: toNumber(x.penalties_before),
        penaltiesAfter: toNumber(x.penalties_after),
        debtBefore: toNumber(x.debt_before),
        debtAfter: toNumber(x.debt_after),
        debtDelta: toNumber(x.debt_delta),
      };
    })
    : [];
  return {
    token: text(o.preview_token),
    rows,
    totals: {
      apartments: toNumber(t.apartments),
      bills: toNumber(t.bills),
      penaltiesBefore: toNumber(t.penalties_before),
      penaltiesAfter: toNumber(t.penalties_after),
      debtBefore: toNumber(t.debt_before),
      debtAfter: toNumber(t.debt_after),
      debtDelta: toNumber(t.debt_delta),
      unexplained: toNumber(t.unexplained),
      anomaly: t.anomaly === true,
      anomalyApartments: toNumber(t.anomaly_apartments),
    },
    page: toNumber(meta.current_page) || 1,
    lastPage: toNumber(meta.last_page) || 1,
    total: toNumber(meta.total) || rows.length,
  };
}

export function signed(n: number): string {
  return `${n >= 0 ? '+' : ''}${formatMoney(n)}`;
}

export function billsChangedText(n: number): string {
  return `${n} ${pluralRo(n, 'factură modificată', 'facturi modificate', 'de facturi modificate')}`;
}

export function anomalyText(t: SimTotals): string {
  const penaltiesDelta = fromBani(toBani(t.penaltiesAfter) - toBani(t.penaltiesBefore));
  return `Atenție: datoria totală variază cu ${formatMoney(t.debtDelta)} lei, dar penalizările variază doar cu ${formatMoney(penaltiesDelta)} lei. `
    + `Diferența de ${formatMoney(t.unexplained)} lei (${countWithDe(t.anomalyApartments, 'apartament', 'apartamente')}) nu vine din penalizări: `
    + 'calcularea rescrie și alte sume din lanțul de liste.';
}

/** "Confirmă și aplică" needs a preview, no page loading and, with an anomaly, the box ticked. */
export function canApply(sim: Simulation | null, pageLoading: boolean, confirmed: boolean, applying: boolean): boolean {
  if (!sim || !sim.token || pageLoading || applying) return false;
  return !sim.totals.anomaly || confirmed;
}

export function appliedText(answer: { bills_processed?: unknown; debt_delta?: unknown } | null): string {
  const n = toNumber(answer?.bills_processed);
  let out = `${n} ${pluralRo(n, 'factură procesată', 'facturi procesate', 'de facturi procesate')}`;
  if (answer && answer.debt_delta !== undefined && answer.debt_delta !== null) out += ` · datoria s-a modificat cu ${formatMoney(answer.debt_delta)} lei`;
  return out;
}
