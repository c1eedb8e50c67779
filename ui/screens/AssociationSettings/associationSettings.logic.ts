// The settings screen's decisions for the association record: reading it with its defaults, the edited
// copies of the identity, penalty and billing tabs with their checks and request bodies, the penalty
// example, and what the payment documents and the provider-payment timing send.
import { parseAmount } from '../../core/format/parse';
import { formatMoney } from '../../core/format/numbers';
import { countWithDe } from '../../core/format/text';
import { compactIban, cuiDigits, cuiProblem, ibanProblem } from '../_association-shared/fiscal';

type Raw = Record<string, unknown>;

function obj(v: unknown): Raw {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {};
}

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

/** The first of the members that holds a finite number. */
function firstNumber(r: Raw, keys: string[], fallback: number): number {
  for (const k of keys) {
    const v = r[k];
    const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
    if (Number.isFinite(n)) return n;
  }
  return fallback;
}

/** A number shown in a form: decimal comma, no thousands separator ("0,2"). */
export function formText(n: number): string {
  return String(n).replace('.', ',');
}

export const METER_TYPES = [
  { key: 'apa_rece', label: 'Apă rece' },
  { key: 'apa_calda', label: 'Apă caldă' },
  { key: 'gaz', label: 'Gaz' },
  { key: 'electricitate', label: 'Electricitate' },
] as const;

export const PAYMENT_KINDS = [
  { key: 'cash', label: 'Numerar', hint: 'Bani predați la casierie.' },
  { key: 'bank_transfer', label: 'Transfer bancar', hint: 'Plată înregistrată manual, făcută prin bancă.' },
  { key: 'online', label: 'Plată online / card', hint: 'Plăți făcute de locatari prin aplicație.' },
  { key: 'reconciliation', label: 'Extras de cont (reconciliere)', hint: 'Încasări potrivite automat din extrasul băncii.' },
] as const;

export type PaymentKind = (typeof PAYMENT_KINDS)[number]['key'];
export type DocumentMode = 'receipt' | 'confirmation' | 'none';

export interface Association {
  id: string;
  name: string;
  fiscalCode: string;
  address: string;
  city: string;
  county: string;
  iban: string;
  bankName: string;
  penalties: { enabled: boolean; rate: number; grace: number; cap: number };
  billing: { issueDay: number; dueDays: number; currency: string };
  receipt: { series: string; nextNumber: number; reset: 'yearly' | 'continuous' };
  meterReading: { mode: 'all' | 'per_type'; periods: Record<string, { start: number; end: number }> };
  payments: { policy: 'on_approval' | 'after_bank_statement'; alertDays: number };
}

/** GET /tenants/{id}, every value read defensively with its default. */
export function readAssociation(raw: unknown): Association {
  const r = obj(raw);
  const s = obj(r.settings);
  const p = obj(s.penalties);
  const b = obj(s.billing);
  const rc = obj(s.receipt);
  const m = obj(s.meter_reading);
  const periodsRaw = obj(m.periods);
  const pay = obj(s.payments);
  const periods: Record<string, { start: number; end: number }> = {};
  for (const key of ['all', ...METER_TYPES.map((t) => t.key)]) {
    const one = obj(periodsRaw[key]);
    periods[key] = { start: firstNumber(one, ['start_day'], 1), end: firstNumber(one, ['end_day'], 31) };
  }
  const alert = firstNumber(pay, ['bank_confirmation_alert_days'], 7);
  return {
    id: text(r.id),
    name: text(r.name),
    fiscalCode: text(r.fiscal_code),
    address: text(r.address),
    city: text(r.city),
    county: text(r.county),
    iban: compactIban(text(r.iban)),
    bankName: text(r.bank_name),
    penalties: {
      enabled: p.enabled !== false,
      rate: firstNumber(p, ['rate_per_day', 'daily_rate'], 0.2),
      grace: Math.round(firstNumber(p, ['start_day_after_due', 'start_after_days'], 30)),
      cap: firstNumber(p, ['max_percent', 'max_percentage'], 100),
    },
    billing: {
      issueDay: firstNumber(b, ['issue_day'], 25),
      dueDays: firstNumber(b, ['due_days'], 30),
      currency: (text(b.currency) || 'RON').toUpperCase(),
    },
    receipt: {
      series: text(rc.series) || 'CHT',
      nextNumber: firstNumber(rc, ['next_number'], 1),
      reset: rc.reset === 'yearly' ? 'yearly' : 'continuous',
    },
    meterReading: { mode: m.mode === 'per_type' ? 'per_type' : 'all', periods },
    payments: {
      policy: pay.provider_paid_policy === 'after_bank_statement' ? 'after_bank_statement' : 'on_approval',
      alertDays: alert < 1 ? 7 : alert,
    },
  };
}

