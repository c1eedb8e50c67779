import { describe, expect, it } from 'vitest';
import {
  countText,
  deriveRow,
  explainTotal,
  figures,
  hasMore,
  lineViews,
  readBill,
  searchRows,
  supersededText,
  type RawBill,
} from './bills.logic';

const bill = (over: RawBill = {}): RawBill => ({
  id: 1,
  period: { year: 2025, month: 3 },
  apartment: { id: 10, number: '5', building: { name: 'Bloc 1' }, staircase: { name: 'A' } },
  due_date: '2099-01-01',
  total_amount: 200,
  repair_fund: 30,
  rolling_fund: 20,
  balance_brought_forward: 0,
  penalties: 0,
  total_due: 250,
  total_paid: 0,
  status: 'generated',
  ...over,
});

describe('reading a bill', () => {
  it.each([
    ['no rest given, paid more than due', { total_due: 100, total_paid: 120 }, 0, 0],
    ['no rest given, part paid', { total_due: '100.50', total_paid: '40.25' }, 60.25, 60.25],
    ['rest given, payable missing', { amount_to_pay: 30 }, 30, 30],
    ['payable null falls back to the rest', { amount_to_pay: 30, payable_amount: null }, 30, 30],
    ['payable given wins', { amount_to_pay: 30, payable_amount: 0 }, 30, 0],
  ])('%s', (_name, over, amountToPay, payable) => {
    const b = readBill(bill(over as RawBill));
    expect(b.amountToPay).toBe(amountToPay);
    expect(b.payable).toBe(payable);
  });

  it('reads the flat period members, missing amounts as 0 and the label from the month', () => {
    const b = readBill({ id: 'x', period_year: 2025, period_month: 1, total_due: 'abc' });
    expect(b.periodLabel).toBe('Ianuarie 2025');
    expect(b.totalDue).toBe(0);
    expect(b.number).toBe('—');
    expect(b.status).toBe('generated');
    expect(b.lines).toBeNull();
  });

  it('shows a pending online payment as processing whatever the stored status', () => {
    const row = deriveRow(readBill(bill({ status: 'overdue', pending_payment: { payment_id: 'p1', amount: 10 } })));
    expect(row.status).toBe('processing');
    expect(row.statusLabel).toBe('Plată în procesare');
    expect(row.collectable).toBe(false);
    expect(deriveRow(readBill(bill({ pending_payment: { amount: 10 } }))).status).toBe('generated');
  });
});

describe('rest of a superseded bill', () => {
  const superseded = (status: string) =>
    bill({ id: 2, status, amount_to_pay: 80, superseded_by: { id: 9, period: { year: 2025, month: 4, label: 'Aprilie 2025' } } });

  it('names the list that includes it', () => {
    expect(deriveRow(readBill(superseded('carried_forward'))).restText).toBe('inclusă în lista apr. 2025');
    expect(supersededText(readBill(superseded('carried_forward')))).toBe('Restul acestei liste (80,00 lei) este deja inclus în lista Aprilie 2025; se plătește acolo, nu de două ori.');
  });

  it.each([
    ['carried_forward', 0, 0],
    ['overdue', 80, 1],
  ])('adds to the outstanding figure only when %s is collectable', (status, outstanding, debtors) => {
    const f = figures([deriveRow(readBill(superseded(status)))]);
    expect(f.outstanding).toBe(outstanding);
    expect(f.debtors).toBe(debtors);
  });
});

describe('figures', () => {
  it('counts the same number on two staircases as two apartments and adds to the ban', () => {
    const rows = [
      bill({ id: 1, total_amount: 0.1, repair_fund: 0.2, rolling_fund: 0, total_due: 0.3, total_paid: 0.1 }),
      bill({ id: 2, apartment: { number: '5', building: 'Bloc 1', staircase: 'B' }, total_amount: 0.2, repair_fund: 0, rolling_fund: 0, total_due: 0.2, total_paid: 0 }),
      bill({ id: 3, status: 'paid', total_amount: 10, repair_fund: 0, rolling_fund: 0, total_due: 10, total_paid: 10 }),
    ].map((r) => deriveRow(readBill(r)));
    const f = figures(rows);
    expect(f.billed).toBe(10.5);
    expect(f.collected).toBe(10.1);
    expect(f.outstanding).toBe(0.4);
    expect(f.apartments).toBe(2);
    expect(f.debtors).toBe(2);
    expect(f.percent).toBe(96);
  });

  it('caps the ratio at 1 and gives 0 when nothing is billed', () => {
    expect(figures([deriveRow(readBill(bill({ total_amount: 10, repair_fund: 0, rolling_fund: 0, total_paid: 50 })))]).ratio).toBe(1);
    expect(figures([]).percent).toBe(0);
  });
});

