import { describe, expect, it } from 'vitest';
import {
  applyCommit,
  cellKey,
  commitCell,
  countText,
  discardQuestion,
  filterRows,
  groupHeads,
  historySpan,
  monthChangeQuestion,
  moveCursor,
  orderRows,
  pageRows,
  readParamRow,
  saveBody,
  savedText,
  shortDate,
  totals,
  type ParamRow,
} from './apartmentParameters.logic';

const row = (id: string, number: string, staircase = 'A', values: Record<string, number> = {}) =>
  readParamRow({ apartment_id: id, number, building_id: 1, building_name: 'Bloc Demo', staircase_id: staircase, staircase_name: staircase, values })!;

describe('committing a cell', () => {
  it.each([
    ['2,5 persons refused', 'persons', '2,5', 2, { kind: 'error', message: 'Trebuie să fie un număr întreg (fără zecimale).' }],
    ['2,5 person-days accepted', 'person_days', '2,5', 0, { kind: 'set', value: 2.5 }],
    ['a share of 100,00001 refused', 'quota', '100,00001', 1, { kind: 'error', message: 'Cota-parte indiviză nu poate depăși 100%.' }],
    ['a share of 100 accepted', 'quota', '100', 1, { kind: 'set', value: 100 }],
    ['a surface of 0 refused', 'surface_total', '0', 54.3, { kind: 'error', message: 'Suprafața trebuie să fie mai mare decât 0.' }],
    ['a usable surface of 0 refused', 'surface_useful', '0,00', 40, { kind: 'error', message: 'Suprafața trebuie să fie mai mare decât 0.' }],
    ['a negative value refused', 'custom', '-1', 0, { kind: 'error', message: 'Valoarea nu poate fi negativă.' }],
    ['unreadable text refused', 'custom', '2,5,6x', 0, { kind: 'error', message: 'Scrie un număr.' }],
    ['radiator elements not whole', 'radiator_elements', '7.5', 0, { kind: 'error', message: 'Trebuie să fie un număr întreg (fără zecimale).' }],
    ['empty text leaves the cell unchanged', 'persons', '  ', 3, { kind: 'unchanged' }],
    ['rounded to four decimals', 'custom', '1,234567', 0, { kind: 'set', value: 1.2346 }],
    ['thousands with a point read as thousands', 'surface_total', '1.234,5', 0, { kind: 'set', value: 1234.5 }],
    ['the loaded value again drops the change', 'surface_total', '54,30', 54.3, { kind: 'drop' }],
    ['within half a ten-thousandth is the loaded value', 'quota', '1,62374', 1.6237, { kind: 'drop' }],
    // Delete or Backspace sets the cell to 0 through the same checks.
    ['Delete on a surface', 'surface_total', '0', 54.3, { kind: 'error', message: 'Suprafața trebuie să fie mai mare decât 0.' }],
    ['Delete on persons', 'persons', '0', 3, { kind: 'set', value: 0 }],
  ] as const)('%s', (_n, key, typed, loaded, expected) => {
    expect(commitCell(key, typed, loaded)).toEqual(expected);
  });

  it('records, replaces and drops pending changes; the save count follows', () => {
    const key = cellKey('2', 'surface_total');
    let pending = applyCommit(new Map(), key, commitCell('surface_total', '70', 68.75))!;
    expect(pending.get(key)).toBe(70);
    expect(applyCommit(pending, key, commitCell('surface_total', '70', 68.75))).toBeNull(); // nothing new
    pending = applyCommit(pending, key, commitCell('surface_total', '68,75', 68.75))!;
    expect(pending.size).toBe(0);
    expect(applyCommit(pending, key, { kind: 'unchanged' })).toBeNull();
  });
});

