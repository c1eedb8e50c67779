import { describe, expect, it } from 'vitest';
import {
  duplicateLine,
  figures,
  filterRows,
  invoiceBody,
  invoiceChecks,
  newDraft,
  overdueTitle,
  periodLabel,
  readInvoice,
  readScannedTotal,
  readStoredPeriod,
  scopeSentence,
  shiftRegisterPeriod,
  vatText,
  withIssueDate,
  withNet,
  withRate,
  withTotal,
  type InvoiceDraft,
  type RawInvoice,
} from './providerInvoices.logic';

const TODAY = '2026-03-16';
const inv = (extra: Partial<RawInvoice>): RawInvoice => ({
  id: 1,
  provider_name: 'Apa Nova',
  expense_category_name: 'Apă rece',
  invoice_number: 'ANB 7',
  period: { year: 2026, month: 2 },
  amount_total: 100,
  amount_paid: 0,
  status: 'pending',
  ...extra,
});

describe('a register row', () => {
  it.each([
    ['paid 99,996 of 100 is paid (half-ban tolerance)', { amount_paid: 99.996 }, 'paid', 'Plătită', 'ok'],
    ['paid with a date shows the day it was paid', { amount_paid: '100.00', paid_at: '2026-03-06T12:00:00+02:00' }, 'paid', 'Achitată 06.03', 'ok'],
    ['a part paid', { amount_paid: 40 }, 'partial', 'Parțial plătită', 'warn'],
    ['nothing paid, due later', { due_date: '2026-03-31' }, 'unpaid', 'Neplătită', 'neutral'],
    ['due yesterday and unpaid is overdue', { due_date: '2026-03-15' }, 'unpaid', 'Restantă', 'danger'],
    ['a payment sent and not confirmed keeps the overdue tone', { due_date: '2026-03-15', bank_confirmation_pending: true, bank_confirmation_pending_days: 9 }, 'unpaid', 'Trimisă, neconfirmată · 9 z', 'danger'],
    ['a payment sent on time is a warning', { due_date: '2026-03-31', bank_confirmation_pending: true }, 'unpaid', 'Trimisă, neconfirmată · 0 z', 'warn'],
    ['cancelled by the service', { status: 'cancelled', due_date: '2026-01-01' }, 'cancelled', 'Anulată', 'neutral'],
    ['overpaid is paid', { amount_paid: 120 }, 'paid', 'Plătită', 'ok'],
  ] as const)('%s', (_name, extra, state, badge, tone) => {
    const row = readInvoice(inv(extra), TODAY);
    expect(row.state).toBe(state);
    expect(row.badge).toBe(badge);
    expect(row.tone).toBe(tone);
  });

  it('reads names from the nested records and the period as a short label', () => {
    const row = readInvoice({ id: 7, provider: { id: 3, name: 'Enel' }, category: { id: 4, name: 'Lumină' }, period: { year: '2026', month: '9' }, amount_total: '10.5' }, TODAY);
    expect(row).toMatchObject({ id: '7', providerId: '3', providerName: 'Enel', categoryId: '4', categoryName: 'Lumină', periodLabel: 'sept. 2026', total: 10.5, rest: 10.5 });
    expect(readInvoice({ id: 8 }, TODAY).periodLabel).toBe('—');
  });

  it.each([
    [1, 'Restantă de 1 zi'],
    [2, 'Restantă de 2 zile'],
    [19, 'Restantă de 19 zile'],
    [20, 'Restantă de 20 de zile'],
    [101, 'Restantă de 101 zile'],
  ])('counts %i days of delay in Romanian', (n, text) => expect(overdueTitle(n)).toBe(text));
});

describe('figures and filters', () => {
  const rows = [
    readInvoice(inv({ id: 1, amount_total: 100, amount_paid: 100 }), TODAY),
    readInvoice(inv({ id: 2, amount_total: 250.5, amount_paid: 50.25, due_date: '2026-03-01', invoice_number: 'TEB 1', provider_name: 'Termoenergetica' }), TODAY),
    readInvoice(inv({ id: 3, amount_total: 999, status: 'cancelled' }), TODAY),
    readInvoice(inv({ id: 4, amount_total: 10, amount_paid: 9.996 }), TODAY),
  ];

  it('adds up what is not cancelled, the rest above half a ban and the overdue', () => {
    expect(figures(rows)).toEqual({ billed: 360.5, paid: 160.25, rest: 200.25, overdueCount: 1, overdueAmount: 200.25 });
  });

  it('filters by state and by every word of the folded search', () => {
    expect(filterRows(rows, { state: 'paid', search: '' }).map((r) => r.id)).toEqual(['1', '4']);
    expect(filterRows(rows, { state: '', search: 'termo teb' }).map((r) => r.id)).toEqual(['2']);
    expect(filterRows(rows, { state: '', search: 'APĂ RECE' }).length).toBe(4);
  });

  it.each([
    [100, true, false, { year: '2026', month: '2' }, 'Cifrele de mai sus sunt calculate doar peste cele 100 de facturi încărcate din februarie 2026 — mai există pagini necerute.'],
    [3, false, true, { year: '2026', month: '' }, 'Cifrele de mai sus sunt calculate peste rândurile afișate acum din anul 2026.'],
    [1, false, false, { year: '', month: '' }, 'Cifrele de mai sus sunt calculate peste toate facturile din toate perioadele.'],
  ])('says what the figures cover (%i loaded)', (n, more, filtered, period, text) => {
    expect(scopeSentence(n, more, filtered, period)).toBe(text);
  });
});

