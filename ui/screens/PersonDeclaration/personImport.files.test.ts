// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readSource } from './personImport.files';

const file = (bytes: Uint8Array | string, name: string, type = '') =>
  new File([typeof bytes === 'string' ? new TextEncoder().encode(bytes) : new Uint8Array(bytes)], name, { type });

// "Scară;Persoane" and "Ionescu Ştefan" in Windows-1250: ă is 0xE3, Ş (its only S with a mark below) is 0xAA.
const cp1250 = new Uint8Array([
  ...new TextEncoder().encode('Ap;Scar'), 0xe3, ...new TextEncoder().encode(';Persoane\r\n1;A;3;Ionescu '), 0xaa,
  ...new TextEncoder().encode('tefan\r\n'),
]);

describe('reading the chosen files', () => {
  it.each([
    ['UTF-8 with a byte-order mark, ";"', [file('\uFEFFAp;Persoane\n1;3\n', 'a.csv')], [['Ap', 'Persoane'], ['1', '3']]],
    ['commas, a quoted comma inside', [file('Ap,Nume,Persoane\n1,"Pop, Ion",3\n', 'a.csv')], [['Ap', 'Nume', 'Persoane'], ['1', 'Pop, Ion', '3']]],
    ['tabs', [file('Ap\tPersoane\n1\t3\n', 'a.txt')], [['Ap', 'Persoane'], ['1', '3']]],
    ['Windows-1250', [file(cp1250, 'a.csv')], [['Ap', 'Scară', 'Persoane'], ['1', 'A', '3', 'Ionescu \u015etefan']]],
  ])('reads CSV in %s', async (_, files, rows) => {
    const source = await readSource(files);
    expect(source.kind).toBe('csv');
    expect(source.rows!.filter((r) => r.some((c) => c !== ''))).toEqual(rows);
  });

  it.each([
    ['no file', [], 'Nu ai ales niciun fișier.'],
    ['a PDF among photos', [file('%PDF-1.4', 'a.pdf'), file(new Uint8Array([0xff, 0xd8, 0xff, 0xe0]), 'b.jpg')], 'Pentru mai multe fișiere alege doar poze. Un PDF sau un Excel se încarcă singur.'],
    ['an old workbook', [file(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0, 0]), 'vechi.xls')], 'Formatul .xls vechi nu poate fi citit în aplicație. Deschide fișierul în Excel, salvează-l ca .xlsx sau .csv și încarcă-l din nou.'],
    ['an unknown format', [file('abc', 'lista.docx')], 'Format necunoscut. Alege .xlsx, .csv, .pdf sau o poză (.jpg, .png, .webp).'],
    ['an empty CSV', [file('', 'gol.csv')], 'Fișierul este gol.'],
    ['a CSV without values', [file(';;\r\n;\r\n', 'gol.csv')], 'Fișierul nu conține date.'],
    ['a CSV above 5 MB', [file('a'.repeat(5 * 1024 * 1024 + 1), 'mare.csv')], 'Fișierul depășește 5 MB. Împarte-l în fișiere mai mici.'],
    ['41 photos', Array.from({ length: 41 }, (_, i) => file(new Uint8Array([0x89, 0x50, 0x4e, 0x47]), `p${i}.png`)), 'Cel mult 40 de poze deodată.'],
  ])('refuses %s', async (_, files, message) => {
    await expect(readSource(files)).rejects.toThrow(message);
  });
});
