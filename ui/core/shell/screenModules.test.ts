import { describe, expect, it } from 'vitest';
import { CATALOGUE } from './catalogue/catalogue';
import { screenForPath } from './routeTable';
import { isBuiltPath } from './screenModules';

describe('the screen behind a path', () => {
  it.each<[string, string | null]>([
    ['/admin/apartments', 'Apartments'],
    ['/admin/apartments/12', 'Apartments'],
    ['/meetings/4/minutes', 'Meetings'],
    // A longer route that merely starts with the same letters is another screen.
    ['/accounting/efactura-spsv', 'EfacturaSpsv'],
    ['/accounting/efactura', 'EFactura'],
    ['/admin/apartments-old', null],
    ['/nowhere', null],
  ])('%s', (path, screen) => {
    expect(screenForPath(path)).toBe(screen);
  });

  it('finds a screen for every catalogue route', () => {
    expect(CATALOGUE.filter((i) => screenForPath(i.route) === null).map((i) => i.id)).toEqual([]);
  });

  it('counts a path as built only when its screen module exists', () => {
    const built = (screen: string) => screen === 'Apartments';
    expect(isBuiltPath('/admin/apartments', built)).toBe(true);
    expect(isBuiltPath('/finance/receipts', built)).toBe(false);
    expect(isBuiltPath('/nowhere', () => true)).toBe(false);
  });
});
