// Lays out the payment list of 1,000 apartments with the list builder (the default options and the
// Casaris layout) and, for comparison, draws the same cell texts at the same sizes with the same
// embedded fonts straight through pdf-lib, one row under the other. The page exposes
// window.benchList(format) → { builder, raw, pages } in milliseconds, and the viewer half (viewer.tsx).
import type { AssociationHeader, BillRecord, BillsDataset } from '../../ui/screens/_bills-print/billsDataset';
import { buildBillsPdf, cellText, groupRecords, selectRecords, visibleColumns } from '../../ui/screens/_bills-print/billsPdf';
import { defaultOptions, type BillsPdfOptions } from '../../ui/screens/_bills-print/billsPdf.options';
import { applyFormat, findFormat } from '../../ui/screens/_bills-print/formats';
import { loadFonts, loadPdfKit } from '../../ui/screens/_bills-print/fonts';
import { exposeViewer } from './viewer';

const COLUMNS = ['Apă rece', 'Apă caldă', 'Căldură', 'Curent scară', 'Lift', 'Gunoi', 'Curățenie', 'Administrare'];
const NAMES = ['Popescu Ion', 'Ionescu Maria', 'Țurcanu Ştefan', 'Dumitrescu Ana', 'Stănescu Mihai', 'Radu Elena'];

function dataset(count: number): BillsDataset {
  const records: BillRecord[] = [];
  for (let i = 0; i < count; i += 1) {
    const cats: Record<string, number> = {};
    COLUMNS.forEach((c, k) => { cats[c] = Math.round(((i * 37 + k * 101) % 9000) + 500) / 100; });
    const expenses = Math.round(Object.values(cats).reduce((s, v) => s + v, 0) * 100) / 100;
    const monthTotal = Math.round((expenses + 25) * 100) / 100;
    const carried = i % 5 === 0 ? 120.5 : 0;
    const payable = Math.round((monthTotal + carried) * 100) / 100;
    records.push({
      id: String(i + 1), apartment_id: String(i + 1), apartment: String(i + 1), building: 'Bloc A', staircase: String(1 + (i % 8)),
      owner: NAMES[i % NAMES.length], persons: 1 + (i % 4), paperless: false, surface: 40 + (i % 50), shares: 1.25, cats,
      qty: { 'Apă rece': (i % 7) + 0.5, 'Apă caldă': (i % 5) + 0.25 }, lines: [], expenses, repairFund: 15, rollingFund: 10, carried,
      penalties: i % 9 === 0 ? 3.4 : 0, totalDue: payable, monthTotal, payable, paid: i % 3 === 0 ? payable : 0,
      remaining: i % 3 === 0 ? 0 : payable, status: 'generated',
    });
  }
  return { year: 2026, month: 3, records, categories: COLUMNS, units: { 'Apă rece': 'mc', 'Apă caldă': 'mc' }, issueDate: '2026-03-01', dueDate: '2026-03-25' };
}

const header: AssociationHeader = { name: 'Asociația de Proprietari Bloc Demo', cif: '12345678', address: 'Str. Mare 1, București', iban: 'RO49AAAA1B31007593840000', bank: 'Banca Demo', logoUrl: '' };
const data = dataset(1000);

function optionsFor(format: string): BillsPdfOptions {
  const f = findFormat(format);
  return f ? applyFormat(f, null, data) : defaultOptions(data);
}

/** Every cell text the builder prints, drawn at fixed places on as many pages, with plain pdf-lib calls. */
async function raw(options: BillsPdfOptions, pages: number): Promise<void> {
  const kit = await loadPdfKit();
  const doc = await kit.PDFDocument.create();
  const { regular, bold } = await loadFonts(doc, 'inter');
  const ink = kit.rgb(0.1, 0.1, 0.12);
  const records = selectRecords(data, options);
  const columns = visibleColumns(data, options, records);
  const ordered = groupRecords(records, options).flatMap((g) => g.records);
  const [w, h] = options.orientation === 'portrait' ? [595.28, 841.89] : [841.89, 595.28];
  const perPage = Math.ceil(ordered.length / pages);
  const size = options.fontSize;
  const step = (w - 60) / columns.length;
  let page = doc.addPage([w, h]);
  ordered.forEach((r, i) => {
    if (i > 0 && i % perPage === 0) page = doc.addPage([w, h]);
    const y = h - 60 - (i % perPage) * (size * 1.42 + 2.6);
    columns.forEach((c, k) => page.drawText(cellText(c, r, options), { x: 30 + k * step, y, size, font: options.boldBody ? bold : regular, color: ink }));
  });
  await doc.save();
}

declare global {
  interface Window {
    benchList: (format: string) => Promise<{ builder: number; raw: number; pages: number }>;
  }
}

window.benchList = async (format) => {
  const options = optionsFor(format);
  const t0 = performance.now();
  const out = await buildBillsPdf({ dataset: data, association: header, options, draft: true });
  const t1 = performance.now();
  await raw(options, out.pages);
  const t2 = performance.now();
  return { builder: t1 - t0, raw: t2 - t1, pages: out.pages };
};

exposeViewer(async (format) => (await buildBillsPdf({ dataset: data, association: header, options: optionsFor(format), draft: true })).bytes);
document.title = 'ready';
