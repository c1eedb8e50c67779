import { describe, expect, it } from 'vitest';
import {
  beforeMonthRange,
  closingBalance,
  emptyOperation,
  filterRows,
  invoiceChoices,
  monthRange,
  operationBody,
  operationErrors,
  toRows,
  withInvoice,
  type InvoiceChoice,
  type RawCashEntry,
} from './cashRegister.logic';

// Opening 100; oldest first: income 50, expense 30. The service lists newest first.
const month: RawCashEntry[] = [
  { id: 2, entry_date: '2026-03-05', type: 'expense', amount: 30, document_type: 'bon_fiscal', document_number: 'BF 9', description: 'Becuri', category: 'reparatii' },
  { id: 1, entry_date: '2026-03-02', type: 'income', amount: '50.00', document_type: 'chitanta', description: 'Chirie panou' },
];

describe('running balance', () => {
  it.each([
    { name: 'whole month from the opening', entries: month, opening: 100, closing: 120, truncated: false, expected: [120, 150] },
    { name: 'cut month walked back from the closing', entries: month.slice(0, 1), opening: 100, closing: 120, truncated: true, expected: [120] },
    {
      name: 'tenths of bani never drift',
      entries: [
        { id: 3, entry_date: '2026-03-03', type: 'income', amount: 0.1 },
        { id: 2, entry_date: '2026-03-02', type: 'income', amount: 0.2 },
        { id: 1, entry_date: '2026-03-01', type: 'expense', amount: 0.3 },
      ],
      opening: 0.3, closing: 0.3, truncated: false, expected: [0.3, 0.2, 0],
    },
    { name: 'below zero', entries: month, opening: -40, closing: -20, truncated: false, expected: [-20, 10] },
  ])('$name', ({ entries, opening, closing, truncated, expected }) => {
    expect(toRows(entries, opening, closing, truncated).map((r) => r.balance)).toEqual(expected);
  });

  it('closes the month at opening + income − expense, rounded', () => {
    expect(closingBalance(100, 50, 30)).toBe(120);
    expect(closingBalance(0.1, 0.2, 0)).toBe(0.3);
  });

  it('rows carry the document, the labels and the split amounts', () => {
    const [expense, income] = toRows(month, 100, 120, false);
    expect(expense).toMatchObject({ dayText: '05.03.2026', documentText: 'Bon fiscal BF 9', categoryText: 'Reparații', income: 0, expense: 30 });
    expect(income).toMatchObject({ documentText: 'Chitanță', categoryText: '', income: 50, expense: 0 });
    expect(toRows([{ id: 9, type: 'income', amount: 1, document_type: 'mandat_postal', category: 'storno_incasare' }], 0, 1, false)[0])
      .toMatchObject({ documentText: 'mandat postal', categoryText: 'Storno încasare' });
  });
});

describe('month ranges and filters', () => {
  it.each([
    [2026, 3, { from: '2026-03-01', to: '2026-03-31' }, '2026-02-28'],
    [2024, 2, { from: '2024-02-01', to: '2024-02-29' }, '2024-01-31'],
    [2026, 1, { from: '2026-01-01', to: '2026-01-31' }, '2025-12-31'],
  ])('%i-%i', (year, m, range, before) => {
    expect(monthRange(year, m)).toEqual(range);
    expect(beforeMonthRange(year, m)).toEqual({ from: '1900-01-01', to: before });
  });

  it('filters by kind and by folded text over explanation, number, category and document', () => {
    const rows = toRows(month, 100, 120, false);
    expect(filterRows(rows, { type: 'income', search: '' }).map((r) => r.id)).toEqual(['1']);
    expect(filterRows(rows, { type: 'expense', search: '' }).map((r) => r.id)).toEqual(['2']);
    expect(filterRows(rows, { type: 'all', search: 'REPARATII' }).map((r) => r.id)).toEqual(['2']);
    expect(filterRows(rows, { type: 'all', search: 'bf 9' }).map((r) => r.id)).toEqual(['2']);
    expect(filterRows(rows, { type: 'all', search: 'chitanță' }).map((r) => r.id)).toEqual(['1']);
  });
});

