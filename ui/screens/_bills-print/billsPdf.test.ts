// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { AssociationHeader, BillRecord, BillsDataset } from './billsDataset';
import { buildBillsPdf, groupRecords, selectRecords, totalText, visibleColumns } from './billsPdf';
import { DOES_NOT_FIT_ERROR, NO_COLUMN_ERROR, fitColumns, type FitColumn } from './billsPdf.fit';
import { abbreviate, columnCatalogue, defaultColumns, defaultOptions, headerText, mergeOptions, type BillsPdfOptions } from './billsPdf.options';
import { accentColour, cleanText, formatMoneyCell, formatQuantityCell, periodText } from './billsPdf.text';
import { PDF_FORMATS, applyFormat, casarisOrder, formatLine, isFormatActive } from './formats';

function record(over: Partial<BillRecord>): BillRecord {
  return {
    id: over.apartment ?? '1', apartment_id: '', apartment: '1', building: 'Bloc A', staircase: '1', owner: 'Ion Popescu', persons: 2,
    paperless: false, surface: 52.4, shares: 1.25, cats: {}, qty: {}, lines: [], expenses: 0, repairFund: 0, rollingFund: 0, carried: 0,
    penalties: 0, totalDue: 0, monthTotal: 0, payable: 0, paid: 0, remaining: 0, status: 'generated', ...over,
  };
}

/** Three apartments on two staircases and one without, with cents that round on their decimal value. */
const month: BillsDataset = {
  year: 2026,
  month: 7,
  categories: ['Apă rece', 'Salubrizare', 'Energie electrică comună'],
  units: { 'Apă rece': 'mc' },
  issueDate: '2026-07-31',
  dueDate: '2026-08-20',
  records: [
    record({ apartment: '10', staircase: '2', owner: 'Maria Ionescu', cats: { 'Apă rece': 80.005, Salubrizare: 20 }, qty: { 'Apă rece': 12.5 }, expenses: 100.005, repairFund: 10, monthTotal: 110.01, carried: 50, payable: 160.01, totalDue: 160.01, paid: 160.01, remaining: 0 }),
    record({ apartment: '2', cats: { 'Apă rece': 24.1, Salubrizare: 20, 'Energie electrică comună': 5.45 }, qty: { 'Apă rece': 3 }, expenses: 49.55, monthTotal: 49.55, payable: 49.55, totalDue: 49.55, remaining: 49.55 }),
    record({ apartment: '3', staircase: '', owner: 'Şerban Ţepeş', cats: {}, expenses: 0, monthTotal: 0, payable: 0, remaining: 0 }),
  ],
};

const association: AssociationHeader = { name: 'Asociația Vila Nouă', cif: '12345678', address: 'Str. Lungă 3, Brașov', iban: 'RO49AAAA1B31007593840000', bank: 'Banca Test', logoUrl: '' };

describe('figures as the list writes them', () => {
  const ro = { numberFormat: 'ro', decimals: 2, zeroAsDash: true } as const;
  it.each<[string, number, Partial<BillsPdfOptions>, string]>([
    ['halves go up on the decimal value', 1.005, {}, '1,01'],
    ['thousands grouped', -1234.567, {}, '-1.234,57'],
    ['no decimals, a half goes up', 1234.5, { decimals: 0 }, '1.235'],
    ['a tiny negative is a dash', -0.004, {}, '–'],
    ['a tiny negative without the dash never prints "-0,00"', -0.004, { zeroAsDash: false }, '0,00'],
    ['english grouping', 1234567.891, { numberFormat: 'en' }, '1,234,567.89'],
    ['plain', 1234567.891, { numberFormat: 'plain', zeroAsDash: false }, '1234567.89'],
    ['plain zero', 0, { numberFormat: 'plain', zeroAsDash: false }, '0.00'],
  ])('money: %s', (_label, value, over, expected) => {
    expect(formatMoneyCell(value, { ...ro, ...over })).toBe(expected);
  });

  it.each<[number, Partial<BillsPdfOptions>, string]>([
    [12.5, {}, '12,50'],
    [3, {}, '3,00'],
    [1234.5678, {}, '1.234,568'],
    [0.0004, {}, '–'],
    [-2.25, { numberFormat: 'en' }, '-2.25'],
  ])('consumption %s', (value, over, expected) => {
    expect(formatQuantityCell(value, { ...ro, ...over })).toBe(expected);
  });

  it('cleans cedillas, control characters and no-break spaces; writes the period both ways; reads the accent', () => {
    expect(cleanText('Şerban\tŢepeş\u00a0ş')).toBe('Șerban Țepeș ș');
    expect(periodText(2026, 7, { periodFormat: 'long', titleUppercase: false })).toBe('Iulie 2026');
    expect(periodText(2026, 7, { periodFormat: 'short', titleUppercase: false })).toBe('LUNA IUL26');
    expect(periodText(2026, 3, { periodFormat: 'long', titleUppercase: true })).toBe('MARTIE 2026');
    expect(accentColour('#fff')).toEqual([1, 1, 1]);
    expect(accentColour('')).toEqual([245 / 255, 130 / 255, 31 / 255]);
    expect(accentColour('zzz123')).toEqual([0.96, 0.51, 0.12]);
  });
});

