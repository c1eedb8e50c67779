import { describe, expect, it } from 'vitest';
import { parseAmount } from '../../core/format';
import {
  closes,
  coverage,
  expenseGap,
  lineCheck,
  lineQuantities,
  mergeSpreads,
  monthFigures,
  readItem,
  settingsChanges,
  settingsFrom,
  simulationBodies,
  sliceAmounts,
  splitCheck,
  splitFailureText,
  splitRest,
  type Draft,
  type Item,
  type SpreadState,
} from './distribution.logic';

const item = (over: Partial<Item> = {}): Item => ({
  ...readItem({ id: 7, category_id: 3, category_method: 'per_person', monthly_amount: 200, amount_total: 200, distributed: 200, remaining: 0 }),
  ...over,
});
const ready = (allocated: number): SpreadState => ({ status: 'ready', spread: { count: 1, allocated, min: 0, max: 0, estimate: false, rows: [] } });

describe('merging simulations', () => {
  it('sums per apartment, keeps basis order, marks different bases and sorts by number', () => {
    const s = mergeSpreads([
      { allocated_amount: 10.1, amounts: [{ apartment_id: 2, number: '10', amount: 5.05, basis: { quota: 1.2344, persons: 3 } }, { apartment_id: 1, number: '2', amount: 5.05, basis: { persons: 1 } }] },
      { allocated_amount: 0.2, is_estimate: true, amounts: [{ apartment_id: 2, number: '10', amount: 0.1, basis: { shares: 50 } }, { apartment_id: 1, number: '2', amount: 0.1, basis: { persons: 1 } }] },
    ]);
    expect(s.rows.map((r) => [r.number, r.amount, r.basis])).toEqual([
      ['2', 5.15, 'persoane 1'],
      ['10', 5.15, 'mai multe linii'],
    ]);
    expect(s).toMatchObject({ count: 2, allocated: 10.3, min: 5.15, max: 5.15, estimate: true });
    expect(mergeSpreads([{ amounts: [{ apartment_id: 1, number: '1', amount: 1, basis: { persons: 3, quota: 1.2344 } }] }]).rows[0].basis).toBe('persoane 3 · cotă 1,234');
    expect(mergeSpreads([]).min).toBe(0);
  });
});

describe('the gap of an expense', () => {
  it.each([
    ['remaining that does not close wins', item({ remaining: 0.01 }), ready(200), 0.01],
    ['0,004 remaining closes; the spread decides', item({ remaining: 0.004 }), ready(200), 0],
    ['199,99 of 200,00 allocated leaves 0,01', item(), ready(199.99), 0.01],
    ['no spread yet: nothing known', item(), { status: 'loading' } as SpreadState, 0],
  ])('%s', (_, it_, state, gap) => {
    expect(expenseGap(it_, state)).toBeCloseTo(gap, 10);
  });

  it('adds the month up in whole bani and counts what does not close', () => {
    const a = item({ id: 'a', amountTotal: 0.1, distributed: 0.1, remaining: 0.1 });
    const b = item({ id: 'b', amountTotal: 0.2, distributed: 0.2, remaining: 0.2 });
    const c = item({ id: 'c' });
    expect(monthFigures([a, b, c], { c: ready(200) })).toEqual({ count: 3, total: 200.3, distributed: 200.3, gap: 0.3, open: 2 });
    expect(closes(0.0099)).toBe(true);
    expect(closes(-0.01)).toBe(false);
  });
});

