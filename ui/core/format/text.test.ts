import { describe, expect, it } from 'vitest';
import { compareApartmentNumbers, countWithDe, foldText, groupRuns, humanize, pluralRo } from './text';

describe('count wording', () => {
  it.each<[number, string, string]>([
    [0, 'few', '0 apartamente'], [1, 'one', '1 apartament'], [2, 'few', '2 apartamente'],
    [19, 'few', '19 apartamente'], [20, 'many', '20 de apartamente'], [100, 'many', '100 de apartamente'],
    [101, 'few', '101 apartamente'], [119, 'few', '119 apartamente'], [120, 'many', '120 de apartamente'],
    [1000, 'many', '1000 de apartamente'], [-1, 'one', '-1 apartament'], [-20, 'many', '-20 de apartamente'],
  ])('%d', (n, form, text) => {
    expect(pluralRo(n, 'one', 'few', 'many')).toBe(form);
    expect(countWithDe(n, 'apartament', 'apartamente')).toBe(text);
  });
});

describe('text helpers', () => {
  it('folds Romanian diacritics in both spellings and case', () => {
    expect(foldText('Ștefănescu Țărână Îâ')).toBe('stefanescu tarana ia');
    expect(foldText('Şerban Ţicu')).toBe('serban ticu'); // cedilla forms
    expect(foldText(null)).toBe('');
  });

  it('orders apartment numbers by their leading integer, then by collation', () => {
    const list = ['10B', '2', '10', '10A', 'Parter', '1', '100', '9bis'];
    expect([...list].sort(compareApartmentNumbers)).toEqual(['1', '2', '9bis', '10', '10A', '10B', '100', 'Parter']);
    expect(compareApartmentNumbers('2', '10')).toBeLessThan(0);
    expect(compareApartmentNumbers('10A', '10B')).toBeLessThan(0);
    expect(compareApartmentNumbers(5, '5')).toBe(0);
  });

  it('humanizes codes', () => {
    expect(humanize('fond_rulment')).toBe('Fond rulment');
    expect(humanize('')).toBe('—');
    expect(humanize(null)).toBe('—');
  });

  it('groups consecutive runs', () => {
    expect(groupRuns(['a', 'a', 'b', 'a'], (x) => x)).toEqual([
      { key: 'a', start: 0, count: 2 }, { key: 'b', start: 2, count: 1 }, { key: 'a', start: 3, count: 1 },
    ]);
    expect(groupRuns([], (x) => x)).toEqual([]);
  });
});
