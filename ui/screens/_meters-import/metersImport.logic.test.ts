import { describe, expect, it } from 'vitest';
import {
  MISSING_COLUMNS, EMPTY_SHEET, NO_ROWS, batches, confirmMessage, confirmTitle, findMeterHeader, mapMeterHeader, meterFileRows,
  pickMeterSheet, readVerdict, rejectRepeatedSerials, rejectedReport, reviewFooter, startFilter, type Verdict,
} from './metersImport.logic';

const ok = (row: number, type = 1): Verdict => ({ row, status: 'ok', errors: [], warnings: [], resolved: { utility_type_id: type, initial_index: 0 } });

describe('columns of the meters file', () => {
  it.each([
    [['Nr. ap.', 'Tip contor', 'Serie contor'], { apartment: 0, utility: 1, serial: 2 }],
    [['Apartament', 'Utilitate', 'Serie', 'Data', 'Data montării'], { apartment: 0, utility: 1, serial: 2, install_date: 4 }],
    [['ap', 'tip', 'serial_number', 'index'], { apartment: 0, utility: 1, serial: 2, initial_index: 3 }],
    [['Apartament', 'Index inițial', 'Index'], { apartment: 0, initial_index: 1 }],
    [['Scara', 'Verificare', 'Ultima verificare'], { staircase: 0, next_calibration_date: 1, calibration_date: 2 }],
  ])('%j maps exactly', (cells, mapping) => {
    expect(mapMeterHeader(cells)).toEqual(mapping);
  });

  it('takes the header among the first ten rows, the first on a tie', () => {
    const rows = [['Contoare noi'], ['Apartament', 'Utilitate'], ['Apartament', 'Utilitate'], ['Apartament', 'Utilitate', 'Serie'], ['1', 'gaz', 'G1']];
    expect(findMeterHeader(rows).row).toBe(3);
    const late = [...Array.from({ length: 10 }, () => ['titlu']), ['Apartament', 'Utilitate', 'Serie']];
    expect(findMeterHeader(late).row).toBe(0);
  });

  it('reads the rows under the header or says why not', () => {
    const sheet = { name: 'A', rows: [['Lista contoarelor'], ['Ap.', 'Utilitate', 'Serie', 'Index inițial'], ['12', ' apă rece ', 'AR-1', '3,5'], ['', '', '', ''], ['13', 'gaz', 'G-2', '']] };
    expect(meterFileRows(sheet)).toEqual({
      rows: [{ row: 3, apartment: '12', utility: 'apă rece', serial: 'AR-1', initial_index: '3,5' }, { row: 5, apartment: '13', utility: 'gaz', serial: 'G-2', initial_index: '' }],
    });
    expect(meterFileRows({ name: 'A', rows: [['Apartament', 'Utilitate', 'Serie']] })).toEqual({ error: EMPTY_SHEET });
    expect(meterFileRows({ name: 'A', rows: [['Apartament', 'Serie'], ['1', 'X']] })).toEqual({ error: MISSING_COLUMNS });
    expect(meterFileRows({ name: 'A', rows: [['Contoare noi'], ['Apartament', 'Utilitate', 'Serie']] })).toEqual({ error: NO_ROWS });
  });

  it('uses the first sheet with data after a title-only sheet', () => {
    const sheets = [{ name: 'Titlu', rows: [['Contoare']] }, { name: 'Date', rows: [['Apartament'], ['1']] }];
    expect(pickMeterSheet(sheets)?.name).toBe('Date');
  });
});

describe('verdicts', () => {
  it('rejects a serial the file repeats for the same utility, naming the earlier row', () => {
    const rows = [{ row: 2, serial: 'AB-1' }, { row: 3, serial: ' ab-1 ' }, { row: 4, serial: 'AB-1' }, { row: 5, serial: 'AB-1' }];
    const out = rejectRepeatedSerials([ok(2), ok(3), ok(4, 2), { ...ok(5), status: 'error', errors: ['Lipsește apartamentul.'], resolved: null }], rows);
    expect(out.map((v) => v.status)).toEqual(['ok', 'error', 'ok', 'error']);
    expect(out[1].errors).toEqual(['Seria „ab-1” apare și în rândul 2.']);
    expect(out[1].resolved).toBeNull();
    expect(out[3].errors).toEqual(['Lipsește apartamentul.']);
  });

  it('never takes an unreadable verdict as accepted', () => {
    expect(readVerdict({ row: 4, status: 'ok', resolved: null }, 1)).toMatchObject({ row: 4, status: 'error', errors: ['Rândul nu a putut fi verificat.'] });
    expect(readVerdict(null, 7)).toMatchObject({ row: 7, status: 'error' });
    expect(readVerdict({ row: 2, status: 'ok', errors: [], warnings: ['Fără index'], resolved: { utility_type_id: 1, initial_index: 0 } }, 1).status).toBe('ok');
  });

  it('starts the review on the rejected rows when there are any', () => {
    expect(startFilter([ok(1), { ...ok(2), status: 'error' }])).toBe('rejected');
    expect(startFilter([ok(1)])).toBe('all');
  });
});

describe('wording and the report', () => {
  it.each([
    [1, 0, 'Creezi 1 contor?', '1 contor corect'],
    [2, 1, 'Creezi 2 contoare?', '2 contoare corecte · 1 respins'],
    [20, 21, 'Creezi 20 de contoare?', '20 de contoare corecte · 21 de respinse'],
  ])('%i accepted, %i rejected', (accepted, rejected, title, footer) => {
    expect(confirmTitle(accepted)).toBe(title);
    expect(reviewFooter({ all: accepted + rejected, ok: accepted, rejected })).toBe(footer);
  });

  it('says how many rejected rows will not be created', () => {
    expect(confirmMessage(1)).toBe('1 rând respins nu se vor crea. Contoarele create pot fi modificate sau scoase din uz din fișa apartamentului.');
    expect(confirmMessage(0)).toBe('Contoarele create pot fi modificate sau scoase din uz din fișa apartamentului.');
  });

  it('writes the rejected rows quoted, with formula-looking messages neutralised', () => {
    const v: Verdict[] = [
      { ...ok(3), status: 'error', errors: ['Seria „A"1” apare și în rândul 2.', 'Lipsește utilitatea.'], resolved: null },
      ok(4),
      { ...ok(5), status: 'error', errors: ['=HYPERLINK("x")'], resolved: null },
    ];
    expect(rejectedReport(v)).toBe('Rând;Mesaj\r\n3;"Seria „A""1” apare și în rândul 2. Lipsește utilitatea."\r\n5;"\'=HYPERLINK(""x"")"');
  });

  it('sends batches of 500', () => {
    expect(batches(Array.from({ length: 1001 }, (_, i) => i)).map((b) => b.length)).toEqual([500, 500, 1]);
  });
});
