import { describe, expect, it } from 'vitest';
import { evaluateRow, indexTargets, type ImportTarget } from './readingsImport.logic';
import {
  documentSize, elapsedText, historyFromTotals, historyKey, ocrRawRows, ocrSizeProblem, ocrWaitText, templateCsv, templateRows, xlsSheet,
} from './readingsSources.logic';

const target = (over: Partial<ImportTarget>): ImportTarget => ({
  meterId: 'm1', serial: null, apartmentId: 'a1', apartment: '1', building: 'Bloc A', staircase: 'A', utilityId: 'cold',
  utility: 'Apă rece', unit: 'mc', oldIndex: 100, hasReading: false, soleOfPair: true, history: [], ...over,
});

describe('a scanned document', () => {
  it('is refused above 10 MB with its size, in KB below 1 MB', () => {
    expect(ocrSizeProblem(10 * 1024 * 1024)).toBeNull();
    expect(ocrSizeProblem(12.34 * 1024 * 1024)).toBe(
      'Documentul are 12,3 MB, iar serverul acceptă cel mult 10 MB. Împarte-l în părți sau folosește fotografii mai mici.');
    const sizes: [number, string][] = [[100, '1 KB'], [1536, '2 KB'], [1024 * 1024, '1,0 MB']];
    for (const [bytes, text] of sizes) expect(documentSize(bytes)).toBe(text);
  });

  it('names its pages and the time spent', () => {
    expect(ocrWaitText(1)).toBe('Serverul recunoaște seriile și indexurile din 1 pagină. Poate dura până la două minute.');
    expect(ocrWaitText(20)).toContain('din 20 de pagini.');
    expect(ocrWaitText(null)).toContain('din document.');
    expect([elapsedText(7.9), elapsedText(135)]).toEqual(['0:07', '2:15']);
  });

  it('gives matched rows first with their meter, then the unmatched, as OCR rows', () => {
    const rows = ocrRawRows({
      unmatched: [{ apartment_number: '9', serie: 'X-1', index_nou: 5 }],
      matched: [{ nr_apt: '3', building: 'A', staircase: null, serie: '00123-A', index_nou: 140.794, meter_id: 7 }],
    });
    expect(rows.map((r) => [r.fields.apartment, r.fields.serial, r.fields.newIndex, r.meterHint, r.origin, r.src])).toEqual([
      ['3', '00123-A', '140.794', '7', 'ocr', 1],
      ['9', 'X-1', '5', undefined, 'ocr', 2],
    ]);
    expect(ocrRawRows(null)).toEqual([]);
  });

  it('asks for a look when the recognised serial differs from its meter\'s', () => {
    const index = indexTargets([target({ meterId: '7', serial: '123A', oldIndex: 100 })]);
    const [fuzzy, exact] = ocrRawRows({
      matched: [{ serie: '00123-A', index_nou: 110, meter_id: 7 }, { serie: '123a', index_nou: 110, meter_id: 7 }],
    });
    expect(evaluateRow(fuzzy, {}, index).status).toBe('review');
    expect(evaluateRow(fuzzy, { ack: true }, index).apply).toBe(true);
    expect(evaluateRow(exact, {}, index).status).toBe('ready');
  });
});

describe('an old workbook read by the service', () => {
  it('becomes a sheet under the usual titles', () => {
    expect(xlsSheet({ rows: [{ apartment_number: '4', utility_type: 'Apă rece', meter_serial: 'AR-4', old_index: 10, new_index: 12.5, consumption: null }] }, 'v.xls').rows)
      .toEqual([['Apartament', 'Tip contor', 'Serie contor', 'Index anterior', 'Index nou', 'Consum'], ['4', 'Apă rece', 'AR-4', '10', '12.5', '']]);
  });
});

describe('the consumption history from the service', () => {
  it('keeps only the months before the import month, newest first, adding meters of a type', () => {
    const history = historyFromTotals([
      { apartment_id: 1, utility_type_id: 2, period_year: 2026, period_month: 3, total_consumption: 99 },  // the import month
      { apartment_id: 1, utility_type_id: 2, period_year: 2026, period_month: 2, total_consumption: 4 },
      { apartment_id: 1, utility_type_id: 2, period_year: 2026, period_month: 1, total_consumption: '5' },
      { apartment_id: 1, utility_type_id: 2, period_year: 2025, period_month: 11, total_consumption: 6 },
      { apartment_id: 1, utility_type_id: 2, period_year: 2025, period_month: 11, total_consumption: 1 },
      { apartment_id: 1, utility_type_id: 2, period_year: 2025, period_month: 6, total_consumption: 50 },  // 9 months back
      { apartment_id: 1, utility_type_id: 3, period_year: 2026, period_month: 2, total_consumption: null },
    ], 2026, 3);
    expect(history.get(historyKey('1', '2'))).toEqual([4, 5, null, 7, null, null, null, null]);
    expect(history.has(historyKey('1', '3'))).toBe(false);
  });

  it('flags a spike against it: 20 after 4, 5, 6', () => {
    const t = target({ apartmentId: '1', utilityId: '2', oldIndex: 100 });
    const history = historyFromTotals(([[2026, 2, 4], [2026, 1, 5], [2025, 12, 6]] as const).map(([y, m, v]) => ({ apartment_id: 1, utility_type_id: 2, period_year: y, period_month: m, total_consumption: v })), 2026, 3);
    const row = { id: 0, src: 2, origin: 'file' as const, fields: { apartment: '1', building: '', staircase: '', utility: '', serial: '', oldIndex: '', newIndex: '120', consumption: '', date: '' } };
    const evaluated = evaluateRow(row, {}, indexTargets([t]), (x) => history.get(historyKey(x.apartmentId, x.utilityId)) ?? []);
    expect(evaluated.status).toBe('spike');
    expect(evaluated.apply).toBe(true);
  });
});

describe('the template', () => {
  it('lists the meters by building, staircase, apartment and utility, "Fără bloc" left empty', () => {
    const rows = templateRows([
      target({ apartment: '10', building: 'Bloc A', utility: 'Apă rece', serial: 'R-10', oldIndex: 12.5 }),
      target({ apartment: '2', building: 'Bloc A', utility: 'Apă rece' }),
      target({ apartment: '2', building: 'Bloc A', utility: 'Apă caldă' }),
      target({ apartment: '1', building: 'Fără bloc', staircase: null }),
    ]);
    expect(rows.map((r) => `${r[1]}/${r[0]}/${r[3]}`)).toEqual(['/1/Apă rece', 'Bloc A/2/Apă caldă', 'Bloc A/2/Apă rece', 'Bloc A/10/Apă rece']);
    const csv = new TextDecoder('utf-8', { ignoreBOM: true }).decode(templateCsv(rows.slice(3)));
    expect(csv).toBe('\uFEFFApartament;Bloc;Scară;Tip contor;Serie contor;Index anterior;Index nou;Data citirii\r\n10;Bloc A;A;Apă rece;R-10;12,5;;');
  });
});
