// The resident's reading screen: the portal answer read defensively, the typed index read by the
// screen's own strict rule, the texts of a meter card (heading, last index, submission, closed form)
// and of the history, and when a value may be sent.
import { formatDate } from '../../core/format/dates';
import { formatQuantity, toNumber } from '../../core/format/numbers';
import type { Tone } from '../../core/toolkit/tones';

const text = (v: unknown): string => (v === null || v === undefined ? '' : String(v));
const obj = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const list = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter((x) => x && typeof x === 'object') : []) as Record<string, unknown>[];
const quantity = (v: unknown): number | null => (v === null || v === undefined || v === '' ? null : Number.isFinite(toNumber(v)) ? toNumber(v) : null);
const integer = (v: unknown): number | null => (v === null || v === undefined || v === '' || !Number.isFinite(Number(v)) ? null : Number(v));

export interface Window {
  open: boolean;
  message: string;
  nextOpenDate: string;
}

export interface Submission {
  id: string;
  status: string;
  index: number | null;
  finalIndex: number | null;
  createdAt: string;
  rejectionReason: string;
  year: number | null;
  month: number | null;
  photo: boolean;
  utility: string;
  unit: string;
}

export interface Meter {
  id: string;
  name: string;
  serial: string;
  location: string;
  utility: string;
  unit: string;
  window: Window;
  last: { index: number | null; year: number | null; month: number | null };
  submission: Submission | null;
}

export interface Portal {
  apartmentId: string;
  apartmentNumber: string;
  building: string;
  apartments: { id: string; number: string }[];
  window: Window;
  submitEnabled: boolean;
  meters: Meter[];
  submissions: Submission[];
  proposals: Proposal[];
  conventions: Convention[];
  utilityTypes: { id: string; name: string; unit: string }[];
  period: { year: number; month: number } | null;
}

function readWindow(raw: unknown): Window {
  const w = obj(raw);
  return { open: w.open !== false, message: text(w.message), nextOpenDate: text(w.next_open_date) };
}

function readSubmission(raw: Record<string, unknown>): Submission {
  const meter = obj(raw.meter);
  const utility = obj(meter.utility);
  return {
    id: text(raw.id),
    status: text(raw.status),
    index: quantity(raw.index_value),
    finalIndex: quantity(raw.final_index),
    createdAt: text(raw.created_at),
    rejectionReason: text(raw.rejection_reason),
    year: integer(raw.period_year),
    month: integer(raw.period_month),
    photo: raw.source === 'photo',
    utility: text(utility.name ?? meter.utility),
    unit: text(meter.unit ?? utility.unit),
  };
}

function readMeter(raw: Record<string, unknown>): Meter {
  const utility = obj(raw.utility);
  const last = obj(raw.last);
  return {
    id: text(raw.id),
    name: text(raw.name),
    serial: text(raw.serial_number),
    location: text(raw.location),
    utility: text(utility.name),
    unit: text(utility.unit),
    window: readWindow(raw.window),
    last: { index: quantity(last.index_value), year: integer(last.period_year), month: integer(last.period_month) },
    submission: raw.submission && typeof raw.submission === 'object' ? readSubmission(raw.submission as Record<string, unknown>) : null,
  };
}

export function readPortal(raw: unknown): Portal {
  const d = obj(obj(raw).data ?? raw);
  const apartment = obj(d.apartment);
  return {
    apartmentId: text(d.apartment_id),
    apartmentNumber: text(apartment.number),
    building: text(apartment.building),
    apartments: list(d.apartments).map((a) => ({ id: text(a.id), number: text(a.number) })),
    window: readWindow(d.window),
    submitEnabled: d.submit_enabled !== false,
    meters: list(d.meters).map(readMeter),
    submissions: list(d.submissions).map(readSubmission),
    proposals: list(d.proposals).map(readProposal),
    conventions: list(d.conventions).map(readConvention),
    utilityTypes: list(d.utility_types).map((t) => ({ id: text(t.id), name: text(t.name), unit: text(t.unit) })),
    period: (() => {
      const p = obj(d.period);
      const year = integer(p.year);
      const month = integer(p.month);
      return year !== null && month !== null ? { year, month } : null;
    })(),
  };
}