describe('operation dialog', () => {
  const invoice: InvoiceChoice = { id: '7', number: 'F-12', provider: 'Apa Nova', rest: 100, label: '' };
  const expense = { ...emptyOperation('2026-03-16'), type: 'expense' as const, description: 'Plată' };

  it('offers only invoices with a remainder, named with it', () => {
    const choices = invoiceChoices([
      { id: 1, invoice_number: 'A1', provider_name: 'Enel', amount_total: 1234.5, amount_paid: 0, status: 'approved' },
      { id: 2, invoice_number: 'A2', provider_name: 'Enel', amount_total: 10, amount_paid: 10, status: 'approved' },
      { id: 3, invoice_number: 'A3', provider_name: 'Enel', amount_total: 10, amount_paid: 0, status: 'cancelled' },
      { id: 4, invoice_number: 'A4', amount_total: '20.10', amount_paid: '0.05', status: 'pending' },
    ]);
    expect(choices.map((c) => c.label)).toEqual(['Enel · A1 · rest 1.234,50 lei', 'Furnizor · A4 · rest 20,05 lei']);
  });

  it('presets only what was not typed', () => {
    expect(withInvoice(expense, invoice)).toMatchObject({ invoiceId: '7', amount: '100,00', description: 'Plată' });
    expect(withInvoice({ ...expense, description: ' ', amount: '40' }, invoice))
      .toMatchObject({ amount: '40', description: 'Plată factura F-12 — Apa Nova' });
    expect(withInvoice({ ...expense, description: '' }, { ...invoice, provider: '' }).description).toBe('Plată factura F-12');
  });

  it.each([
    { name: 'the remainder exactly', amount: '100,00', attempted: false, expected: {} },
    { name: 'one ban above, before any attempt', amount: '100,01', attempted: false, expected: { amount: 'Suma depășește restul de plată al facturii (100,00 lei).' } },
    { name: 'thousands typed Romanian style', amount: '1.234,50', attempted: true, expected: { amount: 'Suma depășește restul de plată al facturii (100,00 lei).' } },
    { name: 'empty, after an attempt', amount: '', attempted: true, expected: { amount: 'Suma trebuie să fie cel puțin 0,01 lei.' } },
    { name: 'empty, before any attempt', amount: '', attempted: false, expected: {} },
    { name: 'below a ban', amount: '0,004', attempted: true, expected: { amount: 'Suma trebuie să fie cel puțin 0,01 lei.' } },
    { name: 'unreadable', amount: '12 lei', attempted: true, expected: { amount: 'Suma nu este un număr valid (ex. 1.234,50).' } },
  ])('amount: $name', ({ amount, attempted, expected }) => {
    expect(operationErrors({ ...expense, amount }, invoice, attempted)).toEqual(expected);
  });

  it('asks for an explanation after the first attempt only', () => {
    const form = { ...emptyOperation('2026-03-16'), amount: '5' };
    expect(operationErrors(form, null, false)).toEqual({});
    expect(operationErrors(form, null, true)).toEqual({ description: 'Scrie o explicație pentru operațiune.' });
  });

  it('sends the typed amount read as a number and leaves out what is empty', () => {
    const income = { ...emptyOperation('2026-03-16'), amount: '1.234,50', description: '  Chirie  ', invoiceId: '7' };
    expect(operationBody(income)).toEqual({ entry_date: '2026-03-16', type: 'income', document_type: 'chitanta', description: 'Chirie', amount: 1234.5 });
    expect(operationBody({ ...income, type: 'expense', documentNumber: ' 001 ', category: 'utilitati', notes: 'x' }))
      .toMatchObject({ document_number: '001', category: 'utilitati', notes: 'x', provider_invoice_id: '7' });
  });
});
