import { afterEach, describe, expect, it, vi } from 'vitest';
import { csvBytes, csvCell, downloadCsv, toCsv } from './csv';

describe('csvCell', () => {
  it.each<[unknown, string]>([
    ['simplu', 'simplu'], [12.5, '12.5'], [null, ''], [undefined, ''], ['a;b', '"a;b"'],
    ['spune "da"', '"spune ""da"""'], ['două\nrânduri', '"două\nrânduri"'], ['cr\r', '"cr\r"'],
    ['=SUM(A1:A2)', "'=SUM(A1:A2)"], ['+40 721', '+40 721'], ['+cmd', "'+cmd"], ['@x', "'@x"],
    ['-2+3', "'-2+3"], ['-12,50', '-12,50'], ['-1.234,50', '-1.234,50'], [-5, '-5'],
    ['=a;b', `"'=a;b"`],
  ])('%j → %s', (input, expected) => expect(csvCell(input)).toBe(expected));

  it('joins fields with ";" and lines with CRLF, behind a UTF-8 byte-order mark', () => {
    const text = toCsv([['Ap.', 'Sumă'], ['1', '9.999,99']]);
    expect(text).toBe('Ap.;Sumă\r\n1;9.999,99');
    const bytes = csvBytes(text);
    expect(Array.from(bytes.slice(0, 3))).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.slice(3))).toBe(text);
  });
});

describe('downloadCsv', () => {
  afterEach(() => vi.restoreAllMocks());

  it('downloads a text/csv file under the given name in the browser', async () => {
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => { created.push(blob); return 'blob:x'; });
    URL.revokeObjectURL = vi.fn();
    const clicks: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this.download);
    });
    await expect(downloadCsv('export.csv', 'a;b')).resolves.toBe('downloaded');
    expect(clicks).toEqual(['export.csv']);
    expect(created[0].type).toBe('text/csv;charset=utf-8');
    expect(created[0].size).toBe(3 + 3); // byte-order mark + "a;b"
  });
});
