import { describe, expect, it } from 'vitest';
import {
  anomalyText,
  canApply,
  checkSettings,
  CAP_ERROR,
  daysText,
  formOf,
  GRACE_ERROR,
  RATE_ERROR,
  readPenalty,
  readSettings,
  readSimulation,
  reasonValid,
  settingsBody,
  skippedText,
  waivableIds,
  waiverSubject,
  type PenaltyRow,
} from './penalties.logic';

describe('settings', () => {
  it('reads the first member present, with defaults and whole grace days', () => {
    expect(readSettings(undefined)).toEqual({ enabled: true, rate: 0.2, graceDays: 30, cap: 100 });
    expect(readSettings({ enabled: false, daily_rate: '0.1', start_after_days: 14.6, max_percentage: 50 }))
      .toEqual({ enabled: false, rate: 0.1, graceDays: 15, cap: 50 });
    expect(readSettings({ enabled: 'no', rate_per_day: 0.05, daily_rate: 0.1 })).toMatchObject({ enabled: true, rate: 0.05 });
    expect(formOf({ enabled: true, rate: 0.15, graceDays: 30, cap: 100 })).toEqual({ enabled: true, rate: '0,15', grace: '30', cap: '100' });
  });

  it.each([
    ['0,2', '30', '100', {}],
    ['0', '0', '0', {}],
    ['0,25', '30', '100', { rate: RATE_ERROR }],
    ['0,2', '2,5', '100', { grace: GRACE_ERROR }],
    ['0,2', '-1', '100,5', { grace: GRACE_ERROR, cap: CAP_ERROR }],
    ['o,1', '30', '100', { rate: RATE_ERROR }],
    ['', '', 'abc', { rate: RATE_ERROR, grace: GRACE_ERROR, cap: CAP_ERROR }],
  ])('rate %s, grace %s, cap %s', (rate, grace, cap, errors) => {
    const result = checkSettings({ enabled: true, rate, grace, cap });
    expect(result.errors).toEqual(errors);
    expect(result.values === null).toBe(Object.keys(errors).length > 0);
  });

  it('sends every setting under both of its names', () => {
    const { values } = checkSettings({ enabled: false, rate: '0,1', grace: '15', cap: '80' });
    expect(settingsBody(values!)).toEqual({
      settings: { penalties: { enabled: false, rate_per_day: 0.1, daily_rate: 0.1, start_day_after_due: 15, start_after_days: 15, max_percent: 80, max_percentage: 80 } },
    });
  });
});

const row = (id: string, status: string, amount = 10): PenaltyRow => readPenalty({ id, status, amount, apartment_number: id, bill_period: 'Martie 2025' })!;

describe('rows and waivers', () => {
  it.each([
    ['calculated', 'calculated', 0],
    ['ACTIVE', 'applied', 10],
    ['paid', 'paid', 10],
    ['canceled', 'cancelled', 0],
    ['waived', 'exempted', 0],
    ['pending', 'unknown', 0],
  ])('status %s reads as %s with applied %s', (status, state, applied) => {
    expect(row('1', status)).toMatchObject({ state, applied });
  });

  it('drops rows without id and reads the fallbacks', () => {
    expect(readPenalty({ amount: 3 })).toBeNull();
    expect(readPenalty({ id: 4, apartment: '7', period: '2025-02', penalty_rate: 0.2, days_overdue: 20.6, created_at: '2025-03-01' }))
      .toMatchObject({ apartment: '7', period: '2025-02', rate: 0.2, days: 21, calculatedAt: '2025-03-01' });
  });

  it('sends only selected rows that are neither waived nor paid', () => {
    const rows = [row('1', 'active'), row('2', 'waived'), row('3', 'paid'), row('4', 'calculated'), row('5', 'active')];
    expect(waivableIds(rows, new Set(['1', '2', '3', '4']))).toEqual(['1', '4']);
  });

  it('words the subject, the reason rule, the skipped count and the days', () => {
    expect(waiverSubject([row('5', 'active', 12.5)])).toBe('Ap. 5 · Martie 2025 · 12,50 lei');
    expect(waiverSubject([row('1', 'active', 0.1), row('2', 'active', 0.2)])).toBe('2 penalizări selectate · 0,30 lei');
    expect([reasonValid(' abcd '), reasonValid('AG 12')]).toEqual([false, true]);
    expect([skippedText([]), skippedText([1]), skippedText(Array(20).fill(0))]).toEqual([null, '1 sărită (lună închisă sau deja scutite)', '20 de sărite (lună închisă sau deja scutite)']);
    expect([daysText(1), daysText(5), daysText(20), daysText(101)]).toEqual(['1 zi', '5 zile', '20 de zile', '101 zile']);
  });
});

describe('simulation', () => {
  const sim = (anomaly: boolean) => readSimulation({
    preview_token: 't1',
    data: [{ apartment_number: '3', penalties_before: 1, penalties_after: 2, debt_before: 100, debt_after: 150, debt_delta: 50 }],
    totals: { apartments: 1, bills: 2, penalties_before: 1, penalties_after: 2.1, debt_delta: 50, unexplained: 48.9, anomaly, anomaly_apartments: 1 },
    meta: { current_page: 1, last_page: 3, total: 41 },
  });

  it('keeps the application closed until an anomaly is confirmed', () => {
    expect(canApply(sim(true), false, false, false)).toBe(false);
    expect(canApply(sim(true), false, true, false)).toBe(true);
    expect(canApply(sim(false), false, false, false)).toBe(true);
    expect(canApply(sim(false), true, false, false)).toBe(false);
    expect(canApply(sim(false), false, false, true)).toBe(false);
    expect(canApply(null, false, true, false)).toBe(false);
  });

  it('explains the part of the debt the penalties do not', () => {
    const s = sim(true);
    expect([s.page, s.lastPage, s.total]).toEqual([1, 3, 41]);
    expect(anomalyText(s.totals)).toBe(
      'Atenție: datoria totală variază cu 50,00 lei, dar penalizările variază doar cu 1,10 lei. Diferența de 48,90 lei (1 apartament) nu vine din penalizări: calcularea rescrie și alte sume din lanțul de liste.',
    );
  });
});
