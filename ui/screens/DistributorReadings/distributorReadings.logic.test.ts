import { describe, expect, it } from 'vitest';
import {
  consumptionCell, differenceBadge, enteredIndex, kindsToCreate, locationLabel, missingBadge, readSupplyMeter, saveProblem, totalsPerUnit,
  type SupplyMeter,
} from './distributorReadings.logic';

const meter = (over: Partial<SupplyMeter> = {}): SupplyMeter => ({
  id: '1', utilityId: '1', utility: 'Apă rece', unit: 'mc', serial: 'BR-1', building: null, staircase: null, role: 'main',
  supplier: null, previousIndex: 100, nextIndex: null, current: null, ...over,
});

describe('a supply meter', () => {
  it('is read with its defaults and the last index from the reading context, else from the latest reading', () => {
    const m = readSupplyMeter({ id: 5, utility_type: { id: 2, name: ' ', unit: '' }, serial_number: '', building: { name: 'Bloc A' },
      staircase: null, distributor_role: 'x', reading_context: { previous_index: '12.5', next_index: null, current: { id: 9, index_value: 13 } } });
    expect(m).toMatchObject({ utility: 'Utilitate necunoscută', unit: 'mc', serial: '—', role: 'main', previousIndex: 12.5, current: { id: '9', index: 13 } });
    expect(readSupplyMeter({ id: 6, latest_reading: { index_value: 40 } }).previousIndex).toBe(40);
    expect([locationLabel(m), locationLabel({ building: 'Bloc A', staircase: 'Sc. 1' }), locationLabel({ building: null, staircase: null })])
      .toEqual(['Bloc A', 'Bloc A · Sc. 1', 'General']);
  });
});

describe('a typed value', () => {
  it('enters an index in either mode and is checked against the last and the next month', () => {
    const cases: [string, Partial<SupplyMeter>, 'index' | 'consumption', string, ReturnType<typeof consumptionCell>][] = [
      ['consumption 5 after 100', {}, 'consumption', '5', { kind: 'value', value: 5 }],
      ['index 112,5', {}, 'index', '112,5', { kind: 'value', value: 12.5 }],
      ['below the last index', {}, 'index', '99', { kind: 'low' }],
      ['above next month', { nextIndex: 110 }, 'index', '111', { kind: 'high', next: 110 }],
      ['nothing typed', {}, 'index', '', { kind: 'none' }],
      ['no base at all', { previousIndex: null }, 'index', '5', { kind: 'none' }],
      ['base from the month', { previousIndex: null, current: { id: '3', index: 50 } }, 'consumption', '2', { kind: 'value', value: 2 }],
    ];
    for (const [name, over, mode, text, expected] of cases) expect(consumptionCell(meter(over), mode, text), name).toEqual(expected);
    expect(enteredIndex(meter(), 'consumption', '5')).toBe(105);
  });

  it('refuses what is not a number instead of reading something else', () => {
    const problems: [string, 'index' | 'consumption', string | null][] = [
      ['0x10', 'index', 'Un index introdus nu este numeric.'],
      ['1e3', 'consumption', 'Un consum introdus nu este numeric.'],
      ['12,5', 'index', null],
      ['1.234,5', 'index', null],
    ];
    for (const [text, mode, message] of problems) expect(saveProblem(new Map([['1', text]]), mode)?.text ?? null, text).toBe(message);
    expect(saveProblem(new Map([['1', '-1']]), 'consumption')).toEqual({ title: 'Consum negativ', text: 'Consumul nu poate fi negativ.' });
  });

  it('adds non-negative consumptions per unit', () => {
    expect(totalsPerUnit([
      { unit: 'mc', cell: { kind: 'value', value: 2.5 } }, { unit: 'mc', cell: { kind: 'value', value: 1 } },
      { unit: 'kWh', cell: { kind: 'value', value: 300 } }, { unit: 'mc', cell: { kind: 'low' } },
    ])).toBe('3,5 mc · 300 kWh');
    expect(totalsPerUnit([])).toBe('0');
  });
});

describe('a utility\'s difference', () => {
  it('takes its tone from the sign and the 15 % threshold', () => {
    expect(differenceBadge(-12, -3)).toEqual({ label: '-12 %', tone: 'danger' });
    expect(differenceBadge(15, 3)).toEqual({ label: '+15 %', tone: 'ok' });
    expect(differenceBadge(16, 3)).toEqual({ label: '+16 %', tone: 'warn' });
    expect(differenceBadge(null, 0)).toEqual({ label: 'Fără citire', tone: 'neutral' });
    expect([missingBadge(1), missingBadge(20)]).toEqual(['1 contor fără citire', '20 de contoare fără citire']);
  });

  it('offers for creation only the kinds no existing type matches', () => {
    expect(kindsToCreate(['Apă rece', 'Gaz metan']).map((k) => k.kind)).toEqual(['hot_water', 'electricity', 'heat']);
  });
});
