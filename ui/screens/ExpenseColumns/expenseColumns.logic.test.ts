import { describe, expect, it, vi } from 'vitest';
import {
  activeFilterCount,
  areaHint,
  columnBody,
  columnsSummary,
  draftFromColumn,
  filterColumns,
  natureLabel,
  natureOf,
  NEW_DRAFT,
  nextOrder,
  parseTariff,
  planMove,
  readColumn,
  sendOrderChanges,
  sortColumns,
  TARIFF_MESSAGE,
  validateDraft,
  type RawColumn,
} from './expenseColumns.logic';

const col = (id: string, name: string, order: unknown, extra: Partial<RawColumn> = {}) =>
  readColumn({ id, name, display_order: order, ...extra });

describe('reading a column', () => {
  it('fills the documented defaults', () => {
    const c = readColumn({ id: 5, is_active: 'da' as unknown as boolean, tariff: 'abc', display_order: 'x', utility_type: { id: 3, name: ' Apă rece ', unit: ' mc ' } });
    expect(c).toMatchObject({
      id: '5',
      name: '',
      method: 'per_apartment',
      utilityTypeId: '3',
      tariff: null,
      active: true,
      order: 0,
      scope: 'association',
      isFund: false,
      penalizable: true,
      group: '',
    });
    expect(readColumn({ id: 1, is_fund: 'true', penalizable: false, is_active: false, tariff: '12.5' })).toMatchObject({
      isFund: false,
      penalizable: false,
      active: false,
      tariff: 12.5,
    });
  });

  it.each([
    ['Fond de reparații', 'repair'],
    ['FOND REPARATII bloc', 'repair'],
    ['Fond rulment', 'rolling'],
    ['fond de rulment', 'rolling'],
    ['Fond de rulment și fond de reparații', 'repair'],
    ['Apă rece', 'expense'],
    ['Fondul de salarii', 'expense'],
  ])('reads the nature of %s from the name', (name, nature) => {
    expect(natureOf(name)).toBe(nature);
  });

  it('labels natures', () => {
    expect(['repair', 'rolling', 'expense'].map((n) => natureLabel(n as never))).toEqual(['Fond reparații', 'Fond rulment', 'Cheltuială']);
  });
});

describe('order, filter and move', () => {
  const sorted = sortColumns([
    col('c', 'Salubritate', 2),
    col('a', 'Apă rece', 1),
    col('h', 'Ascunsă', 3, { is_active: false }),
    col('b', 'apa calda', 1),
    col('d', 'Curent 10', 4),
    col('e', 'Curent 9', 4),
  ]);

  it('sorts by order, then name with numeric and accent-free comparison', () => {
    expect(sorted.map((c) => c.id)).toEqual(['b', 'a', 'c', 'h', 'e', 'd']);
    expect(nextOrder(sorted)).toBe(5);
    expect(nextOrder([])).toBe(1);
  });

  it('filters by folded search and hidden columns, and counts the active filters', () => {
    expect(filterColumns(sorted, 'APĂ', true).map((c) => c.id)).toEqual(['b', 'a', 'c', 'h', 'e', 'd']);
    expect(filterColumns(sorted, 'CALDA', true).map((c) => c.id)).toEqual(['b']);
    expect(filterColumns(sorted, '', false).map((c) => c.id)).not.toContain('h');
    expect(filterColumns(sorted, 'sume egale', true)).toHaveLength(6);
    expect(activeFilterCount(' x ', false)).toBe(2);
    expect(activeFilterCount('', true)).toBe(0);
  });

  it('renumbers 1..n and sends only the columns whose order changed', () => {
    const plan = planMove(sorted, 'c', -1)!;
    expect(plan.list.map((c) => [c.id, c.order])).toEqual([['b', 1], ['c', 2], ['a', 3], ['h', 4], ['e', 5], ['d', 6]]);
    expect(plan.changes).toEqual([
      { id: 'a', order: 3 },
      { id: 'h', order: 4 },
      { id: 'e', order: 5 },
      { id: 'd', order: 6 },
    ]);
    const tidy = sortColumns([col('x', 'X', 1), col('y', 'Y', 2), col('z', 'Z', 3)]);
    expect(planMove(tidy, 'z', -1)!.changes).toEqual([{ id: 'z', order: 2 }, { id: 'y', order: 3 }]);
  });

  it('does nothing at the ends', () => {
    expect(planMove(sorted, 'b', -1)).toBeNull();
    expect(planMove(sorted, 'd', 1)).toBeNull();
    expect(planMove(sorted, 'missing', 1)).toBeNull();
  });

  it('sends changes one after another and stops at the first failure', async () => {
    let running = 0;
    const sent: string[] = [];
    const send = vi.fn(async (c: { id: string }) => {
      expect(running).toBe(0);
      running++;
      await new Promise((r) => setTimeout(r, 1));
      running--;
      sent.push(c.id);
      if (c.id === 'y') throw new Error('refuzat');
    });
    const error = await sendOrderChanges([{ id: 'x', order: 1 }, { id: 'y', order: 2 }, { id: 'z', order: 3 }], send);
    expect((error as Error).message).toBe('refuzat');
    expect(sent).toEqual(['x', 'y']);
    expect(await sendOrderChanges([{ id: 'x', order: 1 }], async () => {})).toBeNull();
  });
});