describe('how the total is made', () => {
  it.each([
    ['parts add up: no note', { total_amount: 200, repair_fund: 30, rolling_fund: 20, balance_brought_forward: 50, total_due: 300 }, false, false],
    ['carried left out: informative', { total_amount: 200, repair_fund: 30, rolling_fund: 20, balance_brought_forward: 50, total_due: 250 }, true, false],
    ['one ban off is tolerated', { total_amount: 200, repair_fund: 30, rolling_fund: 20, balance_brought_forward: 50, total_due: 250.01 }, true, false],
    ['a real gap warns staff', { total_amount: 200, repair_fund: 30, rolling_fund: 20, balance_brought_forward: 0, total_due: 260 }, false, true],
    ['a carried balance of one ban is never informative', { total_amount: 200, repair_fund: 30, rolling_fund: 20, balance_brought_forward: 0.01, total_due: 250 }, false, false],
  ])('%s', (_name, over, informative, mismatch) => {
    const e = explainTotal(readBill(bill(over)), true);
    expect(e.informative).toBe(informative);
    expect(e.note !== null).toBe(informative);
    expect(e.mismatch !== null).toBe(mismatch);
  });

  it('keeps the difference warning from residents', () => {
    expect(explainTotal(readBill(bill({ total_due: 260 })), false).mismatch).toBeNull();
    expect(explainTotal(readBill(bill({ total_due: 260 })), true).mismatch).toBe(
      'Atenție: totalul din baza de date diferă cu 10,00 lei de suma rândurilor de mai sus.',
    );
  });
});

describe('expense rows', () => {
  it('orders by sort order and explains quantity, method, chip and the invoice share', () => {
    const b = readBill(bill({
      line_items: [
        { id: 2, description: 'Apă rece', category: { name: 'Apă' }, amount: 40, quantity: 4.5, unit: 'mc', unit_price: 8.888, sort_order: 2 },
        { id: 1, description: 'Curățenie', category_name: ' curățenie ', amount: 20, distribution_method: 'per_person', total_invoice_amount: 20.004, sort_order: 1 },
        { id: 3, description: 'Lift', amount: 5, distribution_method: 'per_lift', total_invoice_amount: 400, sort_order: 3 },
      ],
    }));
    const views = lineViews(b.lines ?? []);
    expect(views.map((v) => v.line.id)).toEqual(['1', '2', '3']);
    expect(views[0]).toMatchObject({ chip: null, detail: 'pe persoană', ofInvoice: null });
    expect(views[1]).toMatchObject({ chip: 'Apă', detail: '4,5 mc × 8,89 lei' });
    expect(views[2]).toMatchObject({ detail: 'per_lift', ofInvoice: 'din factura de 400,00 lei' });
  });
});

describe('paging and counts', () => {
  it.each([
    [1, 3, 10, true],
    [3, 3, 400, false],
    [1, null, 400, true],
    [1, null, 399, false],
  ])('page %s of last %s with %s rows: more = %s', (page, last, received, more) => {
    expect(hasMore(page, last, received)).toBe(more);
  });

  it.each([
    [[3, 400, 812, true, false], '3 din 400 de liste încărcate'],
    [[1, 1, 1, false, true], '1 listă'],
    [[20, 20, 20, false, true], '20 de liste'],
    [[400, 400, 812, false, false], '400 din 812 liste'],
  ])('%j → %s', ([shown, loaded, total, searching, all], expected) => {
    expect(countText(shown as number, loaded as number, total as number, searching as boolean, all as boolean)).toBe(expected);
  });

  it('searches every word, folded, over number, period, status and amounts', () => {
    const rows = [bill({ id: 1 }), bill({ id: 2, apartment: { number: '12', staircase: 'B' }, status: 'paid' })].map((r) => deriveRow(readBill(r)));
    expect(searchRows(rows, 'PLATITA 12').map((r) => r.id)).toEqual(['2']);
    expect(searchRows(rows, 'mar. 250,00').map((r) => r.id)).toEqual(['1', '2']);
  });
});