describe('keyboard moves', () => {
  const at = (row: number, col: number) => ({ row, col });
  it.each([
    ['Tab to the next cell', at(0, 0), { key: 'Tab' }, at(0, 1)],
    ['Tab wraps to the next row', at(0, 6), { key: 'Tab' }, at(1, 0)],
    ['Tab stops at the last cell', at(9, 6), { key: 'Tab' }, at(9, 6)],
    ['Shift+Tab wraps back', at(1, 0), { key: 'Tab', shift: true }, at(0, 6)],
    ['Shift+Tab stops at the first cell', at(0, 0), { key: 'Tab', shift: true }, at(0, 0)],
    ['Enter moves down', at(3, 2), { key: 'Enter' }, at(4, 2)],
    ['Shift+Enter moves up', at(3, 2), { key: 'Enter', shift: true }, at(2, 2)],
    ['Enter stops on the last row', at(9, 2), { key: 'Enter' }, at(9, 2)],
    ['ArrowUp stops on the first row', at(0, 2), { key: 'ArrowUp' }, at(0, 2)],
    ['Ctrl+ArrowDown to the last row', at(3, 2), { key: 'ArrowDown', mod: true }, at(9, 2)],
    ['Ctrl+ArrowLeft to the first column', at(3, 4), { key: 'ArrowLeft', mod: true }, at(3, 0)],
    ['ArrowRight stops on the last column', at(3, 6), { key: 'ArrowRight' }, at(3, 6)],
    ['Home to the first column', at(3, 4), { key: 'Home' }, at(3, 0)],
    ['End to the last column', at(3, 4), { key: 'End' }, at(3, 6)],
    ['Ctrl+Home to the first cell', at(3, 4), { key: 'Home', mod: true }, at(0, 0)],
    ['Ctrl+End to the last cell', at(3, 4), { key: 'End', mod: true }, at(9, 6)],
    ['PageDown by a page', at(1, 1), { key: 'PageDown' }, at(5, 1)],
    ['PageDown stops on the last row', at(8, 1), { key: 'PageDown' }, at(9, 1)],
    ['PageUp stops on the first row', at(2, 1), { key: 'PageUp' }, at(0, 1)],
  ])('%s', (_n, from, key, to) => {
    expect(moveCursor(from, key, 10, 7, 4)).toEqual(to);
  });

  it('ignores keys that do not move and pages at least one row', () => {
    expect(moveCursor(at(0, 0), { key: 'a' }, 10, 7, 4)).toBeNull();
    expect(pageRows(100, 34)).toBe(1);
    expect(pageRows(30, 34)).toBe(1);
    expect(pageRows(500, 34)).toBe(13);
  });
});

describe('rows, groups and totals', () => {
  const rows: ParamRow[] = [row('1', '1', 'A', { persons: 2, surface_total: 54.3 }), row('2', '2', 'A', { persons: 3 }), row('21', '21', 'B', { persons: 1 })];
  it('reads a missing value as 0 and drops a row without an apartment', () => {
    expect(rows[1].values.surface_total).toBe(0);
    expect(readParamRow({ number: '3' })).toBeNull();
  });
  it('groups consecutive staircases and sums with the pending changes', () => {
    expect(groupHeads(rows)).toEqual([
      { label: 'Bloc Demo · A', size: 2, first: 0 },
      { label: 'Bloc Demo · B', size: 1, first: 2 },
    ]);
    const pending = new Map([[cellKey('2', 'persons'), 5]]);
    expect(totals(rows, pending).persons).toBe(8);
    expect(totals(rows, new Map()).surface_total).toBe(54.3);
  });
  it('names rows without a building, and a building without the word', () => {
    expect(groupHeads([readParamRow({ apartment_id: 9, number: '9' })!])[0].label).toBe('Fără bloc');
    expect(groupHeads([readParamRow({ apartment_id: 9, number: '9', building_id: 2, building_name: 'P4', staircase_name: '1' })!])[0].label).toBe('Bloc P4 · 1');
  });
  it('orders apartments by number inside the service\'s staircase order', () => {
    const mixed = [row('41', 'S1', 'A'), row('2', '10', 'A'), row('1', '9', 'A'), row('21', '21', 'B')];
    expect(orderRows(mixed).map((r) => r.number)).toEqual(['9', '10', 'S1', '21']);
  });
  it('filters by staircase and by a number, case-insensitively', () => {
    expect(filterRows(rows, { building: '', staircase: 'B', search: '' }).map((r) => r.number)).toEqual(['21']);
    expect(filterRows(rows, { building: '', staircase: '', search: '2' }).map((r) => r.number)).toEqual(['2', '21']);
  });
});

describe('texts', () => {
  it.each([
    [41, 41, '41 de apartamente'],
    [1, 1, '1 apartament'],
    [20, 41, '20 din 41 de apartamente'],
    [2, 2, '2 apartamente'],
  ])('count %i of %i', (shown, total, text) => expect(countText(shown, total)).toBe(text));

  it('asks with count wording and words the outcome', () => {
    expect(monthChangeQuestion(1)).toBe('Ai 1 valoare nesalvată. Schimbarea lunii le pierde. Continui?');
    expect(monthChangeQuestion(20)).toBe('Ai 20 de valori nesalvate. Schimbarea lunii le pierde. Continui?');
    expect(discardQuestion(3)).toBe('Renunți la 3 modificări?');
    expect(savedText(undefined, 2)).toBe('2 valori salvate');
    expect(savedText('Gata.', 2)).toBe('Gata.');
    expect(shortDate('2026-03-15')).toBe('15 mar. 2026');
    expect(historySpan({ validFrom: '2026-03-15', validUntil: null })).toBe('15 mar. 2026 → prezent');
    expect(historySpan({ validFrom: null, validUntil: '2026-03-14' })).toBe('— → 14 mar. 2026');
  });

  it('sends the note trimmed, and none when empty', () => {
    const pending = new Map([[cellKey('7', 'quota'), 1.5]]);
    expect(saveBody('2026-03-01', '  PV 3  ', pending)).toEqual({
      valid_from: '2026-03-01',
      note: 'PV 3',
      changes: [{ apartment_id: '7', param_key: 'quota', value: 1.5 }],
    });
    expect('note' in saveBody('2026-03-01', '   ', pending)).toBe(false);
  });
});
