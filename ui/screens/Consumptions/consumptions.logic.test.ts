import { describe, expect, it } from 'vitest';
import { barHeight, meterCards, readHistory, seriesCards, suspiciousRows, utilityOptions } from './consumptions.logic';

const row = (year: number, month: number, consumption: number, over: Record<string, unknown> = {}) => ({
  period_year: year, period_month: month, utility_name: 'Apă rece', utility_unit: 'mc', total_consumption: consumption,
  current_index: null, previous_index: null, building_average: null, apartment_count: 0, tariff: null, estimated_cost: null,
  reading_type: 'admin', ...over,
});

describe('the history', () => {
  it('flags 4, 5, 6 then 20 as unusual, and a falling index as a decrease', () => {
    const rows = readHistory([row(2026, 1, 20), row(2025, 12, 6), row(2025, 11, 5), row(2025, 10, 4),
      row(2026, 1, 3, { utility_name: 'Gaz', current_index: 90, previous_index: 93 })]);
    expect(rows.map((r) => [r.shortLabel, r.utility])).toEqual([['ian. 26', 'Apă rece'], ['ian. 26', 'Gaz'], ['dec. 25', 'Apă rece'], ['nov. 25', 'Apă rece'], ['oct. 25', 'Apă rece']]);
    expect(suspiciousRows(rows).map((r) => [r.utility, r.suspicion?.kind])).toEqual([['Apă rece', 'spike'], ['Gaz', 'decrease']]);
    const card = seriesCards(rows, [])[0];
    expect(card.bars.map((b) => b.suspicious)).toEqual([false, false, false, true]);
    expect(card.change).toBe(233);
    // Only the chosen utility: the spike stays.
    expect(suspiciousRows(rows.filter((r) => r.utility === 'Apă rece'))).toHaveLength(1);
  });

  it('shows no change after a month of 0 and the source "convention" by default', () => {
    const rows = readHistory([row(2026, 2, 5, { reading_type: null }), row(2026, 1, 0)]);
    const card = seriesCards(rows, [])[0];
    expect(card.change).toBeNull();
    expect(rows[0].source).toBe('convention');
  });

  it('sizes bars against the largest consumption or building average, never under 2 px', () => {
    const rows = readHistory([row(2026, 1, 2, { building_average: 8 }), row(2026, 2, 4, { building_average: 4 }), row(2026, 3, 0)]);
    const card = seriesCards(rows, [])[0];
    expect(card.bars.map((b) => b.height)).toEqual([18, 36, 2]);
    expect(card.averageMark).toBeCloseTo(6 / 8);
    expect(card.bars[0].title).toBe('ian. 26: 2 mc · media blocului 8 mc');
    expect(barHeight(5, 0)).toBe(2);
  });

  it('keeps two meters of one type as one series and sums the cost in bani', () => {
    const rows = readHistory([row(2026, 1, 3.5, { tariff: 12.5, estimated_cost: 43.75 }), row(2026, 2, 1.001, { tariff: 12.5, estimated_cost: 12.51 })]);
    const meters = meterCards(
      [
        { id: 1, apartment_id: 7, utility_type_id: 3, serial_number: 'A1', latest_reading: { index_value: 12.5 }, is_active: true, scope: 'apartment' },
        { id: 2, apartment_id: 7, utility_type_id: 3, serial_number: '', latest_reading: null, is_active: true, calibration_expired: true },
        { id: 3, apartment_id: null, utility_type_id: 3, is_active: true },
        { id: 4, apartment_id: 7, utility_type_id: 3, is_active: true, scope: 'distributor' },
        { id: 5, apartment_id: 7, utility_type_id: 3, is_active: false },
      ],
      new Map([['3', { name: 'Apă rece', unit: 'mc' }]]),
    );
    expect(meters.map((m) => [m.serial, m.lastIndex, m.expired])).toEqual([['A1', 12.5, false], ['fără serie', null, true]]);
    const cards = seriesCards(rows, meters);
    expect(cards).toHaveLength(1);
    expect(cards[0].meters).toBe(2);
    expect(cards[0].total).toBeCloseTo(4.501);
    expect(cards[0].cost).toBe(56.26);
    expect(utilityOptions(readHistory([row(2026, 1, 1, { utility_name: 'Contor 2' }), row(2026, 1, 1, { utility_name: 'Gaz' })]), meters)).toEqual(['Apă rece', 'Gaz', 'Contor 2']);
  });
});
