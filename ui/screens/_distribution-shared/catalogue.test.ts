import { describe, expect, it } from 'vitest';
import { apartmentOptionLabel, areaLabel, catalogueApartments, catalogueStaircases, listOf, pickerMatches, toggleId } from './catalogue';

describe('staircase and apartment catalogue', () => {
  it('labels areas without doubling the prefix words', () => {
    expect(areaLabel('1', 'A')).toBe('Bloc 1 · Scara A');
    expect(areaLabel('Bloc M4', 'Scara 2')).toBe('Bloc M4 · Scara 2');
    expect(areaLabel('bloc 7', '')).toBe('bloc 7');
    expect(areaLabel('', '')).toBe('');
    expect(catalogueStaircases([{ id: 1, name: '', building_name: '' }, { id: 2, name: 'B', building_name: 'P3' }])).toEqual([
      { id: '1', label: 'Scară' },
      { id: '2', label: 'Bloc P3 · Scara B' },
    ]);
  });

  it('reads apartments from bare arrays or data envelopes, sorted by number', () => {
    const raw = [
      { id: 3, number: '10', staircase: { id: 7, name: 'A', building: { id: 1, name: 'Bloc 1' } } },
      { id: 4, number: '2', building: { id: 2, name: 'Vila' } },
      { id: 5, number: null },
    ];
    const list = catalogueApartments(listOf({ data: raw }));
    expect(list.map((a) => [a.number, a.staircaseId, a.area])).toEqual([
      ['—', null, ''],
      ['2', null, 'Bloc Vila'],
      ['10', '7', 'Bloc 1 · Scara A'],
    ]);
    expect(listOf(raw)).toHaveLength(3);
    expect(listOf({ nope: 1 })).toEqual([]);
    expect(apartmentOptionLabel(list[2])).toBe('Ap. 10 · Bloc 1 · Scara A');
    expect(apartmentOptionLabel(list[0])).toBe('Ap. —');
  });

  it('lists at most 200 matches over the chosen staircases', () => {
    const many = catalogueApartments(
      Array.from({ length: 450 }, (_, i) => ({ id: i, number: String(i + 1), staircase: { id: i % 2 ? 'a' : 'b', name: i % 2 ? 'A' : 'B', building: { id: 1, name: 'Ștefan' } } })),
    );
    expect(pickerMatches(many, [], '')).toMatchObject({ total: 450 });
    expect(pickerMatches(many, [], '').shown).toHaveLength(200);
    expect(pickerMatches(many, ['a'], '').total).toBe(225);
    expect(pickerMatches(many, [], 'stefan · scara b').total).toBe(225);
    expect(pickerMatches(many, [], '12').shown.map((a) => a.number).slice(0, 2)).toEqual(['12', '112']);
    expect(toggleId(['1', '2'], '2')).toEqual(['1']);
    expect(toggleId(['1'], '3')).toEqual(['1', '3']);
  });
});