describe('simulation bodies', () => {
  it('sends the invoice in category mode and one body per line otherwise', () => {
    expect(simulationBodies(item(), 2026, 2)).toEqual([
      { category_id: '3', amount: 200, scope_type: 'association', method: 'per_person', invoice_id: '7', period_year: 2026, period_month: 2 },
    ]);
    const lines = readItem({ id: 1, mode: 'lines', lines: [{ id: 5, category_id: 3, amount: 10, scope_type: 'apartments', scope_apartment_ids: [4], method: 'manual', manual_amounts: { 4: 10 } }, { id: 6, category_id: 3, amount: 5, method: 'per_quota' }] });
    const bodies = simulationBodies(lines, 2026, 2)!;
    expect(bodies).toHaveLength(2);
    expect(bodies[0]).toMatchObject({ scope_apartment_ids: ['4'], manual_amounts: { 4: 10 } });
    expect(bodies[1]).not.toHaveProperty('scope_apartment_ids');
  });

  it.each([
    ['a legacy column code', item({ categoryMethod: 'per_area' })],
    ['no column', item({ categoryId: '' })],
    ['lines mode without lines', item({ mode: 'lines' })],
    ['a line with an unknown method', readItem({ mode: 'lines', lines: [{ category_id: 1, method: 'fixed', amount: 1 }] })],
  ])('is unavailable for %s', (_, it_) => {
    expect(simulationBodies(it_, 2026, 2)).toBeNull();
  });
});

describe('the line editor', () => {
  const draft = (over: Partial<Draft> = {}): Draft => ({
    categoryId: '3', amountMode: 'amount', amount: '', percent: '', scopeType: 'association', scopeId: '', apartmentIds: [],
    method: 'per_apartment', parameterKey: 'quota', utilityTypeId: '', manual: {}, description: '', ...over,
  });
  const invoice = { mode: 'category' as const, amountTotal: 1000, remaining: 0, lines: [] };

  it.each([
    ['the rest of a category-mode invoice', invoice, null, draft({ amountMode: 'rest' }), { available: 1000, lineAmount: 1000, covered: 1000 }],
    ['editing 600 of 1.000 with 400 remaining', { mode: 'lines' as const, amountTotal: 1000, remaining: 400, lines: [{ id: 'x', amount: 600 }] }, { id: 'x', amount: 600 }, draft({ amountMode: 'rest' }), { available: 1000, otherLines: 0, lineAmount: 1000 }],
    ['33,333 % of 100', { ...invoice, amountTotal: 100 }, null, draft({ amountMode: 'percent', percent: '33,333' }), { lineAmount: 33.33 }],
    ['a typed amount beside another line', { mode: 'lines' as const, amountTotal: 1000, remaining: 400, lines: [{ id: 'x', amount: 600 }] }, null, draft({ amount: '150,5' }), { available: 400, otherLines: 600, lineAmount: 150.5, covered: 750.5 }],
  ])('%s', (_, inv, editing, d, expected) => {
    expect(lineQuantities(inv as never, editing, d, parseAmount)).toMatchObject(expected);
  });

  it('shows the first failing check, in order', () => {
    const q = (amount: number) => ({ available: 0, otherLines: 0, lineAmount: amount, covered: amount });
    const cases: [Partial<Draft>, number, string | null][] = [
      [{ categoryId: '', amountMode: 'percent' }, 0, 'Alege coloana în care apare linia pe lista de plată.'],
      [{ amountMode: 'percent', percent: '0' }, 0, 'Scrie procentul din factură.'],
      [{ scopeType: 'staircase' }, 0, 'Suma liniei nu poate fi zero.'],
      [{ scopeType: 'staircase', apartmentIds: [] }, -5, 'Alege blocul, scara sau grupul pe care se împarte linia.'],
      [{ scopeType: 'apartments' }, 5, 'Alege cel puțin un apartament.'],
      [{ method: 'manual', manual: { 1: 0 } }, 5, 'Metoda manuală are nevoie de suma fiecărui apartament.'],
      [{ method: 'manual', manual: { 1: 5 } }, 5, null],
    ];
    for (const [over, amount, message] of cases) expect(lineCheck(draft(over), q(amount), parseAmount)).toBe(message);
  });

  it('splits the rest of manual amounts so the last apartment takes what is left', () => {
    expect(splitRest({}, ['a', 'b', 'c'], 100)).toEqual({ a: 33.33, b: 33.33, c: 33.34 });
    expect(splitRest({ a: 50 }, ['a', 'b', 'c'], 100)).toEqual({ a: 50, b: 25, c: 25 });
    expect(splitRest({ a: 50, b: 30, c: 30 }, ['a', 'b', 'c'], 100)).toEqual({ a: 50, b: 30, c: 20 });
  });

  it('words the coverage with what is left or what is too much', () => {
    expect(coverage(1000, 999.995)).toMatchObject({ badge: 'Se închide' });
    expect(coverage(1000, 880)).toMatchObject({ text: 'Liniile acoperă 880,00 din 1.000,00 lei · mai rămân 120,00 lei', badge: 'Incomplet' });
    expect(coverage(1000, 1000.5).text).toContain('depășește factura cu 0,50 lei');
  });
});

