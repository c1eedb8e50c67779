import { describe, expect, it } from 'vitest';
import { canonicalMethod, COLUMN_METHODS, methodLabel, methodOrDefault, scopeLabel } from './methods';

describe('distribution method codes', () => {
  it.each([
    ['per_area', 'per_shares'],
    ['per_surface', 'per_shares'],
    ['per_share', 'per_quota'],
    ['equal', 'per_apartment'],
    ['fixed', 'per_apartment'],
    ['per_quota', 'per_quota'],
    ['manual', 'manual'],
    ['weird', null],
    ['', null],
    [null, null],
    ['toString', null],
  ])('reads %s as %s', (code, expected) => {
    expect(canonicalMethod(code)).toBe(expected);
  });

  it('treats unknown and empty codes as per_apartment for the distribution', () => {
    expect(methodOrDefault('weird')).toBe('per_apartment');
    expect(methodOrDefault(undefined)).toBe('per_apartment');
    expect(methodOrDefault('per_surface')).toBe('per_shares');
  });

  it('labels legacy codes with their modern label, per screen family, and unknown codes as themselves', () => {
    expect(methodLabel('per_area')).toBe('Pe suprafață (mp)');
    expect(methodLabel('equal', 'invoice')).toBe('În părți egale, pe apartament');
    expect(methodLabel('per_apartment', 'distribution')).toBe('În părți egale (pe apartament)');
    expect(methodLabel('per_person', 'invoice')).toBe('Pe număr de persoane');
    expect(methodLabel('per_parameter')).toBe('Proporțional cu un parametru');
    expect(methodLabel('abc_def')).toBe('abc_def');
  });

  it('offers only the first six methods for a column, with surface distinct from quota', () => {
    expect(COLUMN_METHODS).toEqual([
      'per_apartment', 'per_person', 'per_quota', 'per_shares', 'per_consumption', 'per_meter_count',
    ]);
    expect(methodLabel('per_shares')).not.toBe(methodLabel('per_quota'));
  });

  it('labels scopes, missing as the whole association', () => {
    expect(scopeLabel('section')).toBe('Tronson');
    expect(scopeLabel(undefined)).toBe('Toată asociația');
  });
});