describe('columns', () => {
  it('abbreviates long names word by word and names consumption columns with their unit', () => {
    expect(abbreviate('Salubrizare')).toBe('Salu.');
    expect(abbreviate('Energie electrică comună')).toBe('Ener. elec. comu.');
    expect(abbreviate('Apă rece')).toBe('Apă rece');
    const catalogue = columnCatalogue(month);
    const qty = catalogue.find((c) => c.key === 'qty:Apă rece')!;
    expect([qty.full, qty.short]).toEqual(['Apă rece – consum (mc)', 'Cons. Apă rece']);
    expect(catalogue.some((c) => c.key === 'qty:Salubrizare')).toBe(false);
    expect(headerText(qty, { labels: { 'qty:Apă rece': '  ' }, headerStyle: 'short' })).toBe('Cons. Apă rece');
    expect(headerText(qty, { labels: { 'qty:Apă rece': 'consum mc' }, headerStyle: 'full' })).toBe('consum mc');
  });

  it.each([
    [1, ['cat:c1']],
    [4, ['cat:c1', 'cat:c2', 'cat:c3', 'cat:c4']],
    [0, ['expenses']],
    [5, ['expenses']],
  ])('with %i expense columns the defaults show %j between the owner and the funds', (n, middle) => {
    const categories = Array.from({ length: n }, (_, i) => `c${i + 1}`);
    expect(defaultColumns({ categories })).toEqual(['apartment', 'staircase', 'owner', ...middle, 'funds', 'monthTotal', 'carried', 'penalties', 'totalDue', 'paid', 'remaining']);
  });

  it('hiding empty columns drops figures that are zero everywhere but never the totals due and of the month', () => {
    const o = { ...defaultOptions(month), hideEmptyColumns: true, columns: ['apartment', 'penalties', 'cat:Apă rece', 'totalDue', 'monthTotal', 'rollingFund'] };
    expect(visibleColumns(month, o, month.records).map((c) => c.key)).toEqual(['apartment', 'cat:Apă rece', 'totalDue', 'monthTotal']);
    const onlyEmpty = { ...o, columns: ['penalties', 'rollingFund'] };
    expect(visibleColumns(month, onlyEmpty, month.records).map((c) => c.key)).toEqual(['penalties', 'rollingFund']);
    expect(() => visibleColumns(month, { ...o, columns: ['nope'] }, month.records)).toThrow(NO_COLUMN_ERROR);
  });

  it('totals money in whole bani from the rounded cells', () => {
    const col = columnCatalogue(month).find((c) => c.key === 'cat:Apă rece')!;
    // 80,005 prints 80,01 and 24,10; the total is what the cells add up to.
    expect(totalText(col, month.records, defaultOptions(month))).toBe('104,11');
  });
});

describe('records and groups', () => {
  it.each<[string, Partial<BillsPdfOptions>, string[]]>([
    ['everything', {}, ['10', '2', '3']],
    ['without zero payables', { hideZero: true }, ['10', '2']],
    ['only debtors', { onlyDebt: true }, ['2']],
  ])('selects %s', (_label, over, apartments) => {
    const o = { ...defaultOptions(month), ...over };
    expect(selectRecords(month, o).map((r) => r.apartment)).toEqual(apartments);
  });

  it('groups by staircase in numeric order with the ones without a staircase named, and sorts inside', () => {
    const groups = groupRecords(month.records, { groupBy: 'staircase', sort: 'apartment', sortDesc: false });
    expect(groups.map((g) => [g.title, g.records.map((r) => r.apartment)])).toEqual([
      ['Fără scară', ['3']],
      ['Scara 1', ['2']],
      ['Scara 2', ['10']],
    ]);
    const byTotal = groupRecords(month.records, { groupBy: 'none', sort: 'total', sortDesc: true });
    expect(byTotal[0].records.map((r) => r.apartment)).toEqual(['10', '2', '3']);
  });
});

