import { describe, expect, it } from 'vitest';
import {
  accentRgb,
  amountLines,
  classicPages,
  cleanText,
  fitText,
  infoLine,
  linesThatFit,
  paperlessExcluded,
  paperlessText,
  payLinkIds,
  payLinksFrom,
  previewLine,
  quantityText,
  selectSlips,
  slipAmount,
  slipHeight,
  statementRowHeight,
  statementRows,
  wrapWords,
  type SlipSort,
} from './slips.logic';

type Rec = { apartment: string; owner: string; payable: number; remaining: number; paperless: boolean };
const rec = (apartment: string, owner: string, payable: number, remaining = payable, paperless = false): Rec => ({ apartment, owner, payable, remaining, paperless });

const records: Rec[] = [
  rec('10', 'Ștefan Ion', 120, 0),
  rec('2', 'Anton Maria', 300, 300),
  rec('1', 'Țurcan Ana', 0.004, 0),
  rec('3', 'Anton Maria', 300, 50, true),
  rec('2A', 'Bălan Dan', 80, 80),
];
const base = { sort: 'apartment' as SlipSort, sortDesc: false, onlyDebt: false, hideZero: true, includePaperless: false };
const order = (o: Partial<typeof base>) => selectSlips(records, { ...base, ...o }).map((r) => r.apartment);

describe('selection and order', () => {
  it.each([
    ['by apartment, numbers by value, zero and paperless dropped', {}, ['2', '2A', '10']],
    ['zero totals kept when asked', { hideZero: false }, ['1', '2', '2A', '10']],
    ['only what is still owed', { onlyDebt: true }, ['2', '2A']],
    ['paperless included', { includePaperless: true }, ['2', '2A', '3', '10']],
    ['by owner in Romanian order (Ă after A, Ș after S), ties by apartment', { sort: 'owner' as const, includePaperless: true }, ['2', '3', '2A', '10']],
    ['by total, ties by apartment', { sort: 'total' as const, includePaperless: true }, ['2A', '10', '2', '3']],
    ['descending reverses the tie-break too: the higher number first', { sort: 'total' as const, sortDesc: true, includePaperless: true }, ['3', '2', '10', '2A']],
    ['by what is left to pay', { sort: 'remaining' as const }, ['10', '2A', '2']],
  ])('%s', (_name, o, expected) => {
    expect(order(o)).toEqual(expected);
  });

  it('counts the paperless apartments left out, with the Romanian count form', () => {
    expect(paperlessExcluded(records, false)).toBe(1);
    expect(paperlessExcluded(records, true)).toBe(0);
    expect(paperlessText(1)).toBe('1 apartament fără hârtie exclus — își văd fluturașul în cont.');
    expect(paperlessText(3)).toBe('3 apartamente fără hârtie excluse — își văd fluturașul în cont.');
    expect(paperlessText(20)).toBe('20 de apartamente fără hârtie excluse — își văd fluturașul în cont.');
    expect(paperlessText(0)).toBe('');
  });
});

describe('text and amounts', () => {
  it.each([
    [0.004, '0,00'],
    [-0.004, '0,00'],
    [0.005, '0,01'],
    [1234.5, '1.234,50'],
    [-75.3, '-75,30'],
    [1000000, '1.000.000,00'],
    [50.005, '50,01'],
  ])('%s lei is written %s', (value, expected) => {
    expect(slipAmount(value)).toBe(expected);
  });

  it('cleans cedillas, control characters and no-break spaces', () => {
    expect(cleanText('Ştefan Ţurcan şi ţara\u00a0Ş\tŢ\u0007x')).toBe('Ștefan Țurcan și țara Ș Ț x');
    expect(cleanText(null)).toBe('');
  });

  it.each([
    ['', [245 / 255, 130 / 255, 31 / 255]],
    ['#00ff00', [0, 1, 0]],
    ['f00', [1, 0, 0]],
    ['zzzzzz', [0.96, 0.51, 0.12]],
    ['12345', [0.96, 0.51, 0.12]],
  ])('accent %j', (accent, expected) => {
    accentRgb(accent).forEach((v, i) => expect(v).toBeCloseTo(expected[i], 5));
  });

  it('says pages and slips with the Romanian count forms', () => {
    expect(previewLine(1, 1, 40_000, 'fluturasi_2026_3.pdf')).toBe('1 pagină · 1 fluturaș · 39 KB · fluturasi_2026_3.pdf');
    expect(previewLine(20, 21, 512_000, 'f.pdf')).toBe('20 de pagini · 21 de fluturași · 500 KB · f.pdf');
  });

  it('writes the information line from what is known', () => {
    expect(infoLine('2026-03-25', { persons: 1, surface: 54.2 })).toBe('Scadență: 25.03.2026   ·   1 persoană   ·   54,2 mp');
    expect(infoLine(null, { persons: 3, surface: null })).toBe('3 persoane');
    expect(infoLine(null, { persons: null, surface: null })).toBe('');
  });
});

