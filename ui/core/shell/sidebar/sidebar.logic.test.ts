import { describe, expect, it } from 'vitest';
import { apartmentLabel, filterTenants, initials, isDemoSlug } from './sidebar.logic';

const apt = (number: string, building: string | null, staircase: string | null) => ({
  number,
  building: building === null ? null : { name: building },
  staircase: staircase === null ? null : { name: staircase },
});

describe('sidebar texts', () => {
  it.each([
    [apt('12', 'Bloc A1', 'Scara 2'), 'Ap. 12 · Bloc A1 · Scara 2'],
    [apt('12', ' Bloc A1 ', ''), 'Ap. 12 · Bloc A1'],
    [apt('12', 'Bloc A1 Scara 2', 'scara 2'), 'Ap. 12 · Bloc A1 Scara 2'],
    [apt('12', 'A', 'Bloc A'), 'Ap. 12 · A'],
    [apt('12', null, null), 'Ap. 12'],
    [apt('12', '', 'Scara 1'), 'Ap. 12'],
  ])('apartment label %#', (a, label) => {
    expect(apartmentLabel(a)).toBe(label);
  });

  it.each([
    ['Ana Maria Popescu', 'AP'],
    ['  ion  ', 'I'],
    ['ștefan ionescu', 'ȘI'],
    ['', '?'],
    [null, '?'],
  ])('initials of %j are %s', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });

  it.each([
    ['asociatia-demo', true],
    ['DEMO', true],
    ['test_bloc-7', true],
    ['demonstratie', false],
    ['contest', false],
    ['', false],
  ])('demo tag for slug %j: %s', (slug, expected) => {
    expect(isDemoSlug(slug)).toBe(expected);
  });

  it('filters associations by name or slug, ignoring case', () => {
    const list = [
      { id: '1', name: 'Asociația Florilor', slug: 'florilor', role: 'admin' },
      { id: '2', name: 'Bloc Z', slug: 'cartier-nord', role: 'admin' },
    ];
    expect(filterTenants(list, 'FLOR').map((t) => t.id)).toEqual(['1']);
    expect(filterTenants(list, 'nord').map((t) => t.id)).toEqual(['2']);
  });
});