describe('fitting the columns', () => {
  const measure = (t: string) => 0.55 * [...t].length;
  const measures = { body: measure, totals: measure, header: measure };
  const column = (header: string): FitColumn => ({ text: false, grows: false, header, cells: ['9,5', '–'], totals: ['99,00'] });
  const a4PortraitContent = 595.28 - 2 * ((12 * 72) / 25.4);

  it('keeps the size when the columns fit and shares the room left', () => {
    const fitted = fitColumns([column('Apartament'), column('Total de achitat')], measures, a4PortraitContent, 8.5)!;
    expect(fitted.size).toBe(8.5);
    expect(fitted.widths.reduce((s, w) => s + w, 0)).toBeCloseTo(a4PortraitContent, 6);
  });

  it('shrinks 30 columns on A4 portrait step by step, and refuses what does not fit even at 4,5 pt', () => {
    const thirty = Array.from({ length: 30 }, (_, i) => column(`c${i}`));
    const fitted = fitColumns(thirty, measures, a4PortraitContent, 8.5)!;
    expect(fitted.size).toBeLessThan(8.5);
    expect(fitted.size).toBeGreaterThanOrEqual(4.5);
    expect((fitted.size * 4) % 1).toBe(0);
    expect(fitColumns(Array.from({ length: 60 }, (_, i) => column(`Col ${i}`)), measures, a4PortraitContent, 8.5)).toBeNull();
  });
});

describe('stored options and formats', () => {
  it('merges stored options over the month defaults and ignores what is of the wrong kind', () => {
    const merged = mergeOptions(
      { columns: [], labels: { owner: 'Locatar' }, signers: { censor: { name: 'Ana' } }, fontSize: '12', totalLabel: ' ', signOrder: [], emphasizeColumns: 'totalDue', orientation: 'portrait' },
      month,
    );
    expect(merged.columns).toEqual(defaultColumns(month));
    expect(merged.labels).toEqual({ owner: 'Locatar' });
    expect(merged.signers).toEqual({ censor: { name: 'Ana' } });
    expect(merged.fontSize).toBe(8.5);
    expect(merged.totalLabel).toBe('TOTAL GENERAL');
    expect(merged.signOrder).toEqual(['administrator', 'president', 'censor']);
    expect(merged.emphasizeColumns).toEqual([]);
    expect(merged.orientation).toBe('portrait');
    expect(mergeOptions('not json', month)).toEqual(defaultOptions(month));
  });

  it('has fifteen formats, each active once applied and no longer after a change', () => {
    expect(PDF_FORMATS).toHaveLength(15);
    for (const format of PDF_FORMATS) {
      const applied = applyFormat(format, null, month);
      expect(isFormatActive(format, applied, month), format.id).toBe(true);
      expect(isFormatActive(format, { ...applied, zebra: !applied.zebra }, month), format.id).toBe(false);
    }
  });

  it('keeps typed signer names and sets the layout details each format names', () => {
    const current = { ...defaultOptions(month), signers: { president: { name: 'Ion Pop' } } };
    const velisa = applyFormat(PDF_FORMATS.find((f) => f.id === 'velisa')!, current, month);
    expect(velisa.signers.president).toEqual({ label: 'Verificat de Președinte:', name: 'Ion Pop' });
    expect(velisa.columns).toEqual(['apartment', 'persons', 'cat:Apă rece', 'cat:Salubrizare', 'cat:Energie electrică comună', 'repairFund', 'rollingFund', 'monthTotal', 'carried', 'penalties', 'totalDue']);
    const casaris = applyFormat(PDF_FORMATS.find((f) => f.id === 'casaris')!, null, month);
    expect(casaris.columns).toEqual(['apartment', 'persons', 'shares', 'qty:Apă rece', 'cat:Apă rece', 'cat:Energie electrică comună', 'cat:Salubrizare', 'monthTotal', 'rollingFund', 'carried', 'penalties', 'totalDue']);
    expect(casarisOrder(['Curățenie', 'Gaz', 'Ceva', 'Apă caldă'])).toEqual(['Apă caldă', 'Gaz', 'Curățenie', 'Ceva']);
    expect(formatLine(PDF_FORMATS.find((f) => f.id === 'minimal')!, month)).toBe('Minimal · A4 portret · 3 coloane');
  });
});

const FONT_DIR = resolve(__dirname, '../../assets/fonts');

