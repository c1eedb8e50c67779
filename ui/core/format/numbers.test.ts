import { describe, expect, it } from 'vitest';
import {
  clamp, formatDecimal, formatDecimalPlain, formatInteger, formatLei, formatLeiRounded, formatMoney,
  formatMoneyOrDash, formatPercent, formatQuantity, round2, roundTo, sameAmount, toNumber,
} from './numbers';

describe('toNumber', () => {
  it.each<[unknown, number]>([
    [12.5, 12.5], ['1234.50', 1234.5], ['-3', -3], [null, 0], [undefined, 0], ['', 0], ['  ', 0],
    ['abc', 0], [NaN, 0], [Infinity, 0], ['Infinity', 0], [{}, 0], [true, 0],
  ])('%j gives %d', (input, expected) => expect(toNumber(input)).toBe(expected));
});

describe('formatMoney and its relatives', () => {
  it.each<[unknown, string]>([
    [99999.99, '99.999,99'], [9999.99, '9.999,99'], [1000, '1.000,00'], [999.99, '999,99'],
    ['12345.5', '12.345,50'], [null, '0,00'], ['', '0,00'], ['abc', '0,00'], [NaN, '0,00'],
    [0, '0,00'], [-1234.5, '-1.234,50'], [-0.001, '0,00'], [1234567.891, '1.234.567,89'],
    [50.005, '50,01'], [1.005, '1,01'], [0.125, '0,13'], [-0.125, '-0,13'], [1e21, '1.000.000.000.000.000.000.000,00'],
    [0.0000001, '0,00'], [9.995, '10,00'],
  ])('formatMoney(%j) = %s', (input, expected) => expect(formatMoney(input)).toBe(expected));

  it('adds the currency or a dash', () => {
    expect(formatLei(12500)).toBe('12.500,00 lei');
    expect(formatLeiRounded(12500.4)).toBe('12.500 lei');
    expect(formatLeiRounded(12500.5)).toBe('12.501 lei');
    expect(formatMoneyOrDash(0)).toBe('—');
    expect(formatMoneyOrDash('0.00')).toBe('—');
    expect(formatMoneyOrDash(null)).toBe('—');
    expect(formatMoneyOrDash(5)).toBe('5,00');
  });
});

describe('integers, quantities and decimals', () => {
  it.each<[string, () => string, string]>([
    ['integer half up', () => formatInteger(12345.5), '12.346'],
    ['integer negative half towards +∞', () => formatInteger(-2.5), '-2'],
    ['integer below half', () => formatInteger(1234.49), '1.234'],
    ['quantity trims zeros', () => formatQuantity(12.5), '12,5'],
    ['quantity three decimals', () => formatQuantity(1234.56789), '1.234,568'],
    ['quantity whole', () => formatQuantity('7.000'), '7'],
    ['decimal n=1', () => formatDecimal(1234.56, 1), '1.234,6'],
    ['decimal n=0', () => formatDecimal(2.5, 0), '3'],
    ['plain', () => formatDecimalPlain(1234.5678, 2), '1234,57'],
    ['plain trims', () => formatDecimalPlain(1234.5, 2), '1234,5'],
    ['plain whole', () => formatDecimalPlain(12000, 2), '12000'],
    ['percent', () => formatPercent(12.345), '12,3%'],
    ['percent n=2', () => formatPercent(12.345, 2), '12,35%'],
    ['percent n=0', () => formatPercent(1234.5, 0), '1235%'],
    ['percent pads', () => formatPercent(5), '5,0%'],
  ])('%s', (_name, run, expected) => expect(run()).toBe(expected));
});

describe('rounding', () => {
  it.each<[number, number, number]>([
    [2.5, 0, 3], [-2.5, 0, -2], [0.125, 2, 0.13], [-0.125, 2, -0.12], [1.005, 2, 1], [1234.5678, 2, 1234.57],
  ])('roundTo(%d, %d) = %d (plain double product)', (v, n, expected) => expect(roundTo(v, n)).toBe(expected));

  it.each<[number, number]>([
    [50.005, 50.01], [1.005, 1.01], [1.015, 1.02], [-50.005, -50], [-1.006, -1.01], [4.515, 4.52],
    [21.5 * 0.21, 4.52], [0.1 + 0.2, 0.3], [123.454, 123.45], [1e-9, 0], [100, 100],
  ])('round2(%d) = %d on the decimal value', (v, expected) => expect(round2(v)).toBe(expected));

  it('compares amounts within a tolerance and clamps', () => {
    expect(sameAmount(10, 10.009)).toBe(true);
    expect(sameAmount(10, 10.02)).toBe(false);
    expect(clamp(5, 0, 3)).toBe(3);
    expect(clamp(-1, 0, 3)).toBe(0);
    expect(clamp(2, 0, 3)).toBe(2);
  });
});
