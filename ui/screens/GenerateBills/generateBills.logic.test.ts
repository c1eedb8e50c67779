import { describe, expect, it } from 'vitest';
import {
  buildChecks,
  buildPreview,
  camBani,
  carriedBalances,
  dataCheckText,
  deletionConfirmed,
  firstBlocking,
  payrollRows,
  periodStatus,
  readDataChecks,
  readExpense,
  simulationLines,
  type Apartment,
  type ChecksInput,
  type Column,
  type SimOutcome,
} from './generateBills.logic';

const march = { year: 2025, month: 3 };
const expense = (over: Record<string, unknown> = {}) =>
  readExpense({ id: 'inv1', mode: 'category', lines: [], category_id: 'c1', category_name: 'Curățenie', monthly_amount: 300, remaining: 0, ...over });

const input = (over: Partial<ChecksInput> = {}): ChecksInput => ({
  period: march,
  expenses: [expense()],
  readings: { totalWithMeters: 4, submitted: 4, missing: [] },
  dataChecks: { ok: true, blockers: [], warnings: [] },
  status: 'open',
  previousStatus: 'closed',
  generated: 0,
  ...over,
});

describe('checks before generating', () => {
  it('keeps the fixed order and nothing blocks on a ready month', () => {
    const checks = buildChecks(input());
    expect(checks.map((c) => c.key)).toEqual(['invoices', 'readings', 'period', 'previous', 'data', 'existing']);
    expect(firstBlocking(checks)).toBeNull();
    expect(checks[0].title).toBe('1 factură, toate repartizate');
    expect(checks[0].detail).toBe('300,00 lei intră în lista lunii.');
  });

  it.each([
    ['no invoices', { expenses: [] }, 'invoices', 'Nicio factură de furnizor pentru luna aleasă'],
    ['a closed month', { status: 'closed' }, 'period', 'Martie 2025 este închisă contabil'],
    ['a server blocker', { dataChecks: { ok: false, blockers: [{ code: 'quota_sum_mismatch', message: 'Cotele blocului 1 fac 99,5%.', count: 1, items: [] }], warnings: [] } }, 'blocker-0', 'Date de repartizare greșite'],
  ])('%s blocks the generation', (_name, over, key, title) => {
    const first = firstBlocking(buildChecks(input(over as Partial<ChecksInput>)));
    expect(first).toMatchObject({ key, title, tone: 'danger', blocking: true });
  });

  it('finds a closed January through the periods of both years', () => {
    const periods = [{ year: 2024, month: 12, status: 'closed' }, { year: 2025, month: 1, status: 'closed' }];
    const jan = { year: 2025, month: 1 };
    const checks = buildChecks(input({ period: jan, status: periodStatus(periods, jan), previousStatus: periodStatus(periods, { year: 2024, month: 12 }) }));
    expect(firstBlocking(checks)?.title).toBe('Ianuarie 2025 este închisă contabil');
    expect(checks.find((c) => c.key === 'previous')?.title).toBe('Decembrie 2024 este închisă');
  });

  it.each([
    ['no answer', null, 'neutral', 'Indexuri: nu am putut verifica'],
    ['no meters', { totalWithMeters: 0, submitted: 0, missing: [] }, 'neutral', 'Niciun apartament cu contor de citit'],
    ['all of 20', { totalWithMeters: 20, submitted: 20, missing: [] }, 'ok', 'Indexuri: toate cele 20 de apartamente au trimis'],
    ['some missing', { totalWithMeters: 12, submitted: 2, missing: ['1', '2', '3', '4', '5', '6', '7', '?', '9', '10'] }, 'warn', 'Indexuri: 2 din 12 apartamente'],
  ])('readings: %s', (_name, readings, tone, title) => {
    const c = buildChecks(input({ readings })).find((x) => x.key === 'readings')!;
    expect(c).toMatchObject({ tone, title });
    if (tone === 'warn') expect(c.detail).toBe('Lipsesc 1, 2, 3, 4, 5, 6, 7, ?, …. Fără index, apartamentul primește 0 pe coloanele de consum.');
  });

  it('warns about unallocated sums, unknown periods and existing lists without blocking', () => {
    const checks = buildChecks(input({
      expenses: [expense({ remaining: 120 }), expense({ id: 'inv2', remaining: 0.004 })],
      status: null,
      previousStatus: 'open',
      generated: 1,
    }));
    expect(checks.map((c) => [c.tone, c.title])).toEqual([
      ['warn', '1 factură cu sume nerepartizate'],
      ['ok', 'Indexuri: toate cele 4 apartamente au trimis'],
      ['neutral', 'Starea contabilă a lunii: fără informații'],
      ['warn', 'Februarie 2025 nu e închisă'],
      ['ok', 'Cote-părți, persoane și suprafețe: în regulă'],
      ['warn', '1 listă deja generată pentru Martie 2025'],
    ]);
    expect(firstBlocking(checks)).toBeNull();
  });

  it('names the consumption warnings and offers the convention editor with their apartments', () => {
    const dataChecks = readDataChecks({
      ok: true,
      blockers: [],
      warnings: [{
        code: 'consumption_missing',
        message: 'Lipsește citirea pentru „Apă rece”.',
        count: 6,
        items: ['1', '2', '3', '4', '5'].map((n) => ({ label: `Ap. ${n}`, apartment_id: `a${n}`, utility_type_id: 'u1' })),
      }],
    });
    const c = buildChecks(input({ dataChecks })).find((x) => x.key === 'warning-0')!;
    expect(c.title).toBe('6 apartamente fără citire și fără convenție · Apă rece');
    expect(c.detail).toBe('Lipsește citirea pentru „Apă rece”. (Ap. 1, Ap. 2, Ap. 3, Ap. 4, …)');
    expect(c.actions).toEqual(['convention', 'reading']);
    expect(c.apartmentIds).toHaveLength(5);
    expect(c.utilityTypeId).toBe('u1');
    expect(dataCheckText({ code: 'quota_sum_mismatch', message: 'M', count: 2, items: [{ label: 'x', group: '', apartmentId: '', utilityTypeId: '' }] })).toBe('M');
  });
});

