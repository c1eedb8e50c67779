// @vitest-environment node
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AssociationHeader, BillRecord, BillsDataset } from './billsDataset';
import { forgetLoadedFonts } from './fonts';
import { NO_SLIPS_WARNING } from './slips.logic';
import { buildSlipsPdf } from './slipsPdf';

const FONT_DIR = resolve(__dirname, '../../assets/fonts');

function fileFetch(url: string): Promise<Response> {
  const name = decodeURIComponent(url.split('/').pop()!.split('?')[0]);
  return Promise.resolve(new Response(readFileSync(resolve(FONT_DIR, name))));
}

function record(apartment: string, payable: number, extra: Partial<BillRecord> = {}): BillRecord {
  return {
    id: apartment, apartment_id: `id-${apartment}`, apartment, building: 'Bloc A', staircase: '1', owner: 'Popescu Ştefan',
    persons: 2, paperless: false, surface: 52.4, shares: null, cats: { Apă: payable - 10, Lift: 10 }, qty: {}, lines: [],
    expenses: payable, repairFund: 0, rollingFund: 0, carried: -12.5, penalties: 0, totalDue: payable, monthTotal: payable,
    payable, paid: 0, remaining: payable, status: 'generated', ...extra,
  };
}

const dataset = (records: BillRecord[]): BillsDataset => ({
  year: 2026, month: 3, records, categories: ['Apă', 'Lift'], units: {}, issueDate: '2026-03-01', dueDate: '2026-03-25',
});
const association: AssociationHeader = { name: 'Asociația Ţarina', cif: '123', address: 'Str. Mare 1', iban: 'RO49AAAA1B31007593840000', bank: 'Banca', logoUrl: '' };
const three = dataset([record('1', 100), record('2', 200), record('3', 300)]);

async function pageCount(bytes: Uint8Array): Promise<number> {
  return (await PDFDocument.load(bytes)).getPageCount();
}

describe('slips document', () => {
  beforeEach(() => {
    forgetLoadedFonts();
    vi.stubGlobal('fetch', vi.fn(fileFetch));
  });
  afterEach(() => vi.unstubAllGlobals());

  const paidUp = dataset(three.records.map((r) => ({ ...r, remaining: 0 })));
  it.each([
    ['three classic slips, two a page: the second page holds one', three, { perPage: 2 as const }, 2, 3, []],
    ['three statements, one page each', three, { layout: 'individual' as const, accent: 'zz', boldTitle: false }, 3, 3, []],
    ['classic with every apartment filtered out: one blank page, no warning', paidUp, { onlyDebt: true }, 1, 0, []],
    ['statements with every apartment filtered out: no page and the warning', paidUp, { layout: 'individual' as const, onlyDebt: true }, 0, 0, [NO_SLIPS_WARNING]],
  ])('%s', async (_name, data, options, pages, slips, warnings) => {
    const out = await buildSlipsPdf({ dataset: data, association, options, payLinks: { 'id-2': 'https://plata.test/x' } });
    expect(out).toMatchObject({ pages, slips, warnings });
    if (pages > 0) expect(await pageCount(out.bytes)).toBe(pages);
  }, 30_000);

  it('skips a logo it cannot read and still makes the slips', async () => {
    const out = await buildSlipsPdf({ dataset: three, association, logo: { kind: 'png', bytes: new Uint8Array([1, 2, 3]) } });
    expect(out.slips).toBe(3);
    expect(await pageCount(out.bytes)).toBe(2);
  }, 30_000);

  it('fails with the Romanian message when the fonts cannot be fetched', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response('nu', { status: 500 }))));
    await expect(buildSlipsPdf({ dataset: three, association })).rejects.toThrow('Nu am putut încărca fontul PDF.');
  }, 30_000);
});
