import { describe, expect, it } from 'vitest';
import { parseAmount } from './parse';

describe('parseAmount', () => {
  it.each<[string | null | undefined, number | null]>([
    ['1 234,56', 1234.56], ['1.234,56', 1234.56], ['1,234.56', 1234.56], ['1,5', 1.5], ['1.5', 1.5],
    ['1.234', 1.234], ['1.234.567', 1234567], ['1.234.567,8', 1234567.8], ['1,234,567', 1234.567],
    ['+12', 12], ['+5', 5], ['-0,5', -0.5], [',5', 0.5], ['.5', 0.5], ['5,', 5], ['-12', -12],
    ['1\u00A0234,56', 1234.56], ['1\u202F234,56', 1234.56], ["1'234.50", 1234.5], ['  42  ', 42],
    ['12a', null], ['', null], ['   ', null], ['\u00A0', null], [null, null], [undefined, null],
    ['−5', null], ['−', null], ['-', null], ['+', null], ['++5', null], ['1e3', null], ['Infinity', null],
    ['--1', null], ['1-2', null], ['abc', null], ['0x10', null], ['1'.repeat(400), null],
  ])('%j gives %j', (input, expected) => expect(parseAmount(input)).toBe(expected));
});
