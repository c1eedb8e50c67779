import { beforeEach, describe, expect, it } from 'vitest';
import { defaultPeriod, parsePeriodQuery, periodFromUrl, periodQuery, shiftPeriod, workPeriod } from './workPeriod';

describe('working period', () => {
  beforeEach(() => {
    window.history.replaceState(null, '', '/admin/distribution');
    workPeriod.set({ year: 2024, month: 6 });
  });

  it.each([
    [new Date(2025, 0, 15), { year: 2024, month: 12 }],
    [new Date(2025, 2, 1, 0, 30), { year: 2025, month: 2 }],
  ])('defaults to the month before %s', (today, expected) => {
    expect(defaultPeriod(today)).toEqual(expected);
  });

  it.each([
    [{ year: 2024, month: 12 }, 1, { year: 2025, month: 1 }],
    [{ year: 2024, month: 1 }, -1, { year: 2023, month: 12 }],
    [{ year: 2024, month: 3 }, -27, { year: 2021, month: 12 }],
  ])('shiftPeriod(%j, %i)', (p, n, expected) => {
    expect(shiftPeriod(p, n)).toEqual(expected);
  });

  it('ignores a shift past December 2099 or before January 2020', () => {
    workPeriod.set({ year: 2099, month: 12 });
    workPeriod.shift(1);
    expect(workPeriod.current()).toEqual({ year: 2099, month: 12 });
    workPeriod.set({ year: 2020, month: 1 });
    workPeriod.shift(-1);
    expect(workPeriod.current()).toEqual({ year: 2020, month: 1 });
  });

  it.each([
    ['?year=2024&month=3', { year: 2024, month: 3 }],
    ['year=2099&month=12', { year: 2099, month: 12 }],
    ['?year=2019&month=3', null],
    ['?year=2024&month=13', null],
    ['?year=2024', null],
    ['?year=2024&month=3.5', null],
    ['?year=abc&month=1', null],
  ])('parsePeriodQuery(%j)', (q, expected) => {
    expect(parsePeriodQuery(q)).toEqual(expected);
  });

  it('writes the query form, with or without the month', () => {
    expect(periodQuery({ year: 2024, month: 3 })).toBe('?year=2024&month=3');
    expect(periodQuery({ year: 2024, month: 3 }, true)).toBe('?year=2024');
    expect(periodQuery()).toBe('?year=2024&month=6');
  });

  it('set stores, announces and rewrites an address that holds the month, without a new entry', () => {
    window.history.replaceState(null, '', '/admin/distribution?year=2024&month=3&tab=x');
    const length = window.history.length;
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener('domusvera:period-changed', listener);
    workPeriod.set({ year: 2024, month: 5 });
    workPeriod.set({ year: 2024, month: 5 });
    workPeriod.set({ year: 2024, month: 0 });
    window.removeEventListener('domusvera:period-changed', listener);
    expect(seen).toEqual([{ year: 2024, month: 5 }]);
    expect(window.location.search).toBe('?year=2024&month=5&tab=x');
    expect(window.history.length).toBe(length);
    expect(JSON.parse(localStorage.getItem('domusvera.workPeriod')!)).toEqual({ year: 2024, month: 5 });
  });

  it('leaves an address without the month alone, and periodFromUrl adopts only valid periods', () => {
    workPeriod.set({ year: 2023, month: 2 });
    expect(window.location.search).toBe('');
    expect(periodFromUrl('?year=2022&month=11')).toEqual({ year: 2022, month: 11 });
    expect(workPeriod.current()).toEqual({ year: 2022, month: 11 });
    expect(periodFromUrl('?year=2022')).toEqual({ year: 2022, month: 11 });
  });
});
