import { describe, expect, it } from 'vitest';
import {
  balanceCard, creditCard, dueCard, dueHint, isEmptyHome, nextDueDate, readBreakdown, readHomeBill, readSummary, unpaidCard,
} from './residentHome.logic';

const bill = (over: Record<string, unknown>) =>
  readHomeBill({ id: 1, period: { label: 'Martie 2026' }, due_date: '2026-03-25', payable_amount: 10, status: 'generated', ...over });

describe('next due date', () => {
  it('takes the earliest date among bills that still ask money', () => {
    const bills = [
      bill({ id: 1, due_date: '2026-02-25', payable_amount: 0 }),
      bill({ id: 2, due_date: '2026-03-01', payable_amount: 0.005 }),
      bill({ id: 3, due_date: '2026-04-25', payable_amount: 5 }),
      bill({ id: 4, due_date: '2026-03-25', payable_amount: undefined, amount_to_pay: 7 }),
      bill({ id: 5, due_date: null, payable_amount: 100 }),
    ];
    expect(nextDueDate(bills)).toBe('2026-03-25');
    expect(nextDueDate([bill({ payable_amount: 0 })])).toBeNull();
  });

  it.each([
    [null, 'următoarea scadență', 'neutral'],
    [0, 'scade azi', 'warn'],
    [1, 'peste 1 zi', 'warn'],
    [3, 'peste 3 zile', 'warn'],
    [4, 'peste 4 zile', 'ok'],
    [25, 'peste 25 de zile', 'ok'],
    [-1, 'restantă de 1 zi', 'danger'],
    [-20, 'restantă de 20 de zile', 'danger'],
    [-113, 'restantă de 113 zile', 'danger'],
  ])('%s days', (days, hint, tone) => {
    expect(dueHint(days)).toEqual({ hint, tone });
  });

  it('shows the date with the hint, or a dash without one', () => {
    expect(dueCard([bill({})], () => 0)).toEqual({ value: '25.03.2026', hint: 'scade azi', tone: 'warn' });
    expect(dueCard([], () => 0)).toEqual({ value: '—', hint: 'nicio scadență încă', tone: 'neutral' });
  });
});

describe('summary cards', () => {
  it.each([
    [{ current_balance: 742.33, current_credit: 0, unpaid_bills_count: 2 }, ['742,33', 'de plătit', 'danger'], ['2', 'de rezolvat', 'warn'], 'neutral'],
    [{ current_balance: 0, current_credit: 15.5, unpaid_bills_count: -1 }, ['0,00', 'nu ai restanțe', 'ok'], ['0', 'totul e la zi', 'ok'], 'ok'],
    [{ current_balance: '12.50', current_credit: '0', unpaid_bills_count: 1.4 }, ['12,50', 'de plătit', 'danger'], ['1', 'de rezolvat', 'warn'], 'neutral'],
  ])('%j', (answer, balance, unpaid, creditTone) => {
    const s = readSummary(answer);
    expect(balanceCard(s)).toEqual({ value: balance[0], hint: balance[1], tone: balance[2] });
    expect(unpaidCard(s)).toEqual({ value: unpaid[0], hint: unpaid[1], tone: unpaid[2] });
    expect(creditCard(s).tone).toBe(creditTone);
  });

  it('is empty only with nothing at all', () => {
    const zero = readSummary({ current_balance: 0, current_credit: 0, unpaid_bills_count: 0 });
    expect(isEmptyHome(zero, [])).toBe(true);
    expect(isEmptyHome(zero, [{}])).toBe(false);
    expect(isEmptyHome(readSummary({ current_credit: 1 }), [])).toBe(false);
  });
});

describe('bill rows', () => {
  it('falls back for missing fields and shows a pending payment as processing', () => {
    const b = readHomeBill({ pending_payment: { payment_id: 3 }, status: 'overdue' });
    expect(b).toMatchObject({ id: 'factura', period: '—', dueDate: null, amount: 0 });
    expect(b.status).toMatchObject({ label: 'Plată în procesare', processing: true });
    expect(readHomeBill({}).status.label).toBe('Generată');
  });
});

describe('breakdown', () => {
  it('shows what came from past months, this month and what was paid', () => {
    const b = readBreakdown({
      period: { label: 'Martie 2026' }, payable_amount: 300, total_paid: 50, balance_brought_forward: 120,
      maintenance_arrears: 100, funds_brought_forward: 20, penalties_brought_forward: 0.004,
      line_items: [{ description: 'Apă rece', amount: 80 }, { category_name: 'Gaz', amount: 40 }, { provider_name: 'Enel', amount: 10 }, { amount: 5 }],
    });
    expect(b.title).toBe('Martie 2026');
    expect(b.past).toEqual([{ name: 'Întreținere restantă', amount: 100 }, { name: 'Fonduri restante', amount: 20 }]);
    expect(b.month.map((l) => l.name)).toEqual(['Apă rece', 'Gaz', 'Enel', 'Cheltuială']);
    expect(b.paid).toBe(50);
    expect(b.settled).toBe(false);
  });

  it('leaves out the sections that have nothing', () => {
    const b = readBreakdown({ amount_to_pay: 0.004, balance_brought_forward: 0, total_paid: 0 });
    expect(b).toMatchObject({ title: 'Luna aleasă', past: null, month: [], paid: null, settled: true });
  });
});
