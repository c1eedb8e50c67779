import { describe, expect, it } from 'vitest';
import {
  batchResults,
  batchRow,
  errorReport,
  errorReportName,
  pageRows,
  pdfTextSheet,
  replacementBody,
  saveWork,
  withClosedPeriod,
  type SaveItem,
  type TextPiece,
} from './importSave.logic';

const piece = (str: string, x: number, y: number, width = str.length * 5): TextPiece => ({ str, x, y, width });

describe('PDF text layer', () => {
  it('joins close pieces into cells and close heights into lines', () => {
    const rows = pageRows([
      piece('Index', 200, 10.5, 25),
      piece('Ap', 10, 10, 10),
      piece('nou', 227, 11, 15),  // 2 units after "Index": same cell, with a blank
      piece('12,', 200, 30, 15),
      piece('5', 215.5, 29, 5),  // touching: same cell, no blank
      piece('1', 10, 30, 5),
    ]);
    expect(rows).toEqual([
      ['Ap', 'Index nou'],
      ['1', '12,5'],
    ]);
  });

  it('takes the text as a sheet only when it reads like a table of readings', () => {
    const table = [
      [piece('Apartament', 10, 10, 50), piece('Serie contor', 100, 10, 60), piece('Index nou', 200, 10, 45)],
      [piece('1', 10, 30), piece('AR-100', 100, 30), piece('123,456', 200, 30)],
    ];
    expect(pdfTextSheet(table)?.name).toBe('Text din PDF');
    expect(pdfTextSheet([[piece('Apartament', 10, 10), piece('Index nou', 200, 10)]])).toBeNull();
    const noValues = [[...table[0], piece('o notă mai lungă decât patruzeci de caractere', 10, 50)]];
    expect(pdfTextSheet(noValues)).toBeNull();
  });
});

describe('saving', () => {
  const item = (n: number, mode: 'new' | 'replace' = 'new', inputConsumption: number | null = null): SaveItem => ({
    rowId: n, meterId: `m${n}`, newIndex: 110.5, oldIndex: 100, consumption: 10.5, inputConsumption, mode,
  });

  it('cuts new readings in batches of 200 and keeps replacements apart', () => {
    const items = [...Array.from({ length: 401 }, (_, i) => item(i)), item(900, 'replace')];
    const work = saveWork(items);
    expect(work.batches.map((b) => b.length)).toEqual([200, 200, 1]);
    expect(work.replacements.map((i) => i.meterId)).toEqual(['m900']);
  });

  it('sends the consumption when it was given, else the index', () => {
    expect(batchRow(item(1, 'new', 10.5))).toEqual({ meter_id: 'm1', input_consumption: 10.5, old_index: 100 });
    expect(batchRow(item(1))).toEqual({ meter_id: 'm1', new_index: 110.5, old_index: 100, consumption: 10.5 });
    expect(replacementBody(item(1, 'replace'), 2026, 2)).toEqual({ year: 2026, month: 2, index_value: 110.5 });
  });

  it.each([
    [3, { imported: 1, skipped: 1, skipped_rows: [2], errors: [{ row: 3, message: 'Luna e închisă.' }] }, ['saved', 'skipped', 'failed']],
    [1, { imported: 0, skipped: 1 }, ['skipped']],
    [2, { imported: 0, skipped: 1 }, ['saved', 'saved']],
    [2, {}, ['failed', 'failed']],
    [1, { errors: [{ row: 1, message: '' }] }, ['failed']],
  ])('a batch of %i answered %j', (size, answer, kinds) => {
    expect(batchResults(size, answer).map((r) => r.kind)).toEqual(kinds);
  });

  it.each([
    ['Perioada februarie 2026 este închisă în contabilitate.', true],
    ['Luna 2026-02 e blocată.', true],
    ['Indexul scade.', false],
  ])('%j speaks of a closed period: %s', (text, closed) => {
    expect(withClosedPeriod(text).startsWith('Perioada e închisă: ')).toBe(closed);
  });

  it('writes the report in file order with decimal commas and neutralised formulas', () => {
    const csv = errorReport([
      { src: 9, apartment: '=2+3', meter: 'Ap. 2 · Apă rece', newIndex: 12.5, result: 'Eșuat', message: 'Serverul n-a salvat citirea.' },
      { src: 4, apartment: '1', meter: 'Ap. 1 · Apă rece', newIndex: null, result: 'Nesalvat', message: 'Ambiguu: …' },
    ]);
    expect(csv.split('\r\n')).toEqual([
      'Rând în fișier;Apartament;Contor;Index nou;Rezultat;Mesaj',
      '4;1;Ap. 1 · Apă rece;;Nesalvat;Ambiguu: …',
      "9;'=2+3;Ap. 2 · Apă rece;12,5;Eșuat;Serverul n-a salvat citirea.",
    ]);
    expect(errorReportName(2026, 2)).toBe('raport-erori-citiri-2026-02.csv');
  });
});