describe('the built document', () => {
  beforeAll(() => {
    vi.stubGlobal('fetch', (url: string) => Promise.resolve(new Response(readFileSync(resolve(FONT_DIR, decodeURIComponent(url.split('/').pop()!.split('?')[0]))))));
  });

  async function readBack(bytes: Uint8Array) {
    const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
    const doc = await pdfjs.getDocument({ data: bytes.slice(), useSystemFonts: false, isEvalSupported: false }).promise;
    const pages: string[] = [];
    for (let i = 1; i <= doc.numPages; i += 1) {
      const content = await (await doc.getPage(i)).getTextContent();
      pages.push(content.items.map((it) => ('str' in it ? it.str : '')).join('|'));
    }
    const meta = await doc.getMetadata();
    return { pages, info: meta.info as Record<string, string> };
  }

  it('prints every apartment with the totals to the ban, the header, metadata and whole fonts', async () => {
    const options = { ...defaultOptions(month), signAdministrator: true, signers: { administrator: { name: 'Dana Radu' } }, note: 'Plata la casierie.' };
    const result = await buildBillsPdf({ dataset: month, association, options, draft: true, logo: null, now: new Date(2026, 7, 1, 9, 5) });
    expect(result).toMatchObject({ pages: 1, rows: 3, warnings: [] });
    const { pages, info } = await readBack(result.bytes);
    const text = pages.join('\n');
    for (const piece of ['Asociația Vila Nouă', 'CIF: 12345678', 'IBAN: RO49AAAA1B31007593840000 · Banca Test', 'Listă de plată', 'Iulie 2026',
      'DE VERIFICAT — nu este document final', 'Fără scară · 1 apartament', 'Total scara 2', 'TOTAL GENERAL', '209,56', '104,11',
      'Șerban Țepeș', 'Plata la casierie.', 'Dana Radu', 'Generat la 01.08.2026 09:05', 'Pagina 1 / 1', 'Data afișării: 31.07.2026', 'Scadență: 20.08.2026']) {
      expect(text).toContain(piece);
    }
    expect(info.Title).toBe('Listă de plată — Iulie 2026 (de verificat)');
    expect([info.Creator, info.Producer]).toEqual(['DomusVera', 'DomusVera']);

    const dir = mkdtempSync(join(tmpdir(), 'billspdf-'));
    writeFileSync(join(dir, 'list.pdf'), result.bytes);
    const fonts = execFileSync('pdffonts', [join(dir, 'list.pdf')], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
    expect(fonts.length).toBeGreaterThanOrEqual(2);
    // Columns "emb sub uni": every font embedded, none subset.
    for (const line of fonts) expect(line).toMatch(/ yes +no +yes +\d/);
  }, 60_000);

  it('applies a format to the document: one staircase per page, its own header and no grand total', async () => {
    const casaris = applyFormat(PDF_FORMATS.find((f) => f.id === 'casaris')!, null, month);
    const result = await buildBillsPdf({ dataset: month, association, options: casaris, draft: false, logo: null });
    expect(result.pages).toBe(3);
    const { pages, info } = await readBack(result.bytes);
    expect(pages[2]).toContain('Scara 2');
    // The subtotal label has no empty cell to spill into, so it is cut to three letters.
    expect(pages[2]).toContain('Tot.|');
    expect(pages.join('\n')).not.toContain('TOTAL GENERAL');
    expect(pages[0]).toContain('LISTA DE PLATĂ');
    expect(pages[0]).toContain('Data afișării :31.07.2026');
    expect(pages[2]).toContain('80.01'); // plain numbers, halves up
    expect(info.Title).toBe('LISTA DE PLATĂ — IULIE 2026');
  }, 60_000);

  it('shrinks the font with a warning, and refuses columns that never fit', async () => {
    const many = { ...defaultOptions(month), orientation: 'portrait' as const, fontSize: 12 };
    const shrunk = await buildBillsPdf({ dataset: month, association, options: many, draft: false });
    expect(shrunk.warnings[0]).toMatch(/^Tabelul nu încape la 12 pt: am micșorat fontul la \d+,\d pt\./);
    const wide = { ...many, columns: Array.from({ length: 6 }, () => columnCatalogue(month).map((c) => c.key)).flat() };
    const longOwner = { ...month, records: month.records.map((r) => ({ ...r, owner: 'x'.repeat(40) })) };
    await expect(buildBillsPdf({ dataset: longOwner, association, options: { ...wide, columns: [...new Set(wide.columns)], labels: Object.fromEntries(columnCatalogue(month).map((c) => [c.key, 'Denumireextremdelungafărăspații'])) }, draft: false })).rejects.toThrow(DOES_NOT_FIT_ERROR);
  }, 60_000);
});