// ---- identity -------------------------------------------------------------------------------------

export interface IdentityDraft {
  name: string;
  fiscalCode: string;
  county: string;
  city: string;
  address: string;
  /** Compact, upper case. */
  iban: string;
  bankName: string;
}

export function identityDraft(a: Association): IdentityDraft {
  return { name: a.name, fiscalCode: a.fiscalCode, county: a.county, city: a.city, address: a.address, iban: a.iban, bankName: a.bankName };
}

export type IdentityErrors = Partial<Record<keyof IdentityDraft, string>>;

export function identityErrors(d: IdentityDraft): IdentityErrors {
  const e: IdentityErrors = {};
  const name = d.name.trim();
  if (name === '') e.name = 'Numele asociației este obligatoriu.';
  else if (name.length > 255) e.name = 'Numele nu poate depăși 255 de caractere.';
  const code = d.fiscalCode.trim();
  if (code.length > 20) e.fiscalCode = 'CUI-ul nu poate depăși 20 de caractere.';
  else if (code !== '') {
    const problem = cuiProblem(code);
    if (problem) e.fiscalCode = problem;
  }
  if (d.address.trim().length > 500) e.address = 'Adresa nu poate depăși 500 de caractere.';
  if (d.iban !== '') {
    const problem = ibanProblem(d.iban);
    if (problem) e.iban = problem;
  }
  return e;
}

export function identityBody(d: IdentityDraft) {
  const body: Raw = {
    name: d.name.trim(),
    fiscal_code: d.fiscalCode.trim() || null,
    iban: d.iban || null,
    bank_name: d.bankName.trim() || null,
  };
  if (d.address.trim()) body.address = d.address.trim();
  if (d.city.trim()) body.city = d.city.trim();
  if (d.county.trim()) body.county = d.county.trim();
  return body;
}

export interface AnafProposal {
  name: string;
  code: string;
  address: string;
  city: string;
  county: string;
  status: string;
}

/** The lookup's answer: the code is the VAT code for a VAT payer, else the plain CUI. */
export function readAnaf(raw: unknown): AnafProposal {
  const r = obj(raw);
  return {
    name: text(r.name),
    code: r.is_tva_payer === true ? text(r.fiscal_code) || text(r.cui) : text(r.cui) || text(r.fiscal_code),
    address: text(r.address),
    city: text(r.city),
    county: text(r.county),
    status: text(r.status),
  };
}

export function anafText(p: AnafProposal): string {
  return `ANAF: ${p.name} · ${p.code}${p.status ? ` · ${p.status}` : ''}`;
}

/** Copies each non-empty value found into the form. */
export function applyAnaf(d: IdentityDraft, p: AnafProposal): IdentityDraft {
  return {
    ...d,
    name: p.name || d.name,
    fiscalCode: p.code || d.fiscalCode,
    address: p.address || d.address,
    city: p.city || d.city,
    county: p.county || d.county,
  };
}

/** What the lookup may send: null with the reason when the code is missing or wrong. */
export function anafQuery(fiscalCode: string): { cui: string } | { missing: true } | { error: string } {
  const digits = cuiDigits(fiscalCode) ?? fiscalCode.replace(/\D/g, '');
  if (digits.length < 2) return { missing: true };
  const problem = cuiProblem(fiscalCode);
  return problem ? { error: problem } : { cui: digits };
}

// ---- penalties ------------------------------------------------------------------------------------

export interface PenaltyDraft {
  enabled: boolean;
  rate: string;
  grace: string;
  cap: string;
}

