import { describe, expect, it } from 'vitest';
import {
  areasNoun,
  deletedToast,
  draftBody,
  draftError,
  editorTitle,
  filterAreas,
  kindOptions,
  movedToast,
  numbersPreview,
  planMove,
  previousMonth,
  readArea,
  savedToast,
  sheetSubtitle,
  toggleAll,
  usageByArea,
  usageText,
  yearOptions,
  type Area,
} from './apartmentGroups.logic';

const area = (id: number, name: string, kind: string, numbers: string[]) =>
  readArea({ id, name, kind, apartments: numbers.map((n) => ({ id: `a${n}`, number: n })) })!;

describe('reading areas', () => {
  it('sorts apartments by number, defaults the name and reads any other kind as a group', () => {
    const a = readArea({ id: 3, name: '', kind: 'staircase', apartments: [{ id: 10, number: '10' }, { id: 2, number: '2' }, { id: 1, number: 'S1' }] })!;
    expect(a.name).toBe('Fără denumire');
    expect(a.kind).toBe('group');
    expect(a.numbers).toEqual(['2', '10', 'S1']);
    expect(readArea({ name: 'x' })).toBeNull();
  });
  it.each([
    [[], 'Niciun apartament'],
    [['1', '2'], 'Ap. 1, 2'],
    [Array.from({ length: 15 }, (_, i) => String(i + 1)), 'Ap. 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14…'],
  ])('previews %j', (numbers, text) => expect(numbersPreview({ numbers })).toBe(text));
});

describe('moving apartments', () => {
  it('leaves an apartment the target already holds there once', () => {
    expect(planMove(['a1', 'a2'], ['a2', 'a3', 'a4'], ['a2', 'a3'])).toEqual({ targetIds: ['a1', 'a2', 'a3'], sourceIds: ['a4'] });
  });
  it.each([
    [1, 'G', '1 apartament mutat în „G".'],
    [2, 'Tronson A', '2 apartamente mutate în „Tronson A".'],
    [20, 'G', '20 de apartamente mutate în „G".'],
  ])('toast for %i', (n, name, text) => expect(movedToast(n, name)).toBe(text));
});

describe('usage in the month', () => {
  it('adds group and section lines to their areas only', () => {
    const usage = usageByArea([
      { lines: [
        { scope_type: 'group', scope_id: 5, category_name: 'Curățenie', amount: 120.5 },
        { scope_type: 'staircase', scope_id: 5, category_name: 'Lift', amount: 50 },
        { scope_type: 'section', scope_id: '7', category_name: '', amount: 'x' },
      ] },
      { lines: [{ scope_type: 'group', scope_id: 5, category_name: 'Apă', amount: 10 }] },
      { nothing: true },
    ]);
    expect(usage.get('5')!.map(usageText)).toEqual(['Curățenie (120,50)', 'Apă (10,00)']);
    expect(usage.get('7')).toEqual([{ category: 'Coloană necunoscută', amount: 0 }]);
    expect(usageByArea(null).size).toBe(0);
  });
});

describe('filters and texts', () => {
  const list: Area[] = [area(1, 'Tronson A', 'section', ['1', '2']), area(2, 'Grup uscătorie', 'group', ['17', '18'])];
  it('searches folded names and numbers and counts by kind', () => {
    expect(filterAreas(list, { search: 'uscatorie', kind: '' }).map((a) => a.id)).toEqual(['2']);
    expect(filterAreas(list, { search: '17', kind: '' }).map((a) => a.id)).toEqual(['2']);
    expect(filterAreas(list, { search: '', kind: 'section' }).map((a) => a.id)).toEqual(['1']);
    expect(kindOptions(list).map((o) => o.label)).toEqual(['Toate (2)', 'Tronsoane (1)', 'Grupuri (1)']);
  });
  it('words counts, titles and toasts', () => {
    expect(areasNoun(1)).toBe('arie definită');
    expect(areasNoun(2)).toBe('arii definite');
    expect(areasNoun(21)).toBe('de arii definite');
    expect(sheetSubtitle(list[0])).toBe('Tronson · 2 apartamente');
    expect(editorTitle(null, 'group')).toBe('Grup nou');
    expect(editorTitle(list[0], 'group')).toBe('Modifică tronsonul „Tronson A"');
    expect(savedToast({ name: ' Grup boxe ', kind: 'group', apartmentIds: [] }, true)).toBe('Grup „Grup boxe" a fost creat.');
    expect(savedToast({ name: 'Tronson B', kind: 'section', apartmentIds: [] }, false)).toBe('Tronson „Tronson B" a fost salvat.');
    expect(deletedToast(list[1])).toBe('Grup „Grup uscătorie" a fost șters.');
  });
  it('checks and sends the draft', () => {
    expect(draftError({ name: '  ', kind: 'group', apartmentIds: [] })).toBe('Scrie o denumire.');
    expect(draftBody({ name: ' G ', kind: 'section', apartmentIds: ['1'] })).toEqual({ name: 'G', kind: 'section', apartment_ids: ['1'] });
  });
  it('ticks and clears a staircase at once', () => {
    expect(toggleAll(['1', '9'], ['1', '2', '3'], true)).toEqual(['1', '9', '2', '3']);
    expect(toggleAll(['1', '9', '2'], ['1', '2', '3'], false)).toEqual(['9']);
  });
  it('opens on the previous month and offers next year down to three years back', () => {
    expect(previousMonth(new Date(2026, 0, 15))).toEqual({ year: 2025, month: 12 });
    expect(previousMonth(new Date(2026, 2, 16))).toEqual({ year: 2026, month: 2 });
    expect(yearOptions(new Date(2026, 2, 16))).toEqual([2027, 2026, 2025, 2024, 2023]);
  });
});
