import { expect, it } from 'vitest';
import { CATALOGUE } from '../catalogue/catalogue';
import { NAV_ICONS } from './navIcons';

it('gives every catalogue item an icon and names no item the catalogue lacks', () => {
  const ids = new Set(CATALOGUE.map((i) => i.id));
  expect([...ids].filter((id) => !(id in NAV_ICONS))).toEqual([]);
  expect(Object.keys(NAV_ICONS).filter((id) => !ids.has(id))).toEqual([]);
});
