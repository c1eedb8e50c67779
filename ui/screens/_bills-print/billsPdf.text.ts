// How the payment list writes its figures, dates, periods and colours. Pure.
import { MONTH_NAMES } from '../../core/format';
import { roundDecimal } from '../../core/format/decimal';
import type { BillsPdfOptions } from './billsPdf.options';

export const DASH = '–';

/** Cedilla letters become the comma-below ones; control characters and the no-break space become blanks. */
export function cleanText(value: unknown): string {
  const text = value == null ? '' : String(value);
  return text
    .replace(/ş/g, 'ș')
    .replace(/Ş/g, 'Ș')
    .replace(/ţ/g, 'ț')
    .replace(/Ţ/g, 'Ț')
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u001f\u007f\u00a0]/g, ' ');
}

type NumberStyle = Pick<BillsPdfOptions, 'numberFormat'>;

function grouped(integer: string, style: NumberStyle): string {
  if (style.numberFormat === 'plain') return integer;
  const sep = style.numberFormat === 'en' ? ',' : '.';
  return integer.replace(/\B(?=(\d{3})+(?!\d))/g, sep);
}

function decimalMark(style: NumberStyle): string {
  return style.numberFormat === 'ro' ? ',' : '.';
}

/**
 * A sum of money: halves go up on the decimal text (1,005 → 1,01), and the sign comes from the
 * rounded figure, so a value that rounds to zero never prints "-0,00".
 */
export function formatMoneyCell(value: number, options: Pick<BillsPdfOptions, 'numberFormat' | 'decimals' | 'zeroAsDash'>): string {
  if (!Number.isFinite(value)) value = 0;
  if (options.zeroAsDash && Math.abs(value) < 0.005) return DASH;
  const r = roundDecimal(value, options.decimals, 'expand');
  const body = grouped(r.integer, options) + (r.fraction ? decimalMark(options) + r.fraction : '');
  return (r.negative ? '-' : '') + body;
}

/** A consumption: three decimals with one trailing zero removed (12,5 → 12,50; 3 → 3,00). */
export function formatQuantityCell(value: number, options: Pick<BillsPdfOptions, 'numberFormat' | 'zeroAsDash'>): string {
  if (!Number.isFinite(value)) value = 0;
  if (options.zeroAsDash && Math.abs(value) < 0.0005) return DASH;
  const r = roundDecimal(value, 3, 'expand');
  const fraction = r.fraction.endsWith('0') ? r.fraction.slice(0, -1) : r.fraction;
  return (r.negative ? '-' : '') + grouped(r.integer, options) + decimalMark(options) + fraction;
}

/** Surfaces and shares: a dash for zero, else the money format without its dash rule. */
export function formatAreaCell(value: number, options: Pick<BillsPdfOptions, 'numberFormat' | 'decimals'>): string {
  if (!Number.isFinite(value) || Math.abs(value) < 0.0005) return DASH;
  return formatMoneyCell(value, { ...options, zeroAsDash: false });
}

export function formatIntegerCell(value: number, options: Pick<BillsPdfOptions, 'zeroAsDash'>): string {
  const n = Number.isFinite(value) ? Math.round(value) : 0;
  if (n === 0 && options.zeroAsDash) return DASH;
  return String(n);
}

const SHORT_MONTHS = ['IAN', 'FEB', 'MAR', 'APR', 'MAI', 'IUN', 'IUL', 'AUG', 'SEP', 'OCT', 'NOI', 'DEC'];

export function upperRo(text: string): string {
  return text.toLocaleUpperCase('ro');
}

/** "Iulie 2026" or "LUNA IUL26"; in capitals with `titleUppercase`. */
export function periodText(year: number, month: number, options: Pick<BillsPdfOptions, 'periodFormat' | 'titleUppercase'>): string {
  const m = Math.min(12, Math.max(1, Math.round(month)));
  const text =
    options.periodFormat === 'short'
      ? `LUNA ${SHORT_MONTHS[m - 1]}${String(year).slice(-2).padStart(2, '0')}`
      : `${MONTH_NAMES[m - 1]} ${year}`;
  return options.titleUppercase ? upperRo(text) : text;
}

export function titleText(options: Pick<BillsPdfOptions, 'title' | 'titleUppercase'>): string {
  const text = cleanText(options.title).trim() || 'Listă de plată';
  return options.titleUppercase ? upperRo(text) : text;
}

/** "2026-03-25" (or a timestamp starting with it) → "25.03.2026"; empty when unreadable. */
export function dayText(iso: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso ?? '');
  return m ? `${m[3]}.${m[2]}.${m[1]}` : '';
}

/** The local date and time of the machine, "dd.mm.yyyy HH:MM". */
export function localStamp(date: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${p(date.getDate())}.${p(date.getMonth() + 1)}.${date.getFullYear()} ${p(date.getHours())}:${p(date.getMinutes())}`;
}

export type Rgb = [number, number, number];

export const FALLBACK_ACCENT: Rgb = [0.96, 0.51, 0.12];

/** Six or three hexadecimal digits, with or without "#"; empty means the association's orange. */
export function accentColour(accent: string): Rgb {
  let hex = String(accent ?? '').trim().replace(/^#/, '');
  if (hex === '') hex = 'F5821F';
  if (/^[0-9a-fA-F]{3}$/.test(hex)) hex = hex.split('').map((c) => c + c).join('');
  if (!/^[0-9a-fA-F]{6}$/.test(hex)) return FALLBACK_ACCENT;
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255) as Rgb;
}

/** The colour laid at `amount` opacity over white paper. */
export function tint(colour: Rgb, amount: number): Rgb {
  return colour.map((c) => 1 - amount * (1 - c)) as Rgb;
}

/** Words added to a line while it fits; an empty text gives one empty line. */
export function wrapWords(text: string, width: number, measure: (t: string) => number): string[] {
  const words = text.split(/\s+/).filter(Boolean);
  if (words.length === 0) return [''];
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const next = line ? `${line} ${word}` : word;
    if (line && measure(next) > width) {
      lines.push(line);
      line = word;
    } else {
      line = next;
    }
  }
  lines.push(line);
  return lines;
}

/** The text as it is when it fits, else shortened from the end and closed with "…". */
export function shorten(text: string, width: number, measure: (t: string) => number): string {
  if (measure(text) <= width) return text;
  const chars = [...text];
  while (chars.length > 0) {
    chars.pop();
    const candidate = `${chars.join('').trimEnd()}…`;
    if (measure(candidate) <= width) return candidate;
  }
  return '…';
}
