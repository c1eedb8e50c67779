import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import { buildDataset, buildHeader, isConsumptionUnit, officialFileName, ownerNames } from './billsDataset';
import { readApartments, readMonthBills } from './billsPrint.data';

const bill = (over: Record<string, unknown>) => ({
  id: 1,
  apartment: { number: '1', building: 'Bloc A', staircase: 'Scara 1' },
  total_amount: 0,
  repair_fund: 0,
  rolling_fund: 0,
  balance_brought_forward: 0,
  penalties: 0,
  total_due: 0,
  total_paid: 0,
  status: 'generated',
  issue_date: '2026-01-31',
  due_date: '2026-02-20',
  line_items: [],
  ...over,
});

describe('payment-list dataset', () => {
  it('derives payable, remaining and sums per column in whole bani', () => {
    const data = buildDataset(2026, 1, [
      bill({
        total_amount: 400.1, repair_fund: 50.2, rolling_fund: 19.7, balance_brought_forward: 40, penalties: 10, total_due: 500, total_paid: 120.005,
        line_items: [
          { category_name: 'Apă rece', amount: 0.1, quantity: 1.5, unit: 'mc', sort_order: 2 },
          { category_name: 'Apă rece', amount: 0.2, quantity: 2.25, unit: 'mc', sort_order: 3 },
          { category_name: '  ', category: { name: '' }, amount: 399.8, sort_order: 1 },
        ],
      }),
    ], []);
    const r = data.records[0];
    expect(r.monthTotal).toBe(470);
    expect(r.payable).toBe(520); // the figures add to more than total_due
    expect(r.remaining).toBe(400); // 399,995 rounds up on its decimal value, not down on the binary one
    expect(r.cats).toEqual({ 'Alte cheltuieli': 399.8, 'Apă rece': 0.3 });
    expect(r.qty).toEqual({ 'Apă rece': 3.75 });
    expect(data.categories).toEqual(['Alte cheltuieli', 'Apă rece']); // rows by sort_order
    expect(data.units).toEqual({ 'Apă rece': 'mc' });
    expect([data.issueDate, data.dueDate]).toEqual(['2026-01-31', '2026-02-20']);
  });

  it.each([
    ['mc', true], ['kWh', true], ['apă', true], ['Gcal', true],
    ['pers', false], ['persoane', false], ['mp', false], ['ap', false], ['ap.', false], ['apartament', false],
    ['proporțional', false], ['cpi', false], ['', false],
  ])('unit %j counts as consumption: %s', (unit, counts) => {
    expect(isConsumptionUnit(unit)).toBe(counts);
  });

  it('matches apartments by building, staircase and number, and names their owners', () => {
    const apartments = [
      {
        id: 7, number: ' 12 ', building: { name: 'Bloc A' }, staircase: { name: 'Scara 1' }, person_count: 3, paperless_slips: true, surface_mp: '54.5', shares: 1.234,
        residents: [
          { name: 'Ion Pop', is_owner: true },
          { name: 'Ana Pop', is_owner: true, move_out_date: null },
          { name: 'Vechi Proprietar', is_owner: true, move_out_date: '2024-01-01' },
          { name: 'Chiriaș', is_owner: false },
        ],
      },
    ];
    const data = buildDataset(2026, 1, [
      bill({ id: 2, apartment: { number: '12', building: 'Bloc A', staircase: 'Scara 1' } }),
      bill({ id: 3, apartment: { number: '2', building: 'Bloc A', staircase: 'Scara 1' } }),
    ], apartments);
    expect(data.records.map((r) => r.apartment)).toEqual(['2', '12']);
    const [unmatched, matched] = data.records;
    expect(matched).toMatchObject({ apartment_id: '7', owner: 'Ion Pop, Ana Pop', persons: 3, paperless: true, surface: 54.5, shares: 1.234 });
    expect(unmatched).toMatchObject({ apartment_id: '', owner: '', persons: null, surface: null, shares: null, paperless: false });
    expect(ownerNames([
      { name: 'A', is_owner: true, move_out_date: '2023-05-01' },
      { name: 'B', is_owner: true, move_out_date: '2025-02-01' },
    ])).toBe('B');
  });

  it('heads documents with the association, the IBAN falling back to the primary account', () => {
    const accounts = [
      { iban: '', bank_name: 'Fără cont', is_primary: true },
      { iban: 'RO21INGB0000999901234567', bank_name: 'Banca Exemplu' },
      { iban: 'RO56RNCB0082044112340001', bank_name: 'Banca Demo', is_primary: true },
    ];
    expect(buildHeader({ name: ' Asociația X ', address: 'Str. A 1', city: 'Cluj', county: '', iban: '' }, accounts, 'Y')).toEqual({
      name: 'Asociația X', cif: '', address: 'Str. A 1, Cluj', iban: 'RO56RNCB0082044112340001', bank: 'Banca Demo', logoUrl: '',
    });
    expect(buildHeader(null, null, '  ').name).toBe('Asociația de proprietari');
    // A city or county the street address already names is not written twice.
    expect(buildHeader({ address: 'Str. Lalelelor 12, Sector 3, București', city: 'București', county: 'Sector 3' }, null, 'X').address).toBe(
      'Str. Lalelelor 12, Sector 3, București',
    );
    expect(officialFileName('baza-calcul', 2026, 3, true)).toBe('baza_calcul_2026_3_draft.pdf');
  });
});

describe('reading every page', () => {
  const pages = (path: string, total: number, perPage: number) => (p: string, q: Record<string, string | number>) => {
    if (p !== path) return Promise.reject(new ApiError('Nu ai dreptul pentru această acțiune.', 403));
    const page = Number(q.page);
    const last = Math.ceil(total / perPage);
    const data = Array.from({ length: Math.max(0, Math.min(perPage, total - (page - 1) * perPage)) }, (_, i) => ({ id: (page - 1) * perPage + i + 1 }));
    return Promise.resolve({ data, meta: { last_page: last } });
  };

  it('follows last_page, and falls back to the own bills on 403', async () => {
    expect(await readMonthBills(2026, 1, undefined, pages('/bills/all', 1203, 500))).toHaveLength(1203);
    expect(await readMonthBills(2026, 1, undefined, pages('/bills', 7, 500))).toHaveLength(7);
    // A service that caps apartments at 500 a page still gives all 1.000.
    expect(await readApartments(undefined, pages('/apartments', 1000, 500))).toHaveLength(1000);
    expect(await readApartments(undefined, () => Promise.reject(new ApiError('x', 500)))).toEqual([]);
  });
});
