// Builds the payment slips of 1,000 apartments with the slips builder and, for comparison, draws the
// same texts at the same sizes with the same two embedded fonts straight through pdf-lib. The page
// exposes window.benchSlips(layout, perPage) → { builder, raw, pages } in milliseconds.
import type { BillRecord, BillsDataset, AssociationHeader } from '../../ui/screens/_bills-print/billsDataset';
import { loadFonts, loadPdfKit } from '../../ui/screens/_bills-print/fonts';
import {
  PAGE_HEIGHT,
  PAGE_WIDTH,
  amountLines,
  apartmentLine,
  infoLine,
  periodText,
  selectSlips,
  slipAmount,
  statementRows,
  summaryRows,
  DEFAULT_SLIP_OPTIONS,
  type SlipLayout,
} from '../../ui/screens/_bills-print/slips.logic';
import { buildSlipsPdf } from '../../ui/screens/_bills-print/slipsPdf';

const COLUMNS = ['Apă rece', 'Apă caldă', 'Căldură', 'Curent scară', 'Lift', 'Gunoi', 'Curățenie', 'Administrare', 'Cenzor', 'Fond salarii'];
const NAMES = ['Popescu Ion', 'Ionescu Maria', 'Țurcanu Ştefan', 'Dumitrescu Ana', 'Stănescu Mihai', 'Radu Elena'];

function dataset(count: number): BillsDataset {
  const records: BillRecord[] = [];
  for (let i = 0; i < count; i += 1) {
    const cats: Record<string, number> = {};
    COLUMNS.forEach((c, k) => { cats[c] = Math.round(((i * 37 + k * 101) % 9000) + 500) / 100; });
    const expenses = Object.values(cats).reduce((s, v) => s + v, 0);
    const lines = COLUMNS.map((c) => ({ category: c, description: '', quantity: (i % 7) + 0.5, unit: 'mc', unitPrice: 8.25, amount: cats[c], invoice: `F ${1000 + i}`, invoiceTotal: 4100 }));
    const payable = Math.round((expenses + 25) * 100) / 100;
    records.push({
      id: String(i + 1), apartment_id: String(i + 1), apartment: String(i + 1), building: 'Bloc A', staircase: String(1 + (i % 4)),
      owner: NAMES[i % NAMES.length], persons: 1 + (i % 4), paperless: false, surface: 40 + (i % 50), shares: null, cats, qty: {}, lines,
      expenses, repairFund: 15, rollingFund: 10, carried: i % 5 === 0 ? 120.5 : 0, penalties: 0, totalDue: payable, monthTotal: payable,
      payable, paid: 0, remaining: payable, status: 'generated',
    });
  }
  return { year: 2026, month: 3, records, categories: COLUMNS, units: {}, issueDate: '2026-03-01', dueDate: '2026-03-25' };
}

const header: AssociationHeader = { name: 'Asociația de Proprietari Bloc Demo', cif: '12345678', address: 'Str. Mare 1, București', iban: 'RO49AAAA1B31007593840000', bank: 'Banca Demo', logoUrl: '' };

/**
 * The same texts the builder draws, one drawText each at the builder's sizes and colours with the
 * same fonts, placed at fixed positions without measuring, fitting or rules: what plain pdf-lib costs.
 */
async function raw(data: BillsDataset, layout: SlipLayout, perPage: 1 | 2): Promise<number> {
  const kit = await loadPdfKit();
  const doc = await kit.PDFDocument.create();
  const { regular, bold } = await loadFonts(doc, 'inter');
  const ink = kit.rgb(0.1, 0.1, 0.12);
  const records = selectSlips(data.records, DEFAULT_SLIP_OPTIONS);
  const perSheet = layout === 'individual' ? 1 : perPage;
  let page = doc.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
  records.forEach((r, i) => {
    if (i > 0 && i % perSheet === 0) page = doc.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
    let y = PAGE_HEIGHT - 40 - (i % perSheet) * 400;
    const put = (t: string, size: number, font = regular, x = 40) => {
      page.drawText(t, { x, y, size, font, color: ink });
    };
    const next = (step: number) => { y -= step; };
    put(header.name, 9.5, bold); next(10);
    put(`CIF ${header.cif} · ${header.address}`, 7); next(10);
    put('FLUTURAȘ DE PLATĂ', 12, bold, 400); put(periodText(data.year, data.month), 9, regular, 450); next(14);
    put(apartmentLine(r), 11, bold); next(13);
    put(r.owner, 9); next(13);
    put(infoLine(data.dueDate, r), 8); next(14);
    if (layout === 'individual') {
      for (const row of statementRows(r)) {
        for (const [k, cell] of [row.category, row.quantity, row.unit, row.unitPrice, row.amount, row.invoice, row.invoiceTotal].entries()) put(cell, 8, k === 0 ? bold : regular, 40 + k * 70);
        next(11);
      }
      for (const s of summaryRows(r)) { put(s.label, 8, bold); put(slipAmount(s.amount), 8, bold, 300); next(11); }
      put('Total general:', 9, bold); put(slipAmount(r.payable), 10, bold, 300); next(20);
      put('Puteți plăti prin următoarele metode:', 8.5, bold); next(12);
      put(`Transfer bancar: IBAN ${header.iban} · ${header.bank}`, 8.5); next(12);
      put(`Beneficiar: ${header.name}`, 8.5); next(12);
    } else {
      for (const l of amountLines(r, data.categories)) { put(l.label, 8.5); put(slipAmount(l.amount), 8.5, regular, 500); next(11); }
      put('TOTAL DE ACHITAT', 8.5, bold); put(`${slipAmount(r.payable)} lei`, 15, bold, 450); next(12);
      put(`Plată prin transfer: IBAN ${header.iban} · ${header.bank}`, 6.8);
    }
  });
  await doc.save();
  return doc.getPageCount();
}

declare global {
  interface Window {
    benchSlips: (layout: SlipLayout, perPage: 1 | 2) => Promise<{ builder: number; raw: number; pages: number }>;
  }
}

const data = dataset(1000);

window.benchSlips = async (layout, perPage) => {
  const t0 = performance.now();
  const out = await buildSlipsPdf({ dataset: data, association: header, options: { layout, perPage } });
  const t1 = performance.now();
  await raw(data, layout, perPage);
  const t2 = performance.now();
  return { builder: t1 - t0, raw: t2 - t1, pages: out.pages };
};

document.title = 'ready';