const apartments: Apartment[] = [
  { id: 'a1', number: '1', building: 'Bloc 1', staircase: 'A', active: true, exempt: false },
  { id: 'a2', number: '2', building: 'Bloc 1', staircase: 'A', active: true, exempt: false },
  { id: 'b1', number: '1', building: 'Bloc 1', staircase: 'B', active: true, exempt: false },
];

describe('carried balances', () => {
  it('adds 100 and 50 of one apartment into 150, to the ban', () => {
    const c = carriedBalances([
      { apartmentId: 'a2', number: '2', amountToPay: 100 },
      { apartmentId: 'a2', number: '2', amountToPay: 50 },
      { apartmentId: 'a2', number: '2', amountToPay: 0.1 },
      { apartmentId: 'a2', number: '2', amountToPay: 0.2 },
      { apartmentId: 'a1', number: '1', amountToPay: -30 },
    ], apartments);
    expect(c.byApartment.get('a2')).toBe(150.3);
    expect(c.byApartment.has('a1')).toBe(false);
    expect(c.unmatched).toBe(0);
  });

  it('keeps one number on two staircases apart and matches a bare number only when it is unique', () => {
    const c = carriedBalances([
      { apartmentId: 'a1', number: '1', amountToPay: 10 },
      { apartmentId: 'b1', number: '1', amountToPay: 20 },
      { apartmentId: '', number: '2', amountToPay: 5 },
      { apartmentId: '', number: '1', amountToPay: 7 },
      { apartmentId: '', number: '', amountToPay: 9 },
    ], apartments);
    expect(Object.fromEntries(c.byApartment)).toEqual({ a1: 10, b1: 20, a2: 5 });
    expect(c.unmatched).toBe(2);
  });
});

