// Dates and working periods as Romanian users read them. "Today" is always
// the local calendar date of the user's machine.

export const MONTH_NAMES = [
  'Ianuarie', 'Februarie', 'Martie', 'Aprilie', 'Mai', 'Iunie',
  'Iulie', 'August', 'Septembrie', 'Octombrie', 'Noiembrie', 'Decembrie',
] as const;

export const MONTH_SHORT_NAMES = [
  'ian.', 'feb.', 'mar.', 'apr.', 'mai', 'iun.',
  'iul.', 'aug.', 'sept.', 'oct.', 'nov.', 'dec.',
] as const;

type DateInput = string | null | undefined;

function isEmpty(iso: DateInput): iso is null | undefined | '' {
  return iso == null || String(iso).trim() === '';
}

/** "2025-03-05" (or a timestamp) → "05.03.2025"; "—" when empty; unchanged when not Y-M-D. */
export function formatDate(iso: DateInput): string {
  if (isEmpty(iso)) return '—';
  const parts = String(iso).slice(0, 10).split('-');
  if (parts.length !== 3) return String(iso);
  const [y, m, d] = parts;
  return `${d.padStart(2, '0')}.${m.padStart(2, '0')}.${y}`;
}

/** "2025-03-05" → "5 martie 2025". */
export function formatDateLong(iso: DateInput): string {
  if (isEmpty(iso)) return '—';
  const parts = String(iso).slice(0, 10).split('-');
  if (parts.length !== 3) return formatDate(iso);
  const month = Number(parts[1]);
  if (!Number.isInteger(month) || month < 1 || month > 12) return formatDate(iso);
  const day = Number(parts[2]);
  const dayText = Number.isFinite(day) ? String(day) : parts[2];
  return `${dayText} ${MONTH_NAMES[month - 1].toLowerCase()} ${parts[0]}`;
}

/** "2025-03-05T14:30:00+02:00" → "05.03.2025, 14:30"; the date alone without a time. */
export function formatDateTime(iso: DateInput): string {
  if (isEmpty(iso)) return '—';
  const text = String(iso);
  const time = text.slice(11, 16);
  const date = formatDate(text);
  return time ? `${date}, ${time}` : date;
}

/** Local calendar date of `date` as YYYY-MM-DD. */
export function toIsoDate(date: Date): string {
  const y = String(date.getFullYear()).padStart(4, '0');
  const m = String(date.getMonth() + 1).padStart(2, '0');
  const d = String(date.getDate()).padStart(2, '0');
  return `${y}-${m}-${d}`;
}

/** Today's local calendar date as YYYY-MM-DD (never the UTC date). */
export function todayIso(): string {
  return toIsoDate(new Date());
}

/** Days since the epoch of a Y-M-D text, or null when it is not a real calendar date. */
function calendarDay(iso: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso.slice(0, 10));
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const ms = Date.UTC(y, m - 1, d);
  const check = new Date(ms);
  if (check.getUTCFullYear() !== y || check.getUTCMonth() !== m - 1 || check.getUTCDate() !== d) return null;
  return Math.round(ms / 86_400_000);
}

/** Whole days from today's local date to the date; negative for the past; null when not a date. */
export function daysUntil(iso: DateInput): number | null {
  if (isEmpty(iso)) return null;
  const target = calendarDay(String(iso));
  if (target === null) return null;
  const today = calendarDay(todayIso());
  return today === null ? null : target - today;
}

export function monthName(month: number): string {
  return Number.isInteger(month) && month >= 1 && month <= 12 ? MONTH_NAMES[month - 1] : String(month);
}

export function monthShortName(month: number): string {
  return Number.isInteger(month) && month >= 1 && month <= 12 ? MONTH_SHORT_NAMES[month - 1] : String(month);
}

/** (2025, 3) → "Martie 2025". */
export function formatPeriod(year: number, month: number): string {
  return `${monthName(month)} ${year}`;
}

/** (2025, 3) → "mar. 2025". */
export function formatPeriodShort(year: number, month: number): string {
  return `${monthShortName(month)} ${year}`;
}

/** year × 12 + month: orders and subtracts working periods. */
export function periodIndex(year: number, month: number): number {
  return year * 12 + month;
}