describe('draft and save', () => {
  it.each([
    ['12,50', 12.5],
    [' 1 234,5 ', 1234.5],
    ['0', 0],
    ['', null],
    ['   ', null],
    ['-1', undefined],
    ['abc', undefined],
    ['12,5,0', 125],
  ])('reads tariff %j as %s', (text, value) => {
    expect(parseTariff(text)).toBe(value);
  });

  it('checks name, tariff and meter in that order', () => {
    expect(validateDraft({ ...NEW_DRAFT, name: ' ', tariff: 'x' })).toBe('Scrie denumirea coloanei — așa apare pe lista de plată.');
    expect(validateDraft({ ...NEW_DRAFT, name: 'Apă', tariff: '-2', method: 'per_consumption' })).toBe(TARIFF_MESSAGE);
    expect(validateDraft({ ...NEW_DRAFT, name: 'Apă', method: 'per_meter_count' })).toBe(
      'Alege tipul de contor — fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi.',
    );
    expect(validateDraft({ ...NEW_DRAFT, name: 'Apă', method: 'per_consumption', utilityTypeId: '1' })).toBeNull();
  });

  it('builds the body, with area lists only when the catalogue is ready', () => {
    const draft = { ...NEW_DRAFT, name: ' Apă rece ', tariff: '12,50', group: '  ', staircaseIds: ['1', '1'], excludedApartmentIds: ['9'] };
    expect(columnBody(draft, true, 1)).toEqual({
      name: 'Apă rece',
      distribution_method: 'per_apartment',
      default_scope_type: 'association',
      utility_type_id: null,
      group_name: null,
      is_fund: false,
      penalizable: true,
      is_active: true,
      tariff: 12.5,
      display_order: 1,
      staircase_ids: ['1'],
      excluded_apartment_ids: ['9'],
    });
    const body = columnBody({ ...draft, tariff: '' }, false);
    expect(body.tariff).toBeNull();
    expect('staircase_ids' in body || 'excluded_apartment_ids' in body || 'display_order' in body).toBe(false);
  });

  it('opens a stored column outside the six methods as per_apartment, tariff with a comma', () => {
    const c = readColumn({ id: 1, name: 'X', distribution_method: 'per_parameter', tariff: 3.25, default_scope_type: 'weird' });
    expect(draftFromColumn(c)).toMatchObject({ method: 'per_apartment', tariff: '3,25', scope: 'association' });
    expect(draftFromColumn(readColumn({ id: 1, distribution_method: 'per_quota' })).method).toBe('per_quota');
  });

  it('summarises and words the area hint', () => {
    const cols = [col('a', 'Apă', 1), col('b', 'Fond rulment', 2, { is_active: false }), col('c', 'Fond reparații', 3)];
    expect(columnsSummary(cols)).toBe('2 se afișează · 2 sunt fonduri');
    expect([0, 1, 3, 20].map(areaHint)).toEqual([
      'Fără nicio scară aleasă, categoria se aplică pe toată asociația.',
      'Categoria se aplică pe 1 scară.',
      'Categoria se aplică pe 3 scări.',
      'Categoria se aplică pe 20 de scări.',
    ]);
  });
});
