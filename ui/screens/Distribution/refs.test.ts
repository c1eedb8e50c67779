import { describe, expect, it } from 'vitest';
import { exclusionChoices, lineAreaLabel, lineSourceLabel, readApartments, readGroups, readStaircases, type Refs } from './refs';

const refs: Refs = {
  columns: [],
  apartments: readApartments([
    { id: 1, number: '10', staircase: { id: 5, name: 'A', building: { id: 9, name: 'Bloc Demo' } } },
    { id: 2, number: '2', staircase: { id: 5, name: 'A', building: { id: 9, name: 'Bloc Demo' } } },
    { id: 3, number: '3', is_exempt: true } as never,
  ]),
  staircases: readStaircases([{ id: 5, name: 'A', building_name: 'Bloc Demo' }]),
  groups: readGroups([{ id: 7, name: 'Uscătorie', kind: 'group', apartments: [{ id: 1 }] }, { id: 8, name: 'A', kind: 'section' }]),
  utilities: [],
};

describe('line labels', () => {
  it('keeps paying apartments in number order', () => {
    expect(refs.apartments.map((a) => [a.number, a.area, a.buildingId])).toEqual([
      ['2', 'Bloc Demo · Scara A', '9'],
      ['10', 'Bloc Demo · Scara A', '9'],
    ]);
  });

  it.each([
    [{ scopeType: 'staircase', scopeId: '5', apartmentIds: [] }, 'Bloc Demo · Scara A'],
    [{ scopeType: 'staircase', scopeId: '99', apartmentIds: [] }, 'Scară'],
    [{ scopeType: 'group', scopeId: '7', apartmentIds: [] }, 'Grup Uscătorie'],
    [{ scopeType: 'section', scopeId: '8', apartmentIds: [] }, 'Tronson A'],
    [{ scopeType: 'section', scopeId: '99', apartmentIds: [] }, 'Tronson'],
    [{ scopeType: 'apartments', scopeId: '', apartmentIds: Array.from({ length: 21 }, (_, i) => String(i)) }, '21 de apartamente'],
    [{ scopeType: 'building', scopeId: '9', apartmentIds: [] }, 'Bloc Demo'],
    [{ scopeType: 'association', scopeId: '', apartmentIds: [] }, 'Toată asociația'],
  ])('names the area %j', (line, label) => {
    expect(lineAreaLabel(line, refs)).toBe(label);
  });

  it('names the source by method', () => {
    expect(lineSourceLabel({ method: 'per_parameter', parameterKey: 'persons', utilityTypeId: '', manual: {} })).toBe('Nr. persoane');
    expect(lineSourceLabel({ method: 'manual', parameterKey: '', utilityTypeId: '', manual: { 1: 2 } })).toBe('1 sumă');
    expect(lineSourceLabel({ method: 'manual', parameterKey: '', utilityTypeId: '', manual: Object.fromEntries(Array.from({ length: 20 }, (_, i) => [i, 1])) })).toBe('20 de sume');
    expect(lineSourceLabel({ method: 'per_consumption', parameterKey: '', utilityTypeId: '4', manual: {} })).toBe('Contor');
    expect(lineSourceLabel({ method: 'per_person', parameterKey: '', utilityTypeId: '', manual: {} })).toBe('—');
  });
});

describe('exclusion choices', () => {
  const apartments = readApartments([
    { id: 1, number: '1', staircase: { id: 5, name: 'A' } },
    { id: 2, number: '2', staircase: { id: 6, name: 'B' } },
    { id: 3, number: '3', staircase: { id: 6, name: 'B' } },
  ]);
  it.each([
    [[], [], ['1', '2', '3']], // no staircase ticked: the whole association
    [['6'], [], ['2', '3']],
    [['6'], ['1'], ['1', '2', '3']], // an earlier exclusion outside the area stays visible
  ])('staircases %j with %j excluded offer %j', (staircases, excluded, numbers) => {
    expect(exclusionChoices(apartments, staircases, excluded).map((a) => a.number)).toEqual(numbers);
  });
});
