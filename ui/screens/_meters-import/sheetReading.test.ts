import { describe, expect, it } from 'vitest';
import {
  apartmentKey,
  buildingKey,
  cellText,
  chooseSheet,
  completeMapping,
  decodeText,
  detectDelimiter,
  extractRows,
  fileKind,
  findHeaderRow,
  mapHeaderRow,
  pickedFilesProblem,
  readValue,
  serialKey,
  splitCsv,
  staircaseKey,
  utilityKind,
} from './sheetReading';

const bytes = (...b: (number | string)[]) =>
  new Uint8Array(b.flatMap((x) => (typeof x === 'string' ? [...x].map((c) => c.charCodeAt(0)) : [x])));

describe('file kind', () => {
  it.each([
    [bytes('%PDF-1.7'), 'a.bin', 'pdf'],
    [bytes(0x50, 0x4b, 3, 4), 'citiri.csv', 'spreadsheet'],
    [bytes(0xd0, 0xcf, 0x11, 0xe0), 'x', 'xls'],
    [bytes(0xff, 0xd8, 0xff, 0xe0), 'x', 'image'],
    [bytes(0x89, 'PNG'), 'x', 'image'],
    [bytes(0, 0, 0, 0x18, 'ftypheic'), 'x', 'image'],
    [bytes('Ap;Index'), 'citiri.TXT', 'spreadsheet'],
    [bytes('??'), 'poza.HEIC', 'image'],
    [bytes('??'), 'vechi.xls', 'xls'],
    [bytes('??'), 'scan.pdf', 'pdf'],
    [bytes('??'), 'date.docx', 'unsupported'],
  ])('%#: %s named %s is %s', (head, name, kind) => {
    expect(fileKind(head, name)).toBe(kind);
  });

  it('takes several files only when they are all photos', () => {
    expect(pickedFilesProblem([{ name: 'a.jpg', kind: 'image' }, { name: 'b.png', kind: 'image' }])).toBeNull();
    expect(pickedFilesProblem([{ name: 'a.jpg', kind: 'image' }, { name: 'b.csv', kind: 'spreadsheet' }])).toMatch(/un singur fișier/);
    expect(pickedFilesProblem([{ name: 'x.docx', kind: 'unsupported' }])).toBe(
      'Formatul fișierului „x.docx” nu e acceptat. Folosește Excel (.xlsx), CSV, PDF sau o fotografie.',
    );
  });
});

describe('text files', () => {
  it('decodes UTF-8 without its mark, then Windows-1250, then Latin-1', () => {
    expect(decodeText(new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('Scară;Ștefan')]))).toBe('Scară;Ștefan');
    // "Scară Ţ" in Windows-1250: ă = 0xE3, Ţ = 0xDE.
    expect(decodeText(new Uint8Array([0x53, 0x63, 0x61, 0x72, 0xe3, 0x20, 0xde]))).toBe('Scară Ţ');
  });

  it.each([
    ['a;b;c\n1;2;3', ';'],
    ['a\tb\tc\n1\t2\t3', '\t'],
    ['a,b;c\n1,2;3', ';'],
    ['a|b|c\n1,2|3|4', '|'],
    ['x', ';'],
  ])('votes the delimiter of %j', (text, d) => {
    expect(detectDelimiter(text)).toBe(d);
  });

  it('splits quoted fields, doubled quotes, line ends inside quotes and a last line without an end', () => {
    expect(splitCsv('Ap;"Obs; cu ""ghilimele""";Index\r\n 5 ;"două\nrânduri";12,5\r7;;8')).toEqual([
      ['Ap', 'Obs; cu "ghilimele"', 'Index'],
      ['5', 'două\nrânduri', '12,5'],
      ['7', '', '8'],
    ]);
  });

  it.each([
    [null, ''],
    [new Date(Date.UTC(2026, 1, 28, 23, 30)), '2026-02-28'],
    [new Date(NaN), ''],
    [12.3456789, '12.345679'],
    [Infinity, ''],
    ['  Apă   rece \n', 'Apă rece'],
  ])('cell %s reads as %j', (value, text) => {
    expect(cellText(value)).toBe(text);
  });
});

