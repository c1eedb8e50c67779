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
  proposals: Record<string, unknown>[];
  conventions: Record<string, unknown>[];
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
    proposals: list(d.proposals),
    conventions: list(d.conventions),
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
