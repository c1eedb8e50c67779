import { describe, expect, it } from 'vitest';
import { fitColumns, frozenColumnCount } from './fit';
import type { FitColumn } from './fit';

// 8 px per character keeps the expected widths easy to read.
const measure = (_kind: string, text: string) => text.length * 8;

function col(key: string, rank: number, extra: Partial<FitColumn> = {}): FitColumn {
  return { key, label: key, rank, hideable: rank > 0, width: 100, ...extra };
}

describe('fitColumns: hiding on narrow windows', () => {
  // Soft width of each column: label (4 chars = 32) + 24 = 56, floor 40 → 56.
  const columns = [
    col('apt1', 0), col('nor1', 2), col('low1', 3), col('low2', 3), col('low3', 3), col('low4', 3), col('nor2', 2),
  ];

  const cases: Array<[string, number, string[]]> = [
    ['everything fits', 7 * 56, []],
    ['one too many: the rightmost low column goes first', 7 * 56 - 1, ['low4']],
    ['then the next low ones, right to left', 4 * 56, ['low2', 'low3', 'low4']],
    ['all low ones before any normal one', 3 * 56, ['low1', 'low2', 'low3', 'low4']],
    ['then the rightmost normal one', 2 * 56, ['low1', 'low2', 'low3', 'low4', 'nor2']],
    ['essential columns are never hidden', 10, ['nor1', 'low1', 'low2', 'low3', 'low4', 'nor2']],
  ];
  it.each(cases)('%s (width %i)', (_name, width, hidden) => {
    const fit = fitColumns({ columns, tableWidth: width, measure });
    expect(fit.hidden).toEqual(hidden);
    for (const key of hidden) expect(fit.widths[columns.findIndex((c) => c.key === key)]).toBe(0);
  });

  it('counts the 38 px check-box column of selectable tables', () => {
    expect(fitColumns({ columns, tableWidth: 7 * 56, measure }).hidden).toEqual([]);
    expect(fitColumns({ columns, tableWidth: 7 * 56, selectable: true, measure }).hidden).toEqual(['low4']);
  });

  it('hides nothing while the table is not measured', () => {
    expect(fitColumns({ columns, tableWidth: 0, measure }).hidden).toEqual([]);
  });
});

describe('fitColumns: widths', () => {
  it('fills the table exactly, gives spare width to flex columns and rounds by running sum', () => {
    const columns = [col('a', 0, { width: 100 }), col('b', 0, { width: 100.4, flex: 1 }), col('c', 0, { width: 100.4, flex: 2 })];
    const fit = fitColumns({ columns, tableWidth: 601, measure });
    expect(fit.total).toBe(601);
    expect(fit.widths.reduce((s, w) => s + w, 0)).toBe(601);
    expect(fit.widths[0]).toBe(100);
    expect(fit.widths[2] - 100).toBeCloseTo(2 * (fit.widths[1] - 100), -0.5);
  });

  it('shrinks towards the base widths, never below a sample', () => {
    const columns = [
      col('Suma', 0, { width: 300, sample: '999.999,99', numeric: true }),
      col('Nume', 0, { width: 300 }),
    ];
    const fit = fitColumns({ columns, tableWidth: 300, measure });
    expect(fit.widths[0]).toBeGreaterThanOrEqual(10 * 8 + 24);
    expect(fit.total).toBe(300);
  });

  it('uses the short label when the column cannot give the full label its width', () => {
    const columns = [col('Restanță totală', 0, { shortLabel: 'Rest.', width: 40 }), col('x', 0, { width: 40 })];
    const roomy = fitColumns({ columns, tableWidth: 400, measure });
    const tight = fitColumns({ columns, tableWidth: 110, measure });
    expect(roomy.short[0]).toBe(false);
    expect(tight.short[0]).toBe(true);
    expect(tight.widths[0]).toBeGreaterThanOrEqual(5 * 8 + 24);
  });

  it('sets aside hideable columns past maxVisibleColumns until expanded', () => {
    const columns = [col('a', 0), col('b', 2), col('c', 2), col('d', 0)];
    const capped = fitColumns({ columns, tableWidth: 2000, maxVisibleColumns: 2, measure });
    expect(capped.capped).toEqual(['c']);
    expect(capped.widths[2]).toBe(0);
    expect(fitColumns({ columns, tableWidth: 2000, maxVisibleColumns: 2, expanded: true, measure }).capped).toEqual([]);
  });
});

describe('frozenColumnCount', () => {
  it('freezes up to the last identity column, within 55 % of the table', () => {
    expect(frozenColumnCount([100, 100, 100], [false, true, false], false, 400)).toBe(2);
    expect(frozenColumnCount([100, 150, 100], [false, true, false], false, 400)).toBe(1);
    expect(frozenColumnCount([100, 100], [false, false], true, 400)).toBe(1);
    expect(frozenColumnCount([100, 100], [false, false], false, 400)).toBe(0);
  });
});