describe('column titles', () => {
  it('maps titles greedily by score and weighs the mapping', () => {
    const m = mapHeaderRow(['Nr. ap.', 'Bloc', 'Sc.', 'Tip contor', 'Serie', 'Index vechi', 'Index nou', 'Consum', 'Data citirii']);
    expect(m.mapping).toEqual({ apartment: 0, building: 1, staircase: 2, utility: 3, serial: 4, oldIndex: 5, newIndex: 6, consumption: 7, date: 8 });
    expect(m.score).toBeCloseTo(3 + 2 + 1.8 + 1.5 + 0.9 + 0.54 + 0.54 + 0.54 + 0.24, 6);
  });

  it('gives a plain "Index" column the new index only when nothing better claims it', () => {
    expect(mapHeaderRow(['Apartament', 'Index']).mapping).toEqual({ apartment: 0, newIndex: 1 });
    expect(mapHeaderRow(['Apartament', 'Index', 'Index curent']).mapping.newIndex).toBe(2);
  });

  it('finds the title row below a heading, among the first 40 rows', () => {
    const rows = [['Asociația de proprietari Demo'], [], ['Centralizator citiri', 'februarie'], [], ['Ap', 'Serie', 'Index nou'], ['1', 'A1', '10']];
    expect(findHeaderRow(rows)).toMatchObject({ row: 4, mapping: { apartment: 0, serial: 1, newIndex: 2 } });
    expect(findHeaderRow([['1', '2'], ['3', '4']]).row).toBe(-1);
  });

  it('chooses the sheet with the best titles, rows below breaking a tie', () => {
    const notes = { name: 'Note', rows: [['Observații', 'x'], ['a', 'b']] };
    const short = { name: 'Citiri', rows: [['Ap', 'Index nou'], ['1', '2']] };
    const long = { name: 'Citiri 2', rows: [['Ap', 'Index nou'], ['1', '2'], ['3', '4']] };
    expect(chooseSheet([notes, short, long])?.index).toBe(2);
    expect(chooseSheet([notes])?.index).toBe(0);
  });
});

describe('keys', () => {
  it.each([
    ['Ap. 007', '7'],
    ['Apartamentul nr. 12A', '12a'],
    ['5.0', '5'],
    ['nr: 0', '0'],
  ])('apartment %j → %j', (text, key) => expect(apartmentKey(text)).toBe(key));

  it('reads buildings, staircases and serials', () => {
    expect(buildingKey('Bl. A2')).toBe('a2');
    expect(staircaseKey('Sc. 02')).toBe('2');
    expect(staircaseKey('Tronsonul B')).toBe('b');
    expect(serialKey('SN-000123')).toBe('sn000123');
    expect(serialKey('0012-3')).toBe('123');
    expect(serialKey('000')).toBe('0');
  });

  it.each([
    ['Apă caldă', 'hot'],
    ['ACM', 'hot'],
    ['apa', 'cold'],
    ['Apă rece', 'cold'],
    ['Repartitor radiator', 'heat'],
    ['Gaz', 'gas'],
    ['Energie electrică', 'power'],
    ['Contor', null],
  ])('utility %j is %s', (text, kind) => expect(utilityKind(text)).toBe(kind));
});

describe('values', () => {
  it.each([
    ['', { kind: 'empty' }],
    [' — ', { kind: 'empty' }],
    ['Lipsă contor', { kind: 'empty' }],
    ['12,5 mc', { kind: 'value', value: 12.5 }],
    ['3 m³', { kind: 'value', value: 3 }],
    ['1.234,5678', { kind: 'value', value: 1234.568, rawValue: 1234.5678 }],
    ['abc', { kind: 'invalid', message: '„abc” nu e un număr.' }],
    ['-3', { kind: 'invalid', message: 'Indexul nu poate fi negativ.' }],
    ['2000000000', { kind: 'invalid', message: 'Valoarea e nerealist de mare.' }],
  ])('%j', (text, reading) => expect(readValue(text)).toEqual(reading));
});

describe('content and rows', () => {
  const known = {
    isSerial: (k: string) => ['ar101', 'ac101', 'ar102'].includes(k),
    isApartment: (k: string) => ['1', '2', '3'].includes(k),
    isUtilityLabel: () => false,
  };

  it('finds the serial, apartment and the two number columns from what they hold', () => {
    const rows = [
      ['Col1', 'Col2', 'Col3', 'Col4'],
      ['1', 'AR-101', '10,5', '12'],
      ['2', 'AC-101', '3', '4,25'],
      ['3', 'AR-102', '7', '9'],
    ];
    expect(completeMapping(rows, 0, {}, known)).toEqual({ serial: 1, apartment: 0, oldIndex: 2, newIndex: 3 });
  });

  it('drops blank rows, repeated titles and totals', () => {
    const rows = [['Ap', 'Index nou'], ['1', '10'], [], ['Ap', 'Index nou'], ['2', '11'], ['TOTAL', '21']];
    const out = extractRows(rows, 0, { apartment: 0, newIndex: 1 });
    expect(out.map((r) => [r.src, r.fields.apartment, r.fields.newIndex])).toEqual([
      [2, '1', '10'],
      [5, '2', '11'],
    ]);
  });
});
