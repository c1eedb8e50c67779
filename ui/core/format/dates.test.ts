import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  daysUntil, formatDate, formatDateLong, formatDateTime, formatPeriod, formatPeriodShort, monthName,
  monthShortName, periodIndex, todayIso,
} from './dates';

describe('date formatting', () => {
  it.each<[string, (v: string | null) => string, string | null, string]>([
    ['date', formatDate, '2025-03-05', '05.03.2025'],
    ['date of timestamp', formatDate, '2025-03-05T10:00:00Z', '05.03.2025'],
    ['date empty', formatDate, '', '—'],
    ['date null', formatDate, null, '—'],
    ['date partial unchanged', formatDate, '2025-03', '2025-03'],
    ['date not a date unchanged', formatDate, 'mâine', 'mâine'],
    ['long', formatDateLong, '2025-03-05', '5 martie 2025'],
    ['long december', formatDateLong, '2024-12-31T23:00:00+02:00', '31 decembrie 2024'],
    ['long bad month', formatDateLong, '2025-13-05', '05.13.2025'],
    ['long empty', formatDateLong, '', '—'],
    ['long partial', formatDateLong, '2025-03', '2025-03'],
    ['time', formatDateTime, '2025-03-05T14:30:00+02:00', '05.03.2025, 14:30'],
    ['time with blank', formatDateTime, '2025-03-05 14:30:59', '05.03.2025, 14:30'],
    ['time absent', formatDateTime, '2025-03-05', '05.03.2025'],
    ['time empty', formatDateTime, '', '—'],
  ])('%s', (_name, format, input, expected) => expect(format(input)).toBe(expected));

  it('names months and periods', () => {
    expect(formatPeriod(2025, 3)).toBe('Martie 2025');
    expect(formatPeriodShort(2025, 3)).toBe('mar. 2025');
    expect(formatPeriodShort(2025, 9)).toBe('sept. 2025');
    expect(monthName(12)).toBe('Decembrie');
    expect(monthName(13)).toBe('13');
    expect(monthShortName(5)).toBe('mai');
    expect(monthShortName(0)).toBe('0');
    expect(periodIndex(2025, 1) - periodIndex(2024, 12)).toBe(1);
  });
});

describe('daysUntil and today', () => {
  afterEach(() => vi.useRealTimers());

  it('counts local calendar days, not UTC ones', () => {
    // 00:30 local time on 6 March: the UTC date may still be 5 March.
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 2, 6, 0, 30));
    expect(todayIso()).toBe('2025-03-06');
    expect(daysUntil('2025-03-06')).toBe(0);
    expect(daysUntil('2025-03-07T08:00:00+02:00')).toBe(1);
    expect(daysUntil('2025-03-01')).toBe(-5);
    expect(daysUntil('2025-04-06')).toBe(31);
    expect(daysUntil('2026-03-06')).toBe(365);
  });

  it('is null for empty or impossible dates', () => {
    expect(daysUntil('')).toBeNull();
    expect(daysUntil(null)).toBeNull();
    expect(daysUntil('2025-02-30')).toBeNull();
    expect(daysUntil('nu')).toBeNull();
  });
});