/**
 * A typed index: trimmed, white space removed, the first "," turned into "."; then an optional
 * minus, digits and at most one decimal point. "1.234,5" is no value (two points).
 */
export function readTypedIndex(typed: string): number | null {
  const t = typed.trim().replace(/\s+/g, '').replace(',', '.');
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export const quantityText = (v: number | null): string => (v === null ? '—' : formatQuantity(v));

/** "03/2025"; "" without a period. */
export function periodText(year: number | null, month: number | null): string {
  return year === null || month === null ? '' : `${String(month).padStart(2, '0')}/${year}`;
}

export const STATUS: Record<string, { label: string; tone: Tone }> = {
  submitted: { label: 'Transmis', tone: 'info' },
  in_review: { label: 'În verificare', tone: 'warn' },
  verified: { label: 'Verificat', tone: 'ok' },
  rejected: { label: 'Respins', tone: 'danger' },
  corrected: { label: 'Corectat', tone: 'brand' },
  withdrawn: { label: 'Retras', tone: 'neutral' },
};

export const isPending = (s: Submission | null): boolean => s !== null && (s.status === 'submitted' || s.status === 'in_review');

/** The card's heading: the utility and the place ("Contor" when both are missing). */
export function meterHeading(m: Meter): string {
  const place = m.location && m.location !== 'altul' ? m.location.replace('_', ' ') : '';
  return [m.utility, place].filter(Boolean).join(' · ') || 'Contor';
}

/** The line under the heading: the meter's name (unless it only repeats the utility), then its serial. */
export function meterSubline(m: Meter): string {
  const serial = m.serial ? `Serie ${m.serial}` : 'Fără serie înregistrată';
  return m.name && m.name !== m.utility ? `${m.name} · ${serial}` : serial;
}

const withUnit = (v: number | null, unit: string) => `${quantityText(v)}${unit ? ` ${unit}` : ''}`;

export function lastIndexText(m: Meter): string {
  if (m.last.index === null) return 'nicio citire încă';
  const period = periodText(m.last.year, m.last.month);
  return `${withUnit(m.last.index, m.unit)}${period ? ` din ${period}` : ''}`;
}

/** What the card says about this month's submission, and its tone. */
export function submissionText(s: Submission, unit: string): { lines: string[]; tone: 'danger' | 'neutral' } {
  const shown = s.finalIndex ?? s.index;
  const lines = [`Ai transmis ${withUnit(shown, unit)} · ${formatDate(s.createdAt)}`];
  if (s.status === 'rejected') lines.push(`Respins: ${s.rejectionReason || '—'}. Poți transmite din nou.`);
  else if (s.status === 'corrected') lines.push(`Administratorul a corectat indexul la ${withUnit(s.finalIndex, unit)}.`);
  else if (s.status === 'verified') lines.push('Indexul a fost verificat și înregistrat.');
  else if (isPending(s)) lines.push('Așteaptă verificarea administratorului.');
  return { lines, tone: s.status === 'rejected' ? 'danger' : 'neutral' };
}

/** Why the form is closed, or null when it is open. Meter managers may always send. */
export function closedText(m: Meter, submitEnabled: boolean, manager: boolean): string | null {
  if (manager) return null;
  if (!submitEnabled) return 'Asociația a oprit transmiterea indexului din aplicație. Contactează administratorul.';
  if (m.window.open) return null;
  if (m.window.nextOpenDate) return `Fereastra de transmitere e închisă. Se deschide pe ${formatDate(m.window.nextOpenDate)}.`;
  return m.window.message || 'Fereastra de transmitere e închisă.';
}

export function bannerText(w: Window, manager: boolean): { text: string; tone: 'ok' | 'warn' } {
  const head = w.open ? 'Transmiterea este deschisă.' : 'Transmiterea este închisă.';
  const tail = `${w.message ? ` ${w.message}` : ''}${!w.open && manager ? ' Ca administrator poți transmite oricând.' : ''}`;
  return { text: head + tail, tone: w.open ? 'ok' : 'warn' };
}

export interface Assessment {
  consumption: number | null;
  problems: { code: string; message: string; blocking: boolean }[];
  blocking: boolean;
  needsJumpConfirmation: boolean;
}

export function readAssessment(raw: unknown): Assessment {
  const a = obj(raw);
  return {
    consumption: quantity(a.consumption),
    problems: list(a.problems).map((p) => ({ code: text(p.code), message: text(p.message), blocking: p.blocking === true })),
    blocking: a.blocking === true,
    needsJumpConfirmation: a.needs_jump_confirmation === true,
  };
}

/** The reset choice is offered for a value under the last index, a missing reason, or once ticked. */
export function offersReset(a: Assessment | null, resetTicked: boolean): boolean {
  return resetTicked || (a?.problems.some((p) => p.code === 'index_lower' || p.code === 'reset_reason_required') ?? false);
}

/** Sending needs an open form, nothing running, a readable value and an assessment that does not block. */
export function maySend(open: boolean, busy: boolean, typed: string, a: Assessment | null): boolean {
  return open && !busy && readTypedIndex(typed) !== null && a !== null && !a.blocking;
}

/** One history line: utility, index and unit, period, when it was sent, and whether with a photo. */
export function historyText(s: Submission): string {
  const period = periodText(s.year, s.month);
  return `${s.utility || 'Contor'} · ${withUnit(s.finalIndex ?? s.index, s.unit)}${period ? ` · ${period}` : ''} · trimis ${formatDate(s.createdAt)}${s.photo ? ' · cu poză' : ''}`;
}

// ---- conventions and proposals ---------------------------------------------------------------

export type RuleType = 'fixed' | 'per_person' | 'average';

export interface ConventionRule {
  id: string;
  utility: string;
  unit: string;
  ruleType: string;
  monthlyValue: number | null;
  perPersonValue: number | null;
  averageMonths: number | null;
  validFrom: string;
  validUntil: string;
}

export interface Convention extends ConventionRule {
  isAuto: boolean;
}

export interface Proposal extends ConventionRule {
  reason: string;
  status: string;
  decisionNote: string;
}

function readRule(raw: Record<string, unknown>): ConventionRule {
  const utility = obj(raw.utility_type ?? raw.utility);
  return {
    id: text(raw.id),
    utility: text(utility.name),
    unit: text(utility.unit),
    ruleType: text(raw.rule_type),
    monthlyValue: quantity(raw.monthly_value),
    perPersonValue: quantity(raw.per_person_value),
    averageMonths: integer(raw.average_months),
    validFrom: text(raw.valid_from),
    validUntil: text(raw.valid_until),
  };
}

export const readConvention = (raw: Record<string, unknown>): Convention => ({ ...readRule(raw), isAuto: raw.is_auto === true });

export const readProposal = (raw: Record<string, unknown>): Proposal => ({
  ...readRule(raw),
  reason: text(raw.reason),
  status: text(raw.status),
  decisionNote: text(raw.decision_note),
});

export const PROPOSAL_STATUS: Record<string, { label: string; tone: Tone }> = {
  pending: { label: 'În așteptare', tone: 'info' },
  approved: { label: 'Aprobată', tone: 'ok' },
  rejected: { label: 'Respinsă', tone: 'danger' },
  withdrawn: { label: 'Retrasă', tone: 'neutral' },
};

/** "4,5 mc / lună", "3,2 mc / persoană / lună", "Automat: media ultimelor 6 luni". */
export function ruleText(r: Pick<ConventionRule, 'ruleType' | 'monthlyValue' | 'perPersonValue' | 'averageMonths' | 'unit'>): string {
  const unit = r.unit ? ` ${r.unit}` : '';
  if (r.ruleType === 'per_person') return `${quantityText(r.perPersonValue)}${unit} / persoană / lună`;
  if (r.ruleType === 'average') return `Automat: media ultimelor ${r.averageMonths ?? 6} luni`;
  return `${quantityText(r.monthlyValue)}${unit} / lună`;
}

/** "din 01.04.2026 până la 31.03.2027", or "din 01.04.2026, fără dată de sfârșit". */
export function validityText(from: string, until: string): string {
  return `din ${formatDate(from)}${until ? ` până la ${formatDate(until)}` : ', fără dată de sfârșit'}`;
}

const MONTHS = ['Ianuarie', 'Februarie', 'Martie', 'Aprilie', 'Mai', 'Iunie', 'Iulie', 'August', 'Septembrie', 'Octombrie', 'Noiembrie', 'Decembrie'];

/** The months a convention may start: the current one and the eleven after it ("2026-04", "Aprilie 2026"). */
export function startMonths(year: number, month: number): { value: string; label: string }[] {
  return Array.from({ length: 12 }, (_, i) => {
    const index = year * 12 + (month - 1) + i;
    const y = Math.floor(index / 12);
    const m = (index % 12) + 1;
    return { value: `${y}-${String(m).padStart(2, '0')}`, label: `${MONTHS[m - 1]} ${y}` };
  });
}

export interface ProposalForm {
  utilityTypeId: string;
  ruleType: RuleType;
  value: string;
  averageMonths: string;
  fromMonth: string;
  months: string;
  reason: string;
}

/** The value field's message: a typed text that does not read as a quantity above zero. */
export function proposalValueError(form: ProposalForm): string {
  if (form.ruleType === 'average' || form.value.trim() === '') return '';
  const v = readTypedIndex(form.value);
  return v === null || v <= 0 ? 'Scrie o cantitate validă, mai mare de 0 (ex. 4,5).' : '';
}

/** Sending needs a utility, a reason of at least 3 characters, and a value above zero unless averaged. */
export function mayPropose(form: ProposalForm): boolean {
  if (!form.utilityTypeId || form.reason.trim().length < 3) return false;
  if (form.ruleType === 'average') return true;
  const v = readTypedIndex(form.value);
  return v !== null && v > 0;
}

export function proposalBody(apartmentId: string, form: ProposalForm): Record<string, unknown> {
  const value = readTypedIndex(form.value);
  return {
    apartment_id: apartmentId,
    utility_type_id: form.utilityTypeId,
    rule_type: form.ruleType,
    ...(form.ruleType === 'fixed' ? { monthly_value: value } : {}),
    ...(form.ruleType === 'per_person' ? { per_person_value: value } : {}),
    ...(form.ruleType === 'average' ? { average_months: Number(form.averageMonths) } : {}),
    from_month: form.fromMonth,
    months: Number(form.months),
    reason: form.reason.trim(),
  };
}

// ---- photo reading ---------------------------------------------------------------------------

export interface PhotoReading {
  photoId: string;
  readable: boolean;
  proposedIndex: number | null;
  confidence: number | null;
  serial: string;
  serialMatches: boolean | null;
  warning: string;
}

export function readPhotoReading(raw: unknown): PhotoReading {
  const d = obj(obj(raw).data ?? raw);
  return {
    photoId: text(d.photo_id),
    readable: d.readable === true,
    proposedIndex: quantity(d.proposed_index),
    confidence: quantity(d.confidence),
    serial: text(d.serial),
    serialMatches: d.serial_matches === true ? true : d.serial_matches === false ? false : null,
    warning: text(d.warning),
  };
}

/** The confidence badge: rounded percent, positive from 75 %. */
export function confidenceBadge(confidence: number): { text: string; tone: Tone } {
  const n = Math.round(confidence);
  return { text: `încredere ${n}%`, tone: n >= 75 ? 'ok' : 'warn' };
}

/** The index as the field shows it: three decimals at most, decimal comma, no grouping. */
export function typedIndexText(index: number): string {
  const fixed = (Math.round(index * 1000) / 1000).toFixed(3).replace(/\.?0+$/, '');
  return fixed.replace('.', ',');
}