export function penaltyDraft(a: Association): PenaltyDraft {
  return { enabled: a.penalties.enabled, rate: formText(a.penalties.rate), grace: String(a.penalties.grace), cap: formText(a.penalties.cap) };
}

export type PenaltyErrors = Partial<Record<'rate' | 'grace' | 'cap', string>>;

/** Typed numbers are read with parseAmount; an unreadable one is refused, never read as 0. */
export function penaltyErrors(d: PenaltyDraft): PenaltyErrors {
  const e: PenaltyErrors = {};
  const rate = parseAmount(d.rate);
  if (rate === null) e.rate = 'Scrie un număr.';
  else if (rate < 0 || rate > 0.2) e.rate = 'Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77).';
  const grace = parseAmount(d.grace);
  if (grace === null || !Number.isInteger(grace) || grace < 0 || grace > 3650)
    e.grace = 'Zilele de grație trebuie să fie un număr întreg, 0 sau mai mare.';
  const cap = parseAmount(d.cap);
  if (cap === null) e.cap = 'Scrie un număr.';
  else if (cap < 0 || cap > 100) e.cap = 'Plafonul trebuie să fie între 0 și 100% din suma datorată.';
  return e;
}

/** "La 100 lei restanți, penalizarea e de 0,20 lei pe zi, începând cu ziua 31 după scadență, până la plafon (după 500 de zile)." */
export function penaltyExample(d: PenaltyDraft): string | null {
  if (!d.enabled || Object.keys(penaltyErrors(d)).length > 0) return null;
  const rate = parseAmount(d.rate)!;
  const grace = Math.round(parseAmount(d.grace)!);
  const cap = parseAmount(d.cap)!;
  let sentence = `La 100 lei restanți, penalizarea e de ${formatMoney(rate)} lei pe zi, începând cu ziua ${grace + 1} după scadență`;
  if (rate > 0) sentence += `, până la plafon (după ${countWithDe(Math.ceil(cap / rate), 'zi', 'zile')})`;
  return `${sentence}.`;
}

/** Both member names of each value, as every reader of the settings knows one of them. */
export function penaltyBody(d: PenaltyDraft) {
  const rate = parseAmount(d.rate) ?? 0;
  const grace = Math.round(parseAmount(d.grace) ?? 0);
  const cap = parseAmount(d.cap) ?? 0;
  return {
    settings: {
      penalties: {
        enabled: d.enabled,
        rate_per_day: rate,
        daily_rate: rate,
        start_day_after_due: grace,
        start_after_days: grace,
        max_percent: cap,
        max_percentage: cap,
      },
    },
  };
}

// ---- billing --------------------------------------------------------------------------------------

export interface BillingDraft {
  issueDay: string;
  dueDays: string;
  currency: string;
  series: string;
  nextNumber: string;
  reset: 'yearly' | 'continuous';
  mode: 'all' | 'per_type';
  periods: Record<string, { start: string; end: string }>;
}

export function billingDraft(a: Association): BillingDraft {
  const periods: BillingDraft['periods'] = {};
  for (const [key, p] of Object.entries(a.meterReading.periods)) periods[key] = { start: String(p.start), end: String(p.end) };
  return {
    issueDay: String(a.billing.issueDay),
    dueDays: String(a.billing.dueDays),
    currency: a.billing.currency,
    series: a.receipt.series,
    nextNumber: String(a.receipt.nextNumber),
    reset: a.receipt.reset,
    mode: a.meterReading.mode,
    periods,
  };
}

function wholeIn(textValue: string, min: number, max: number): number | null {
  const n = parseAmount(textValue);
  return n !== null && Number.isInteger(n) && n >= min && n <= max ? n : null;
}

/** The periods the mode uses: one for all meters, or one per meter type. */
export function periodKeys(mode: BillingDraft['mode']): string[] {
  return mode === 'per_type' ? METER_TYPES.map((t) => t.key) : ['all'];
}

export type BillingErrors = Partial<Record<string, string>>;