describe('the period bar', () => {
  it.each([
    [{ year: '2026', month: '1' }, -1, { year: '2025', month: '12' }],
    [{ year: '2025', month: '12' }, 1, { year: '2026', month: '1' }],
    [{ year: '2026', month: '' }, 1, { year: '2027', month: '' }],
    [{ year: '', month: '' }, 1, { year: '2026', month: '4' }],
    [{ year: '', month: '' }, -1, { year: '2026', month: '2' }],
  ] as const)('moves %o by %i', (from, by, to) => expect(shiftRegisterPeriod(from, by, TODAY)).toEqual(to));

  it('labels and reads stored periods', () => {
    expect(periodLabel({ year: '', month: '' })).toBe('Toate perioadele');
    expect(periodLabel({ year: '2026', month: '' })).toBe('Anul 2026');
    expect(periodLabel({ year: '2026', month: '3' })).toBe('Martie 2026');
    expect(readStoredPeriod('{"year":"2026","month":"3"}')).toEqual({ year: '2026', month: '3' });
    expect(readStoredPeriod('{"year":"","month":""}')).toEqual({ year: '', month: '' });
    for (const bad of ['{"year":"abc"}', '{"year":"2026","month":"13"}', '{"year":"","month":"3"}', 'nu e json', null])
      expect(readStoredPeriod(bad)).toBeNull();
  });
});

describe('the entry form', () => {
  const base = (): InvoiceDraft => ({ ...newDraft({ year: '2026', month: '2' }, TODAY), providerId: '1', categoryId: '2', number: ' ANB 1 ', total: 121 });

  it('starts on the register month, today and 21 % VAT; the previous month without one', () => {
    expect(newDraft({ year: '2026', month: '2' }, TODAY)).toMatchObject({ year: '2026', month: '2', issueDate: TODAY, vatRate: '21', total: null });
    expect(newDraft({ year: '', month: '' }, TODAY)).toMatchObject({ year: '2026', month: '2' });
  });

  it('computes net, VAT and total both ways in whole bani', () => {
    let d = withNet(base(), 100);
    expect(d.total).toBe(121);
    d = withRate(d, '9');
    expect(d.total).toBe(109);
    d = withTotal(d, 218);
    expect(d.net).toBe(200);
    expect(vatText(d)).toBe('TVA calculat: 18,00. Serverul păstrează doar totalul facturii.');
    expect(withTotal(d, null)).toMatchObject({ total: null, net: null });
    expect(withNet(withRate(base(), '21'), 21.5).total).toBe(26.02);
    expect(withTotal({ ...base(), net: null }, 50).net).toBeNull();
  });

  it('reports every check at once and clears a due date left before a new issue date', () => {
    const empty = invoiceChecks({ ...newDraft({ year: '2026', month: '2' }, TODAY), issueDate: '' });
    expect(empty).toEqual({
      provider_id: 'Furnizorul este obligatoriu.',
      expense_category_id: 'Categoria de cheltuieli este obligatorie.',
      invoice_number: 'Numărul facturii este obligatoriu.',
      issue_date: 'Data emiterii este obligatorie.',
      amount_total: 'Suma totală este obligatorie.',
    });
    expect(invoiceChecks({ ...base(), number: 'X'.repeat(51) }).invoice_number).toBe('Numărul facturii nu poate depăși 50 de caractere.');
    expect(invoiceChecks({ ...base(), dueDate: '2026-03-01' }).due_date).toBe('Data scadentă trebuie să fie cel puțin data emiterii.');
    expect(invoiceChecks({ ...base(), unreadable: { net: false, total: true, paid: true } })).toMatchObject({
      amount_total: 'Suma totală nu este un număr valid.',
      amount_paid: 'Suma plătită nu este un număr valid.',
    });
    expect(invoiceChecks({ ...base(), paid: 200 }).amount_paid).toBe('Suma plătită nu poate depăși totalul facturii.');
    expect(invoiceChecks(base())).toEqual({});
    expect(withIssueDate({ ...base(), dueDate: '2026-03-20' }, '2026-03-25').dueDate).toBe('');
    expect(withIssueDate({ ...base(), dueDate: '2026-03-20' }, '2026-03-18').dueDate).toBe('2026-03-20');
  });

  it('sends the trimmed body with numbers and nulls', () => {
    expect(invoiceBody({ ...base(), notes: '  ' })).toEqual({
      provider_id: '1',
      expense_category_id: '2',
      invoice_number: 'ANB 1',
      year: 2026,
      month: 2,
      issue_date: TODAY,
      due_date: null,
      amount_total: 121,
      amount_paid: 0,
      notes: null,
    });
  });

  it('lists duplicates with why they match', () => {
    expect(duplicateLine({ invoice_number: 'ANB 1', amount_total: 1234.5, issue_date: '2026-03-02', match: 'exact' })).toBe('ANB 1 · 1.234,50 lei · 02.03.2026 · același număr');
    expect(duplicateLine({ invoice_number: 'ANB 2', amount_total: '10', issue_date: '2026-03-02', match: 'amount_date' })).toBe('ANB 2 · 10,00 lei · 02.03.2026 · sumă și dată identice');
  });
});

describe('a scanned total', () => {
  it.each([
    ['1.234,56 lei', 1234.56],
    ['1,234.56', 1234.56],
    ['1234', 1234],
    ['1 234,5 RON', 1234.5],
    ['12,50', 12.5],
    [321.4, 321.4],
    ['1.234', null], // a thousands group or three decimals: never filled a thousand times off
    ['abc', null],
    ['', null],
    [null, null],
  ])('reads %s as %s', (text, value) => expect(readScannedTotal(text)).toBe(value));
});