describe('preview', () => {
  const columns = new Map<string, Column>([
    ['c1', { id: 'c1', name: 'Curățenie', method: 'per_person' }],
    ['c2', { id: 'c2', name: 'Fond reparații', method: 'per_quota' }],
  ]);

  it('simulates each line with its own method and a line-less expense with the column\'s current method and its invoice', () => {
    const lines = simulationLines([
      expense({ category_method: 'per_apartment' }),
      expense({
        id: 'inv2', mode: 'lines', category_id: 'c1',
        lines: [{ category_id: 'c2', category_name: 'Fond reparații', amount: 60, scope_type: 'staircase', scope_id: 's1', method: 'per_shares', scope_apartment_ids: [] }],
      }),
      expense({ id: 'inv3', category_id: '' }),
    ], columns, march);
    expect(lines).toHaveLength(2);
    expect(lines[0].body).toEqual({ category_id: 'c1', amount: 300, scope_type: 'association', method: 'per_person', invoice_id: 'inv1', period_year: 2025, period_month: 3 });
    expect(lines[1]).toMatchObject({ label: 'Fond reparații', fund: 'repair', method: 'per_shares' });
    expect(lines[1].body).toEqual({ category_id: 'c2', amount: 60, scope_type: 'staircase', scope_id: 's1', method: 'per_shares', period_year: 2025, period_month: 3 });
  });

  it('sums answers per fund, counts a failed line as unallocated and leaves penalties out of the total', () => {
    const lines = simulationLines([
      expense(),
      expense({ id: 'inv2', category_id: 'c2', category_name: 'Fond reparații', monthly_amount: 30 }),
      expense({ id: 'inv3', category_name: 'Apă', monthly_amount: 80 }),
    ], columns, march);
    const outcomes = new Map<string, SimOutcome>([
      [lines[0].key, { ok: true, answer: { amounts: [{ apartmentId: 'a1', amount: 100.005 }, { apartmentId: 'b1', amount: 199.995 }], method: '', total: 300, allocated: 300, unallocated: 0, estimate: false } }],
      [lines[1].key, { ok: true, answer: { amounts: [{ apartmentId: 'a1', amount: 10 }, { apartmentId: 'a2', amount: 10 }], method: 'per_quota', total: 30, allocated: 20, unallocated: 10, estimate: true } }],
      [lines[2].key, { ok: false, error: 'Coloana nu există.' }],
    ]);
    const carried = carriedBalances([{ apartmentId: 'a1', number: '1', amountToPay: 40 }, { apartmentId: 'zz', number: '9', amountToPay: 5 }], apartments);
    const p = buildPreview(march, lines, outcomes, apartments, carried, new Map([['a1', 3.5]]));
    expect(p.rows.map((r) => [r.number, r.staircase, r.expenses, r.repair, r.carried, r.penalties, r.total])).toEqual([
      ['1', 'A', 100.01, 10, 40, 3.5, 150.01],
      ['1', 'B', 200, 0, 0, 0, 200],
      ['2', 'A', 0, 10, 0, 0, 10],
    ]);
    expect(p.totals).toEqual({ expenses: 300.01, repair: 20, rolling: 0, carried: 40, penalties: 3.5, total: 360.01, unallocated: 90 });
    const failed = p.lines.find((l) => l.error)!;
    expect(failed).toMatchObject({ label: 'Apă', allocated: 0, unallocated: 80, error: 'Coloana nu există.' });
    expect(p.estimates).toBe(true);
    expect(p.period).toBe('2025-3');
  });
});

describe('payroll in whole bani', () => {
  it.each([
    ['3.000,00 employee', 300000, 'cim', 6750],
    ['volunteer', 300000, 'volunteer', 0],
    ['civil convention', 300000, 'civil_convention', 0],
    ['nothing paid', 0, 'cim', 0],
    ['half a ban rounds up', 2000, 'cim', 45],
  ])('CAM of a %s', (_name, gross, contract, cam) => {
    expect(camBani(gross, contract)).toBe(cam);
  });

  it('takes the month\'s gross when present, else the contract, and adds the totals in bani', () => {
    const p = payrollRows(
      [
        { id: 1, first_name: 'Ion', last_name: 'Popa', contract_type: 'cim', monthly_salary: 3000 },
        { id: 2, first_name: '', last_name: '', contract_type: 'volunteer', monthly_salary: 3000 },
        { first_name: 'Fără', last_name: 'Id', monthly_salary: 10 },
      ],
      [{ id: 7, employee: { id: 1 }, gross_amount: '2900.10' }, { employee_id: 2, gross_amount: 1 }],
    );
    expect(p.rows.map((r) => [r.name, r.gross, r.cam, r.total, r.fromPayroll])).toEqual([
      ['Popa Ion', 2900.1, 65.25, 2965.35, true],
      ['Angajat', 3000, 0, 3000, false],
    ]);
    expect([p.gross, p.cam, p.total, p.someFromContract]).toEqual([5900.1, 65.25, 5965.35, true]);
  });
});

describe('deleting the month', () => {
  it.each([
    ['șterge', true],
    ['sterge', true],
    [' ŞTERGE ', true],
    ['șterg', false],
    ['', false],
  ])('"%s" confirms: %s', (typed, ok) => {
    expect(deletionConfirmed(typed)).toBe(ok);
  });
});
