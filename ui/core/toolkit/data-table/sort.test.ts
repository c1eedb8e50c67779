import { describe, expect, it } from 'vitest';
import { comparePlain, nextSort, sortCompare, sortRows } from './sort';
import type { SortState } from './types';

describe('nextSort: the three-click cycle', () => {
  const cases: Array<[string, SortState | null, boolean, boolean, SortState | null]> = [
    ['unsorted → first direction (asc)', null, false, true, { key: 'a', dir: 'asc' }],
    ['unsorted → first direction (desc when descFirst)', null, true, true, { key: 'a', dir: 'desc' }],
    ['another column → this one, first direction', { key: 'b', dir: 'desc' }, false, true, { key: 'a', dir: 'asc' }],
    ['first → other direction', { key: 'a', dir: 'asc' }, false, true, { key: 'a', dir: 'desc' }],
    ['descFirst: first → other direction', { key: 'a', dir: 'desc' }, true, true, { key: 'a', dir: 'asc' }],
    ['other direction → no sort', { key: 'a', dir: 'desc' }, false, true, null],
    ['descFirst: other direction → no sort', { key: 'a', dir: 'asc' }, true, true, null],
    ['not removable: other direction → first again', { key: 'a', dir: 'desc' }, false, false, { key: 'a', dir: 'asc' }],
  ];
  it.each(cases)('%s', (_name, current, descFirst, removable, expected) => {
    expect(nextSort(current, 'a', descFirst, removable)).toEqual(expected);
  });
});

describe('sortCompare', () => {
  const cases: Array<[unknown, unknown, '<' | '>' | '=']> = [
    [2, 10, '<'],
    ['Ap. 2', 'Ap. 10', '<'],
    ['10A', '10B', '<'],
    ['ștefan', 'Stefan', '='],
    ['Țurcanu', 'Zamfir', '<'],
    ['ana', 'Bogdan', '<'],
    [false, true, '<'],
    [1.5, 1.25, '>'],
  ];
  it.each(cases)('%s vs %s is %s', (a, b, rel) => {
    const c = sortCompare(a, b);
    expect(rel === '<' ? c < 0 : rel === '>' ? c > 0 : c === 0).toBe(true);
  });
});

describe('sortRows', () => {
  type Row = { id: string; v: number | string | null | undefined; g?: number };
  const rows: Row[] = [
    { id: 'a', v: 3 },
    { id: 'e1', v: null },
    { id: 'b', v: 1 },
    { id: 'e2', v: '' },
    { id: 'c', v: 3 },
    { id: 'e3', v: undefined },
    { id: 'd', v: 2 },
  ];
  const ids = (list: Row[]) => list.map((r) => r.id).join(',');

  it('puts empty values last in their original order, in both directions, and keeps ties stable', () => {
    expect(ids(sortRows(rows, (r) => r.v, 'asc'))).toBe('b,d,a,c,e1,e2,e3');
    expect(ids(sortRows(rows, (r) => r.v, 'desc'))).toBe('a,c,d,b,e1,e2,e3');
  });

  it('sends ties to tieBreak, which the direction does not reverse', () => {
    const tied: Row[] = [{ id: 'x', v: 1, g: 2 }, { id: 'y', v: 1, g: 1 }, { id: 'z', v: 0, g: 0 }];
    const byG = (p: Row, q: Row) => (p.g ?? 0) - (q.g ?? 0);
    expect(ids(sortRows(tied, (r) => r.v, 'asc', byG))).toBe('z,y,x');
    expect(ids(sortRows(tied, (r) => r.v, 'desc', byG))).toBe('y,x,z');
  });

  it('orders apartment-like texts with numbers compared as numbers', () => {
    const flats = ['10', '2', '1B', '1A', '100'].map((v) => ({ id: v, v }));
    expect(ids(sortRows(flats, (r) => r.v, 'asc'))).toBe('1A,1B,2,10,100');
  });
});

describe('comparePlain', () => {
  it('orders plain folded texts exactly as the Romanian collation does', () => {
    const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });
    const alphabet = 'ab z09.1 ';
    let seed = 3;
    const rnd = () => ((seed = (seed * 1664525 + 1013904223) % 4294967296) / 4294967296);
    const texts = Array.from({ length: 400 }, () =>
      Array.from({ length: 1 + Math.floor(rnd() * 6) }, () => alphabet[Math.floor(rnd() * alphabet.length)]).join(''));
    texts.push('ap 2', 'ap 10', 'ap 010', '10a', '10b', '1.5', '1 5', 'a', 'a ', '');
    const mismatches: string[] = [];
    for (const a of texts) {
      for (const b of texts.slice(0, 60)) {
        if (Math.sign(comparePlain(a, b)) !== Math.sign(collator.compare(a, b))) mismatches.push(`${JSON.stringify(a)} vs ${JSON.stringify(b)}`);
      }
    }
    expect(mismatches).toEqual([]);
  });
});
