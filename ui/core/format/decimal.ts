// Decimal rounding done on the number's shortest decimal text, so that
// 50.005 rounds as the 50.005 the user sees and not as its binary neighbour.

export type HalfMode = 'ceil' | 'expand';

interface DecimalParts {
  negative: boolean;
  digits: string; // integer and fraction digits without the point, no sign
  pointAt: number; // number of integer digits in `digits`
}

/** Splits a finite number into its shortest decimal digits (handles exponent forms). */
function decimalParts(value: number): DecimalParts {
  const negative = value < 0 || Object.is(value, -0);
  const text = Math.abs(value).toString();
  const [mantissa, exponentText] = text.split('e');
  const exponent = exponentText ? Number(exponentText) : 0;
  const [intPart, fracPart = ''] = mantissa.split('.');
  let digits = intPart + fracPart;
  let pointAt = intPart.length + exponent;
  if (pointAt < 0) {
    digits = '0'.repeat(-pointAt) + digits;
    pointAt = 0;
  }
  if (pointAt > digits.length) digits = digits + '0'.repeat(pointAt - digits.length);
  return { negative, digits, pointAt };
}

/** Adds one to a string of decimal digits. */
function incrementDigits(digits: string): string {
  const chars = digits.split('');
  let i = chars.length - 1;
  while (i >= 0) {
    if (chars[i] === '9') {
      chars[i] = '0';
      i -= 1;
    } else {
      chars[i] = String(Number(chars[i]) + 1);
      return chars.join('');
    }
  }
  return '1' + chars.join('');
}

export interface RoundedDecimal {
  negative: boolean;
  integer: string; // without leading zeros, "0" at least
  fraction: string; // exactly `decimals` digits
}

/**
 * Rounds a finite number to `decimals` places on its decimal text.
 * `ceil` sends halves towards +∞ (the money rule), `expand` away from zero
 * (the display rule). A result of zero never carries a minus sign.
 */
export function roundDecimal(value: number, decimals: number, mode: HalfMode): RoundedDecimal {
  if (!Number.isFinite(value)) return { negative: false, integer: '0', fraction: '0'.repeat(decimals) };
  const { negative, digits, pointAt } = decimalParts(value);
  const keep = pointAt + decimals;
  let kept = digits.slice(0, keep).padEnd(keep, '0');
  const rest = digits.slice(keep);
  if (rest.length > 0) {
    const first = rest.charCodeAt(0) - 48;
    const beyondHalf = /[1-9]/.test(rest.slice(1));
    let up: boolean;
    if (first > 5 || (first === 5 && beyondHalf)) up = true;
    else if (first < 5) up = false;
    else up = mode === 'expand' || !negative; // an exact half
    if (up) kept = incrementDigits(kept === '' ? '0' : kept);
  }
  if (kept === '') kept = '0';
  const intLen = kept.length - decimals;
  let integer = intLen > 0 ? kept.slice(0, intLen) : '0';
  const fraction = intLen >= 0 ? kept.slice(intLen) : kept.padStart(decimals, '0');
  integer = integer.replace(/^0+(?=\d)/, '');
  const isZero = /^0*$/.test(integer) && /^0*$/.test(fraction);
  return { negative: negative && !isZero, integer, fraction };
}

/** The rounded value as a number. */
export function roundedNumber(value: number, decimals: number, mode: HalfMode): number {
  if (!Number.isFinite(value)) return value;
  const r = roundDecimal(value, decimals, mode);
  const text = `${r.negative ? '-' : ''}${r.integer}${r.fraction ? '.' + r.fraction : ''}`;
  return Number(text);
}