export function billingErrors(d: BillingDraft): BillingErrors {
  const e: BillingErrors = {};
  if (wholeIn(d.issueDay, 1, 31) === null) e.issueDay = 'Ziua emiterii trebuie să fie între 1 și 31.';
  if (wholeIn(d.dueDays, 0, 365) === null) e.dueDays = 'Termenul trebuie să fie între 0 și 365 de zile.';
  if (!/^[A-Za-z]{3}$/.test(d.currency.trim())) e.currency = 'Moneda are trei litere (ex.: RON).';
  if (!/^[A-Za-z0-9-]{0,10}$/.test(d.series.trim())) e.series = 'Seria are cel mult 10 caractere: litere, cifre și cratime.';
  if (wholeIn(d.nextNumber, 1, 999999999) === null) e.nextNumber = 'Numărul trebuie să fie un întreg de cel puțin 1.';
  for (const key of periodKeys(d.mode)) {
    const p = d.periods[key] ?? { start: '', end: '' };
    const start = wholeIn(p.start, 1, 31);
    const end = wholeIn(p.end, 1, 31);
    if (start === null || end === null) e[`period.${key}`] = 'Zilele trebuie să fie între 1 și 31.';
    else if (start > end) e[`period.${key}`] = 'Ziua de început e după cea de sfârșit.';
  }
  return e;
}

/** The receipt number is sent only when it was changed, so the service's own counter is not reset. */
export function billingBody(d: BillingDraft, loadedNextNumber: number) {
  const periods: Record<string, { start_day: number; end_day: number }> = {};
  for (const key of periodKeys(d.mode)) {
    const p = d.periods[key];
    periods[key] = { start_day: Number(parseAmount(p.start)), end_day: Number(parseAmount(p.end)) };
  }
  const receipt: Raw = { series: d.series.trim() || 'CHT', reset: d.reset };
  const next = Math.round(parseAmount(d.nextNumber) ?? loadedNextNumber);
  if (next !== loadedNextNumber) receipt.next_number = next;
  return {
    settings: {
      billing: { issue_day: Number(parseAmount(d.issueDay)), due_days: Number(parseAmount(d.dueDays)), currency: d.currency.trim().toUpperCase() },
      receipt,
      meter_reading: { mode: d.mode, periods },
    },
  };
}

// ---- payment documents and provider-payment timing --------------------------------------------------

export interface DocumentSettings {
  modes: Record<PaymentKind, DocumentMode>;
  proposal: Record<PaymentKind, DocumentMode>;
  series: string;
}

function mode(v: unknown, fallback: DocumentMode): DocumentMode {
  return v === 'receipt' || v === 'confirmation' || v === 'none' ? v : fallback;
}

export function readDocumentSettings(raw: unknown): DocumentSettings {
  const r = obj(raw);
  const modes = obj(r.modes);
  const proposal = obj(r.proposal);
  const out = { modes: {}, proposal: {}, series: text(r.confirmation_series) || 'CPL' } as DocumentSettings;
  for (const k of PAYMENT_KINDS) {
    out.modes[k.key] = mode(modes[k.key], 'receipt');
    out.proposal[k.key] = mode(proposal[k.key], k.key === 'cash' ? 'receipt' : 'confirmation');
  }
  return out;
}

export function seriesProblem(series: string): string | null {
  return /^[A-Za-z0-9]{1,8}$/.test(series.trim()) ? null : 'Seria are 1–8 caractere: litere și cifre.';
}

export function documentsBody(d: Pick<DocumentSettings, 'modes' | 'series'>) {
  return { settings: { payments: { documents: { ...d.modes }, confirmation_series: d.series.trim().toUpperCase() } } };
}

export function alertDaysProblem(textValue: string): string | null {
  return wholeIn(textValue, 1, 365) === null ? 'Alege un număr întreg de zile între 1 și 365.' : null;
}

export function policyBody(policy: 'on_approval' | 'after_bank_statement', alertDays: string) {
  const payments: Raw = { provider_paid_policy: policy };
  if (policy === 'after_bank_statement') payments.bank_confirmation_alert_days = Math.round(parseAmount(alertDays) ?? 7);
  return { settings: { payments } };
}

/** A tab is dirty when its copy differs from what was loaded. */
export function differs<T>(a: T, b: T): boolean {
  return JSON.stringify(a) !== JSON.stringify(b);
}
