// The home screen's pure decisions: reading the summaries and analyses defensively, the figures' tones
// and changes, the financial-health score, the month-closing checklist and the wording of counts.
import { countWithDe, formatInteger, formatMoney, monthShortName, pluralRo, toNumber } from '../../core/format';
import { safePathOr } from '../../core/notifications/notifications.logic';
import type { Tone } from '../../core/toolkit';

type Raw = Record<string, unknown>;

function obj(v: unknown): Raw {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {};
}
function list(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}
function text(v: unknown, fallback = ''): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return fallback;
}
/** A number, or null when missing, empty or not finite. */
export function optionalNumber(v: unknown): number | null {
  if (v === null || v === undefined || v === '') return null;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : null;
}
function count(v: unknown): number {
  return Math.max(0, Math.round(toNumber(v)));
}
/** The `data` member when the answer wraps its record in one. */
export function unwrap(answer: unknown): Raw {
  const o = obj(answer);
  return 'data' in o && o.data && typeof o.data === 'object' && !Array.isArray(o.data) ? obj(o.data) : o;
}

// ---------------------------------------------------------------- wording

/** "1 apartament", "19 apartamente", "20 de apartamente" (the shared rule, also for 0 and 100). */
export function apartmentCount(n: number): string {
  return countWithDe(n, 'apartament', 'apartamente');
}
export function listCount(n: number): string {
  return countWithDe(n, 'listă', 'liste');
}
export function dayCount(n: number): string {
  return countWithDe(n, 'zi', 'zile');
}
export function unpaidListsText(n: number): string {
  return `${n} ${pluralRo(n, 'listă neplătită', 'liste neplătite', 'de liste neplătite')}`;
}

// ---------------------------------------------------------------- routes

/** A service route used only when it is a safe in-app path; anything else opens the dashboard. */
export function safeRoute(value: unknown): string {
  return safePathOr(value, '/dashboard');
}

/** The query text of an action's parameters: text and number values only, empty ones skipped. */
export function routeParamsQuery(params: unknown): string {
  const out = new URLSearchParams();
  for (const [key, value] of Object.entries(obj(params))) {
    if (typeof value === 'number' && Number.isFinite(value)) out.append(key, String(value));
    else if (typeof value === 'string' && value.trim() !== '') out.append(key, value);
  }
  const q = out.toString();
  return q ? `?${q}` : '';
}

// ---------------------------------------------------------------- the administrator summary

export type Severity = 'danger' | 'warning' | 'info';

export interface DashboardAction {
  key: string;
  severity: Severity;
  tone: Tone;
  title: string;
  detail: string;
  count: number;
  route: string;
  query: string;
}

export interface Kpis {
  billedThisMonth: number;
  collectedThisMonth: number;
  collectedLastMonth: number;
  collectionRateLastMonth: number | null;
  outstandingTotal: number;
  debtorApartments: number;
  cashBalance: number | null;
  bankBalance: number | null;
  supplierDebt: number;
  funds: FundEntry[];
  apartments: number;
}

export interface AdminSummary {
  periodLabel: string | null;
  kpis: Kpis;
  actions: DashboardAction[];
}

export function readAction(raw: unknown): DashboardAction {
  const a = obj(raw);
  const severity: Severity = a.severity === 'danger' ? 'danger' : a.severity === 'warning' ? 'warning' : 'info';
  return {
    key: text(a.key) || 'actiune',
    severity,
    tone: severity === 'danger' ? 'danger' : severity === 'warning' ? 'warn' : 'info',
    title: text(a.title) || 'Acțiune necesară',
    detail: text(a.detail),
    count: count(a.count),
    route: safeRoute(text(a.route) || '/dashboard'),
    query: routeParamsQuery(a.route_params),
  };
}

export function readAdminSummary(answer: unknown): AdminSummary {
  const d = unwrap(answer);
  const k = obj(d.kpis);
  const label = text(obj(d.period).label);
  return {
    periodLabel: label || null,
    actions: list(d.actions).map(readAction),
    kpis: {
      billedThisMonth: toNumber(k.billed_this_month),
      collectedThisMonth: toNumber(k.collected_this_month),
      collectedLastMonth: toNumber(k.collected_last_month),
      collectionRateLastMonth: optionalNumber(k.collection_rate_last_month),
      outstandingTotal: toNumber(k.outstanding_total),
      debtorApartments: count(k.debtor_apartments),
      cashBalance: optionalNumber(k.cash_balance),
      bankBalance: optionalNumber(k.bank_balance),
      supplierDebt: toNumber(k.supplier_debt),
      funds: fundEntries(k.fund_balances),
      apartments: count(k.apartments),
    },
  };
}

