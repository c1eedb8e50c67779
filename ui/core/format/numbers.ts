// Number and money formatting by Romanian rules ("." groups thousands, ","
// marks decimals). Grouping is done here rather than by the engine's ro-RO
// locale data, which leaves four-digit amounts ungrouped in some engines.
import { roundDecimal, roundedNumber } from './decimal';

/** Converts what the service sends (numbers or decimal strings) to a number; anything unusable gives 0. */
export function toNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string') {
    if (value.trim() === '') return 0;
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

function groupThousands(integer: string): string {
  return integer.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

/**
 * Formats with at least `minDecimals` and at most `maxDecimals` decimals,
 * halves rounded away from zero, optionally grouped.
 */
function formatNumber(value: unknown, minDecimals: number, maxDecimals: number, group = true): string {
  const r = roundDecimal(toNumber(value), maxDecimals, 'expand');
  let fraction = r.fraction;
  while (fraction.length > minDecimals && fraction.endsWith('0')) fraction = fraction.slice(0, -1);
  const integer = group ? groupThousands(r.integer) : r.integer;
  return `${r.negative ? '-' : ''}${integer}${fraction ? ',' + fraction : ''}`;
}

/** 99999.99 → "99.999,99"; 9999.99 → "9.999,99". */
export function formatMoney(value: unknown): string {
  return formatNumber(value, 2, 2);
}

/** 12500 → "12.500,00 lei". */
export function formatLei(value: unknown): string {
  return `${formatMoney(value)} lei`;
}

/** 12500.4 → "12.500 lei". */
export function formatLeiRounded(value: unknown): string {
  return `${formatNumber(value, 0, 0)} lei`;
}

/** "—" for zero, else `formatMoney`. */
export function formatMoneyOrDash(value: unknown): string {
  return toNumber(value) === 0 ? '—' : formatMoney(value);
}

/** Nearest integer (halves towards +∞), grouped: 12345.5 → "12.346". */
export function formatInteger(value: unknown): string {
  const rounded = roundedNumber(toNumber(value), 0, 'ceil');
  return formatNumber(rounded, 0, 0);
}

/** At most n decimals, no trailing zeros, grouped. */
export function formatDecimal(value: unknown, n: number): string {
  return formatNumber(value, 0, Math.max(0, Math.trunc(n)));
}

/** Quantities (meter readings): at most three decimals. 12.5 → "12,5". */
export function formatQuantity(value: unknown): string {
  return formatDecimal(value, 3);
}

/** `roundTo` at n decimals as plain digits, "," for the point, no grouping: 1234.5678, 2 → "1234,57". */
export function formatDecimalPlain(value: unknown, n: number): string {
  const rounded = roundTo(toNumber(value), n);
  const r = roundDecimal(rounded, Math.max(0, Math.trunc(n)), 'expand');
  let fraction = r.fraction;
  while (fraction.endsWith('0')) fraction = fraction.slice(0, -1);
  return `${r.negative ? '-' : ''}${r.integer}${fraction ? ',' + fraction : ''}`;
}

/** Fixed n decimals with "," and "%": 12.345 → "12,3%". */
export function formatPercent(value: unknown, n = 1): string {
  const d = Math.max(0, Math.trunc(n));
  return `${formatNumber(value, d, d, false)}%`;
}

/**
 * Rounds v × 10ⁿ to the nearest integer with halves towards +∞ and divides
 * back. The product is the plain double product, so roundTo(1.005, 2) is 1.
 */
export function roundTo(value: number, n: number): number {
  const factor = 10 ** n;
  return Math.round(value * factor) / factor;
}

/**
 * Money rounding to whole bani, halves towards +∞, done on the decimal value
 * the number stands for: round2(50.005) = 50.01, round2(-50.005) = -50.
 */
export function round2(value: number): number {
  return roundedNumber(value, 2, 'ceil');
}

/** Two amounts are equal when they differ by less than the tolerance (0.01 lei by default). */
export function sameAmount(a: number, b: number, tolerance = 0.01): boolean {
  return Math.abs(a - b) < tolerance;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