describe('the split editor', () => {
  it('gives the last slice the rounding', () => {
    expect(sliceAmounts(100.01, [50, 50])).toEqual([50.01, 50]);
    expect(sliceAmounts(1000, [20, 80])).toEqual([200, 800]);
    expect(sliceAmounts(100, [33.33, 33.33, 33.34])).toEqual([33.33, 33.33, 33.34]);
  });

  it('checks in order and names the lines already created', () => {
    const ok = [{ categoryId: '1', percent: 20 }, { categoryId: '2', percent: 80 }];
    expect(splitCheck(0, ok)).toBe('Nu a rămas nimic de împărțit: factura e deja acoperită de linii.');
    expect(splitCheck(10, [{ categoryId: '', percent: 20 }, ok[1]])).toBe('Alege coloana fiecărei felii.');
    expect(splitCheck(10, [{ categoryId: '1', percent: null }, ok[1]])).toBe('Fiecare felie are nevoie de un procent.');
    expect(splitCheck(10, [ok[0], { categoryId: '2', percent: 70 }])).toBe('Procentele trebuie să dea 100 (acum 90).');
    expect(splitCheck(10, [ok[0], { categoryId: '2', percent: 79.996 }])).toBeNull();
    expect(splitFailureText('Eroare.', 0)).toBe('Eroare.');
    expect(splitFailureText('Eroare.', 1)).toBe('Eroare. Primele 1 linie a fost creată deja; le găsești în listă.');
    expect(splitFailureText('Eroare.', 2)).toBe('Eroare. Primele 2 linii au fost create deja; le găsești în listă.');
  });
});

describe('the invoice settings', () => {
  const stored = { expense_category_id: 3, staircase_ids: [1], excluded_apartment_ids: [9], eligible_units: 40, distribution_months: 1, hold_until: '2026-04-01' };

  it('sends only what differs, null for what was emptied', () => {
    const s = settingsFrom(stored, 2026, 2);
    expect(settingsChanges(stored, s, 2026, 2)).toEqual({});
    expect(settingsChanges(stored, { ...s, excludedIds: [], eligibleUnits: '', holdUntil: '' }, 2026, 2)).toEqual({
      staircase_ids: ['1'], excluded_apartment_ids: null, eligible_units: null, hold_until: null,
    });
    expect(settingsChanges(stored, { ...s, months: '3' }, 2026, 2)).toEqual({ distribution_months: 3, distribution_start_year: 2026, distribution_start_month: 2 });
    const multi = { ...stored, distribution_months: 6, distribution_start_year: 2025, distribution_start_month: 12 };
    expect(settingsChanges(multi, { ...settingsFrom(multi, 2026, 2), months: '1' }, 2026, 2)).toEqual({
      distribution_months: 1, distribution_start_year: null, distribution_start_month: null,
    });
    expect(settingsChanges(multi, { ...settingsFrom(multi, 2026, 2), startMonth: '11' }, 2026, 2)).toEqual({ distribution_start_month: 11 });
  });
});