/** No action, no apartment, nothing billed, nothing outstanding and no fund. */
export function isEmptyAssociation(s: AdminSummary): boolean {
  const k = s.kpis;
  return s.actions.length === 0 && k.apartments === 0 && k.billedThisMonth === 0 && k.outstandingTotal === 0 && k.funds.length === 0;
}

/** Actions go before the figures when any is of severity danger. */
export function actionsFirst(actions: readonly DashboardAction[]): boolean {
  return actions.some((a) => a.severity === 'danger');
}

export function actionsSubtitle(n: number): string {
  if (n === 0) return 'Nimic nu blochează luna';
  return `${n} ${pluralRo(n, 'lucru de rezolvat', 'lucruri de rezolvat', 'de lucruri de rezolvat')}, în ordinea urgenței`;
}

// ---------------------------------------------------------------- funds

const FUND_LABELS: Record<string, string> = {
  rulment: 'Fond de rulment',
  reparatii: 'Fond de reparații',
  penalizari: 'Penalizări',
  investitii: 'Fond de investiții',
  special: 'Fond special',
};

export function fundLabel(key: string): string {
  if (FUND_LABELS[key]) return FUND_LABELS[key];
  const plain = key.replace(/[_-]+/g, ' ').trim();
  return plain ? plain.charAt(0).toUpperCase() + plain.slice(1) : key;
}

export interface FundEntry {
  key: string;
  label: string;
  amount: number;
}

