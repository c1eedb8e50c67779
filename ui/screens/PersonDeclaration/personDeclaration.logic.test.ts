import { describe, expect, it } from 'vitest';
import {
  changedRows,
  declarationRows,
  filterRows,
  personsValue,
  planSave,
  savedText,
  sumCurrent,
  sumShown,
  type DeclarationRow,
} from './personDeclaration.logic';

const records = [
  { id: 10, number: '10', person_count: 2.6, building: { name: 'Bloc Demo' }, staircase: { name: 'A' }, residents: [{ name: 'Pop Ion' }, { name: 'Ene Ana', is_owner: true }] },
  { id: 2, number: '2', person_count: -1, staircase: { name: 'B', building: { name: 'Vila' } }, residents: [] },
  { number: '3' },
  { id: 9, number: '9A', person_count: 3 },
];

describe('the apartments of the screen', () => {
  it('reads each record defensively, in apartment order', () => {
    const rows = declarationRows(records);
    expect(rows.map((r) => [r.number, r.building, r.staircase, r.owner, r.current])).toEqual([
      ['2', 'Vila', 'B', '—', 0],
      ['9A', '—', '—', '—', 3],
      ['10', 'Bloc Demo', 'A', 'Ene Ana', 3],
    ]);
    expect(filterRows(rows, { query: 'ene', building: '' }).map((r) => r.number)).toEqual(['10']);
    expect(filterRows(rows, { query: '', building: 'Vila' }).map((r) => r.number)).toEqual(['2']);
  });
});

describe('typed counts', () => {
  const rows: DeclarationRow[] = declarationRows(records);
  const [two, nine, ten] = rows;

  it.each([
    ['0', 0],
    ['50', 50],
    ['51', null],
    ['2,5', null],
    ['-1', null],
    [' 7 ', 7],
    ['', null],
  ])('reads %j as %j', (text, value) => {
    expect(personsValue(text)).toBe(value);
  });

  it('sends only what changed, and nothing while any change is not a whole 0–50', () => {
    expect(planSave(rows, {})).toEqual({ kind: 'nothing' });
    expect(planSave(rows, { [nine.id]: '3', [two.id]: '  ' })).toEqual({ kind: 'nothing' }); // same value, emptied field
    expect(planSave(rows, { [nine.id]: '4', [ten.id]: '2,5' })).toEqual({ kind: 'invalid', numbers: ['10'] });
    const plan = planSave(rows, { [nine.id]: '4', [ten.id]: '3', [two.id]: '1' });
    expect(plan.kind === 'send' && plan.items.map((i) => [i.row.number, i.count])).toEqual([['2', 1], ['9A', 4]]);
    expect(changedRows(rows, { [ten.id]: 'abc' }).map((r) => r.number)).toEqual(['10']);
  });

  it('counts the typed value, else the current one, in the figures', () => {
    expect(sumCurrent(rows)).toBe(6);
    expect(sumShown(rows, { [two.id]: '4', [ten.id]: '' })).toBe(10);
    expect(sumShown(rows, { [two.id]: '2,6' })).toBe(9);
  });

  it.each([
    [1, 0, '1 declarație salvată.'],
    [3, 0, '3 declarații salvate.'],
    [20, 1, '20 de declarații salvate, 1 eroare.'],
    [2, 21, '2 declarații salvate, 21 de erori.'],
  ])('%i saved and %i failed read "%s"', (ok, failed, text) => {
    expect(savedText(ok, failed)).toBe(text);
  });
});
