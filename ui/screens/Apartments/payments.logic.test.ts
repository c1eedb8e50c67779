import { describe, expect, it } from 'vitest';
import { coveredParts, monthRows, movementLines, overviewFigures, periodLabel, refundedNote } from './payments.logic';

describe('payments overview figures', () => {
  it.each([
    { totals: { paid: 100, outstanding: 42.5, advance: 0, billed: 300, in_funds: 20 }, tone: 'danger', hint: undefined },
    { totals: { paid: 100, outstanding: 0, advance: 4.5, billed: 300, in_funds: 20 }, tone: 'ok', hint: 'avans 4,50 lei' },
    { totals: { paid: 0, outstanding: 0.004, advance: 0, billed: 0, in_funds: 0 }, tone: 'ok', hint: undefined },
    { totals: null, tone: 'ok', hint: undefined },
  ])('debt $totals.outstanding, advance $totals.advance', ({ totals, tone, hint }) => {
    const [paid, outstanding, billed, funds] = overviewFigures({ totals });
    expect(paid.label).toBe('Total plătit');
    expect(outstanding.tone).toBe(tone);
    expect(outstanding.hint).toBe(hint);
    expect(billed.label).toBe('Facturat (ultimele luni)');
    expect(funds.hint).toBe('rulment, reparații etc.');
  });
});

describe('payments overview tables', () => {
  it('labels periods and keeps what it cannot read', () => {
    expect(periodLabel('2026-02')).toBe('Februarie 2026');
    expect(periodLabel('2026-13')).toBe('2026-13');
    expect(periodLabel(null)).toBe('—');
  });

  it('shows a fund\'s first four movements with their receipts', () => {
    const movements = [1, 2, 3, 4, 5].map((n) => ({ date: `2026-0${n}-10`, type: 'contribution', receipt_number: String(n), amount: n }));
    const lines = movementLines({ movements: [{ date: null, type: 'withdrawal', amount: 7 }, ...movements] });
    expect(lines).toHaveLength(4);
    expect(lines[0]).toEqual({ text: '— · retragere', amount: '7,00 lei' });
    expect(lines[1].text).toBe('10.01.2026 · depunere · chitanța 1');
  });

  it('writes months with dashes for nothing and flags what is still owed', () => {
    const rows = monthRows({
      months: [
        { period: '2026-02', components: { intretinere: 120, restanta: 30, penalitati: 0, fond_reparatii: 5, fond_rulment: 0 }, due: 155, paid: 100, remaining: 55 },
        { period: '2026-01', components: { intretinere: 100 }, due: 100, paid: 100, remaining: 0 },
      ],
    });
    expect(rows[0].cells).toEqual(['120,00', '30,00', '—', '5,00', '—']);
    expect(rows[0]).toMatchObject({ label: 'Februarie 2026', due: '155,00', rest: '55,00', owing: true });
    expect(rows[1]).toMatchObject({ rest: '—', owing: false });
  });

  it.each([
    { p: { applied_to: [{ period: '2026-01', amount: 80 }, { period: '2026-02', amount: 0 }], advance: 4.5 }, parts: ['Ianuarie 2026 · 80,00 lei', 'avans 4,50 lei'] },
    { p: { applied_to: [], advance: 0 }, parts: ['—'] },
    { p: { amount: 25, fund_label: 'Fond lift', applied_to: [] }, parts: ['Fond lift · 25,00 lei'] },
    { p: {}, parts: ['—'] },
  ])('says what a payment covered: $parts', ({ p, parts }) => {
    expect(coveredParts(p)).toEqual(parts);
  });

  it('notes a refund only when there is one', () => {
    expect(refundedNote({ refunded: 12 })).toBe('restituit 12,00 lei');
    expect(refundedNote({ refunded: 0 })).toBeNull();
  });
});