/** The working-capital fund first, then the others by key. */
export function fundEntries(raw: unknown): FundEntry[] {
  return Object.entries(obj(raw))
    .map(([key, value]) => ({ key, label: fundLabel(key), amount: toNumber(value) }))
    .sort((a, b) => (a.key === 'rulment' ? -1 : b.key === 'rulment' ? 1 : a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

// ---------------------------------------------------------------- figures

export interface Change {
  label: string;
  tone: Tone;
}

/** This month's collections against last month's, as a whole percentage; none when last month is 0. */
export function collectionChange(current: number, last: number): Change | null {
  if (!(last > 0)) return null;
  const pct = Math.round(((current - last) / last) * 100);
  return { label: `${pct >= 0 ? '+' : ''}${pct}%`, tone: pct >= 0 ? 'ok' : 'danger' };
}

/** The collection rate's tone: ok from 85, warn from 60, danger below; unknown is neutral. */
export function rateTone(rate: number | null): Tone {
  if (rate === null) return 'neutral';
  return rate >= 85 ? 'ok' : rate >= 60 ? 'warn' : 'danger';
}

/** The rate's change in percentage points between the two months before the current one. */
export function rateChange(rates: readonly (number | null)[]): Change | null {
  const n = rates.length;
  if (n < 3) return null;
  const earlier = rates[n - 3];
  const later = rates[n - 2];
  if (earlier === null || later === null || !(earlier > 0)) return null;
  const diff = later - earlier;
  const rounded = Math.round(diff);
  return {
    label: `${rounded >= 0 ? '+' : '-'}${formatInteger(Math.abs(rounded))} p.p.`,
    tone: Math.abs(diff) < 0.5 ? 'neutral' : diff > 0 ? 'ok' : 'danger',
  };
}

export function workingFund(funds: readonly FundEntry[]): number | null {
  const f = funds.find((x) => x.key === 'rulment');
  return f ? f.amount : null;
}

// ---------------------------------------------------------------- health

export interface Health {
  /** null when last month's collection rate is unknown: no score is made up. */
  score: number | null;
  band: { label: string; tone: Tone } | null;
  noReference: boolean;
  collection: number | null;
  reserve: number | null;
  debt: number | null;
  reserveLei: number;
  reserveMonths: number | null;
}

const clamp100 = (v: number) => Math.min(100, Math.max(0, v));

export function healthBand(score: number): { label: string; tone: Tone } {
  if (score >= 80) return { label: 'Sănătate bună', tone: 'ok' };
  if (score >= 60) return { label: 'Stabilă', tone: 'info' };
  if (score >= 40) return { label: 'Fragilă', tone: 'warn' };
  return { label: 'Critică', tone: 'danger' };
}

export function healthScore(k: Pick<Kpis, 'billedThisMonth' | 'collectedThisMonth' | 'collectionRateLastMonth' | 'cashBalance' | 'bankBalance' | 'supplierDebt' | 'funds'>): Health {
  const reference = k.billedThisMonth > 0 ? k.billedThisMonth : k.collectedThisMonth;
  const reserveLei = (k.cashBalance ?? 0) + (k.bankBalance ?? 0) + (workingFund(k.funds) ?? 0);
  const collection = k.collectionRateLastMonth === null ? null : clamp100(k.collectionRateLastMonth);
  if (!(reference > 0)) {
    return {
      score: collection === null ? null : Math.round(collection),
      band: collection === null ? null : healthBand(Math.round(collection)),
      noReference: true,
      collection,
      reserve: null,
      debt: null,
      reserveLei,
      reserveMonths: null,
    };
  }
  const reserveMonths = reserveLei / reference;
  const reserve = clamp100((reserveMonths / 3) * 100);
  const debt = clamp100(100 - ((k.supplierDebt / reference / 3) * 100));
  const score = collection === null ? null : Math.round(0.4 * collection + 0.3 * reserve + 0.3 * debt);
  return { score, band: score === null ? null : healthBand(score), noReference: false, collection, reserve, debt, reserveLei, reserveMonths };
}

/** "4,5 luni" with one decimal and a comma. */
export function monthsText(months: number | null): string {
  if (months === null) return '—';
  return `${months.toFixed(1).replace('.', ',')} luni`;
}

// ---------------------------------------------------------------- the month-closing checklist

export type Read<T> = { status: 'loading' } | { status: 'failed' } | { status: 'ok'; data: T };

export interface ReadingsProgress {
  submitted: number;
  total: number;
}
export interface GenerationStatus {
  count: number;
  sent: number;
}

export function readReadingsProgress(answer: unknown): ReadingsProgress {
  const d = unwrap(answer);
  return { submitted: count(d.submitted), total: count(d.total_with_meters) };
}
/** The remaining amount of each invoice of the month's distribution. */
export function readDistributionRemaining(answer: unknown): number[] {
  const o = obj(answer);
  const rows = Array.isArray(answer) ? answer : Array.isArray(o.data) ? o.data : list(o.invoices);
  return rows.map((r) => toNumber(obj(r).remaining));
}
export function readGenerationStatus(answer: unknown): GenerationStatus {
  const d = unwrap(answer);
  return { count: count(d.count), sent: count(d.sent) };
}

export interface ChecklistStep {
  key: string;
  title: string;
  detail: string;
  done: boolean;
  state: 'loading' | 'failed' | 'ready';
  route: string;
}

export interface ChecklistInput {
  readings: Read<ReadingsProgress>;
  distribution: Read<number[]>;
  bills: Read<GenerationStatus>;
  actions: Read<readonly DashboardAction[]>;
}

function step(key: string, title: string, route: string, read: Read<unknown>, decide: () => { detail: string; done: boolean }): ChecklistStep {
  if (read.status === 'loading') return { key, title, route, state: 'loading', detail: '…', done: false };
  if (read.status === 'failed') return { key, title, route, state: 'failed', detail: 'Nu am putut verifica', done: false };
  return { key, title, route, state: 'ready', ...decide() };
}

export function checklistSteps(input: ChecklistInput): ChecklistStep[] {
  const { readings, distribution, bills, actions } = input;
  const action = (key: string) => (actions.status === 'ok' ? actions.data.find((a) => a.key === key) : undefined);
  return [
    step('readings', 'Indexuri', '/admin/bulk-readings', readings, () => {
      const r = (readings as { data: ReadingsProgress }).data;
      return r.total === 0
        ? { detail: 'Niciun contor de citit', done: true }
        : { detail: `${r.submitted} din ${r.total}`, done: r.submitted >= r.total };
    }),
    step('invoices', 'Facturi introduse', '/admin/providers', distribution, () => {
      const n = (distribution as { data: number[] }).data.length;
      return { detail: n === 0 ? 'Nicio factură pe luna asta' : countWithDe(n, 'factură', 'facturi'), done: n >= 1 };
    }),
    step('distributed', 'Toate repartizate', '/admin/distribution', distribution, () => {
      const rows = (distribution as { data: number[] }).data;
      const open = rows.filter((r) => Math.abs(r) >= 0.01).length;
      return { detail: open === 0 ? 'Nicio sumă rămasă' : `${open} cu diferență`, done: rows.length > 0 && open === 0 };
    }),
    step('bills', 'Liste generate', '/admin/generate-bills', bills, () => {
      const b = (bills as { data: GenerationStatus }).data;
      return { detail: b.count > 0 ? listCount(b.count) : 'Încă negenerate', done: b.count >= 1 };
    }),
    step('sent', 'Locatari anunțați', '/admin/generate-bills', bills, () => {
      const b = (bills as { data: GenerationStatus }).data;
      return b.count > 0
        ? { detail: `${b.sent} din ${b.count} trimise`, done: b.sent >= b.count }
        : { detail: 'După generarea listelor', done: false };
    }),
    step('bank', 'Încasări potrivite cu banca', '/admin/reconciliation', actions, () => {
      const a = action('unreconciled_transactions');
      return { detail: a ? a.title : 'Nicio încasare bancară nepotrivită', done: !a };
    }),
    step('closed', 'Lună închisă', '/accounting/periods', actions, () => {
      const a = action('period_not_closed');
      return { detail: a ? 'Perioada e deschisă' : 'Nu mai așteaptă închidere', done: !a };
    }),
  ];
}

export function checklistSubtitle(steps: readonly ChecklistStep[]): string {
  if (steps.some((s) => s.state === 'loading')) return 'Se verifică pașii…';
  return `${steps.filter((s) => s.done).length} din ${steps.length} pași gata`;
}

// ---------------------------------------------------------------- analyses

export interface MonthPoint {
  label: string;
}

/** "feb. 26": the short month name and the two-digit year, else the label sent. */
export function monthPointLabel(raw: unknown): string {
  const p = obj(raw);
  const month = optionalNumber(p.month);
  const year = optionalNumber(p.year);
  if (month !== null && Number.isInteger(month) && month >= 1 && month <= 12 && year !== null) {
    return `${monthShortName(month)} ${String(Math.trunc(year)).slice(-2)}`;
  }
  return text(p.label, '—');
}

export interface CashflowPoint {
  label: string;
  billed: number;
  collected: number;
  expenses: number;
  rate: number | null;
}
export interface Cashflow {
  series: CashflowPoint[];
  methods: { label: string; amount: number }[];
  digitalShare: number;
  totals: { billed: number; collected: number; expenses: number };
}

const METHOD_LABELS: Record<string, string> = {
  cash: 'Numerar',
  bank_transfer: 'Transfer bancar',
  card: 'Card',
  online: 'Plată online',
  check: 'Cec',
};
export function paymentMethodLabel(key: unknown): string {
  return METHOD_LABELS[text(key)] ?? 'Plată';
}

export function readCashflow(answer: unknown): Cashflow {
  const d = unwrap(answer);
  const series = list(d.series).map((raw) => {
    const p = obj(raw);
    return { label: monthPointLabel(p), billed: toNumber(p.billed), collected: toNumber(p.collected), expenses: toNumber(p.expenses), rate: optionalNumber(p.collection_rate) };
  });
  const methods = Object.entries(obj(d.payment_methods))
    .map(([key, v]) => ({ label: paymentMethodLabel(key), amount: toNumber(v) }))
    .filter((m) => m.amount > 0)
    .sort((a, b) => b.amount - a.amount);
  const t = obj(d.totals);
  return {
    series,
    methods,
    digitalShare: toNumber(d.digital_share),
    totals: { billed: toNumber(t.billed), collected: toNumber(t.collected), expenses: toNumber(t.expenses) },
  };
}

/** At most `limit` rows; the rest summed into one row. */
export function topWithRest<T extends { label: string; amount: number }>(rows: readonly T[], limit: number, restLabel: (n: number) => string): { label: string; amount: number }[] {
  if (rows.length <= limit) return rows.map((r) => ({ label: r.label, amount: r.amount }));
  const rest = rows.slice(limit);
  return [
    ...rows.slice(0, limit).map((r) => ({ label: r.label, amount: r.amount })),
    { label: restLabel(rest.length), amount: rest.reduce((s, r) => s + r.amount, 0) },
  ];
}

export interface Expenses {
  year: number;
  categories: { label: string; amount: number; share: number }[];
  total: number;
  yoyChange: number | null;
}
export function readExpenses(answer: unknown, currentYear: number): Expenses {
  const d = unwrap(answer);
  return {
    year: optionalNumber(d.year) ?? currentYear,
    categories: list(d.categories)
      .map((raw) => {
        const c = obj(raw);
        return { label: text(c.name) || 'Fără categorie', amount: toNumber(c.total), share: toNumber(c.share) };
      })
      .filter((c) => c.amount > 0),
    total: toNumber(d.total),
    yoyChange: optionalNumber(d.yoy_change),
  };
}

export const AGE_BUCKETS: Record<string, { label: string; tone: Tone }> = {
  '0-30': { label: 'sub 30 de zile', tone: 'ok' },
  '31-60': { label: '31–60 de zile', tone: 'warn' },
  '61-90': { label: '61–90 de zile', tone: 'warn' },
  '91+': { label: 'peste 90 de zile', tone: 'danger' },
};

export interface Debtors {
  total: number;
  count: number;
  aging: { bucket: string; label: string; tone: Tone; amount: number; share: number }[];
  top: { id: string; number: string; amount: number; months: number; oldestDays: number }[];
  trend: number[];
}
export function readDebtors(answer: unknown): Debtors {
  const d = unwrap(answer);
  return {
    total: toNumber(d.total_outstanding),
    count: count(d.debtor_count),
    aging: list(d.aging)
      .map((raw) => {
        const a = obj(raw);
        const bucket = text(a.bucket);
        const known = AGE_BUCKETS[bucket] ?? { label: bucket || '—', tone: 'neutral' as Tone };
        return { bucket, label: known.label, tone: known.tone, amount: toNumber(a.amount), share: toNumber(a.share) };
      })
      .filter((a) => a.amount > 0),
    top: list(d.top_debtors).map((raw) => {
      const t = obj(raw);
      return { id: text(t.apartment_id), number: text(t.number, '—'), amount: toNumber(t.amount), months: count(t.months), oldestDays: count(t.oldest_days) };
    }),
    trend: list(d.trend).map((p) => optionalNumber(obj(p).outstanding)).filter((v): v is number => v !== null),
  };
}

/** Danger when the last point is more than 2 % above the first, ok when more than 2 % below. */
export function sparkTone(points: readonly number[]): Tone {
  if (points.length < 2) return 'neutral';
  const first = points[0];
  const last = points[points.length - 1];
  if (last > first * 1.02) return 'danger';
  if (last < first * 0.98) return 'ok';
  return 'neutral';
}

export function debtorRowText(months: number, days: number): string {
  return `${unpaidListsText(months)} · cea mai veche de ${dayCount(days)}`;
}

// ---------------------------------------------------------------- the resident view

export const BILL_STATUSES: Record<string, { label: string; tone: Tone }> = {
  generated: { label: 'Generată', tone: 'neutral' },
  sent: { label: 'Trimisă', tone: 'info' },
  open: { label: 'Deschisă', tone: 'neutral' },
  partial: { label: 'Parțial plătită', tone: 'warn' },
  partially_paid: { label: 'Parțial plătită', tone: 'warn' },
  overdue: { label: 'Restantă', tone: 'danger' },
  paid: { label: 'Plătită', tone: 'ok' },
  carried_forward: { label: 'Reportată', tone: 'neutral' },
  cancelled: { label: 'Anulată', tone: 'neutral' },
};
export function billStatus(status: unknown): { label: string; tone: Tone } {
  return BILL_STATUSES[text(status)] ?? { label: text(status) || 'Generată', tone: 'neutral' };
}

export interface ResidentSummary {
  balance: number;
  credit: number;
  unpaidBills: number;
  unreadMessages: number;
  persons: number;
  apartmentId: string | null;
  apartmentNumber: string | null;
  bills: { id: string; period: string; dueDate: string | null; amount: number; status: string }[];
  payments: { id: string; paidAt: string; method: string; amount: number }[];
}
export function readResidentSummary(answer: unknown): ResidentSummary {
  const d = unwrap(answer);
  return {
    balance: toNumber(d.current_balance),
    credit: toNumber(d.current_credit),
    unpaidBills: count(d.unpaid_bills_count),
    unreadMessages: count(d.unread_messages_count),
    persons: count(d.declared_persons),
    apartmentId: text(obj(d.apartment).id) || null,
    apartmentNumber: text(obj(d.apartment).number) || null,
    bills: list(d.recent_bills).map((raw) => {
      const b = obj(raw);
      const payable = b.payable_amount ?? b.amount_to_pay;
      return { id: text(b.id), period: text(obj(b.period).label, '—'), dueDate: text(b.due_date) || null, amount: toNumber(payable), status: text(b.status) || 'generated' };
    }),
    payments: list(d.recent_payments).map((raw) => {
      const p = obj(raw);
      return { id: text(p.id), paidAt: text(p.paid_at), method: paymentMethodLabel(p.payment_method), amount: toNumber(p.amount) };
    }),
  };
}

export interface ApartmentPoint {
  label: string;
  amount: number;
  paid: number;
  average: number;
}
export function readApartmentSeries(answer: unknown): ApartmentPoint[] {
  return list(unwrap(answer).series).map((raw) => {
    const p = obj(raw);
    return { label: monthPointLabel(p), amount: toNumber(p.amount), paid: toNumber(p.paid), average: toNumber(p.average) };
  });
}

export function lei(value: number): string {
  return `${formatMoney(value)} lei`;
}