describe('classic slip', () => {
  const many: Record<string, number> = {};
  const categories = Array.from({ length: 25 }, (_, i) => `Coloana ${i + 1}`);
  categories.forEach((c, i) => { many[c] = i === 3 ? 0.004 : 10 + i; });

  it('lists the month columns in order, then funds, a negative carried balance and penalties; near-zero left out', () => {
    const lines = amountLines({ cats: { Apă: 12.5, Lift: 0.004, Curent: 3 }, repairFund: 5, rollingFund: 0, carried: -40, penalties: 1.2 }, ['Curent', 'Apă', 'Lift']);
    expect(lines).toEqual([
      { label: 'Curent', amount: 3 },
      { label: 'Apă', amount: 12.5 },
      { label: 'Fond de reparații', amount: 5 },
      { label: 'Restanță (din lunile anterioare)', amount: -40 },
      { label: 'Penalizări', amount: 1.2 },
    ]);
    expect(slipAmount(lines[3].amount)).toBe('-40,00');
  });

  it('prints a fund once when the lists carry it as a column of its own', () => {
    const lines = amountLines({ cats: { Apă: 10, 'Fond de reparații': 5 }, repairFund: 5, rollingFund: 2, carried: 0, penalties: 0 }, ['Apă', 'Fond de reparații']);
    expect(lines.map((l) => l.label)).toEqual(['Apă', 'Fond de reparații', 'Fond de rulment']);
  });

  it('on a half page draws only the lines that fit and counts the rest', () => {
    const lines = amountLines({ cats: many, repairFund: 1, rollingFund: 1, carried: 0, penalties: 0 }, categories);
    expect(lines).toHaveLength(26);
    const half = linesThatFit(lines, slipHeight(2));
    expect(half.shown).toHaveLength(19);
    expect(half.note).toBe('… și alte 7 poziții (vezi lista de plată)');
    expect(linesThatFit(lines.slice(0, 20), slipHeight(2)).note).toBe('… și încă o poziție (vezi lista de plată)');
    expect(linesThatFit(lines, slipHeight(1))).toEqual({ shown: lines, note: '' });
  });

  it.each([
    [0, 2, 1],
    [1, 2, 1],
    [3, 2, 2],
    [4, 2, 2],
    [3, 1, 3],
  ] as const)('%i slips at %i a page take %i pages', (slips, perPage, pages) => {
    expect(classicPages(slips, perPage)).toBe(pages);
  });
});

describe('individual statement', () => {
  it.each([
    [3, '3,00'],
    [2.5, '2,5'],
    [1.2345, '1,235'],
    [null, '—'],
  ])('quantity %s is written %s', (q, expected) => {
    expect(quantityText(q)).toBe(expected);
  });

  it('uses the detailed lines, else one row per column, dropping near-zero amounts', () => {
    const line = { category: 'Apă rece', description: '', quantity: 4.5, unit: 'mc', unitPrice: 8.2, amount: 36.9, invoice: 'APA 123', invoiceTotal: 4100 };
    expect(statementRows({ lines: [line, { ...line, amount: 0.004 }], cats: {} })).toEqual([
      { category: 'Apă rece', quantity: '4,5', unit: 'mc', unitPrice: '8,20', amount: '36,90', invoice: 'APA 123', invoiceTotal: '4.100,00' },
    ]);
    expect(statementRows({ lines: [], cats: { Lift: 20, Gunoi: 0 } })).toEqual([
      { category: 'Lift', quantity: '', unit: '', unitPrice: '', amount: '20,00', invoice: '—', invoiceTotal: '—' },
    ]);
  });

  it('keeps the row height between 11 and 20 points', () => {
    expect(statementRowHeight(600, 4)).toBe(20);
    expect(statementRowHeight(600, 60)).toBe(11);
    expect(statementRowHeight(600, 20)).toBeCloseTo((600 - 16 * 72 / 25.4 - 150) / 26, 6);
  });

  it('shortens and wraps by the measured width', () => {
    const measure = (t: string) => t.length;
    expect(fitText('Întreținere', 20, measure)).toBe('Întreținere');
    expect(fitText('Apă caldă menajeră', 8, measure)).toBe('Apă cal…');
    expect(fitText('Apă caldă', 1, measure)).toBe('A…');
    expect(wrapWords('unu doi trei patru', 8, measure)).toEqual(['unu doi', 'trei', 'patru']);
  });
});

describe('pay links', () => {
  it('asks once per known apartment and prints only web addresses', () => {
    expect(payLinkIds([{ apartment_id: '4' }, { apartment_id: '' }, { apartment_id: '4' }, { apartment_id: ' 7 ' }])).toEqual(['4', '7']);
    expect(payLinksFrom({
      4: { url: 'https://plata.test/a?x=1' },
      5: { url: 'javascript:alert(1)' },
      6: { url: '' },
      7: { url: 'http://127.0.0.1:8080/plata-card?x' },
      8: null,
      9: { url: 'nu e o adresă' },
    })).toEqual({ 4: 'https://plata.test/a?x=1', 7: 'http://127.0.0.1:8080/plata-card?x' });
    expect(payLinksFrom(null)).toEqual({});
  });
});
