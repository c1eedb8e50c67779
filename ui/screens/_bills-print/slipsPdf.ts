// The payment slips as a PDF, in the classic layout (one or two cut-apart slips per A4 page) or as
// an individual statement (one A4 page per apartment with its services and invoices). The selection,
// texts and geometry come from slips.logic; this file only draws them with the embedded fonts.
import type { PDFDocument, PDFFont, PDFImage, PDFPage } from 'pdf-lib';
import type { AssociationHeader, BillsDataset } from './billsDataset';
import { loadFonts, loadPdfKit, type PdfKit } from './fonts';
import {
  CLASSIC_MARGIN,
  DEFAULT_SLIP_OPTIONS,
  FIRST_LINE,
  INK,
  LINE_STEP,
  MUTED,
  NO_SLIPS_WARNING,
  PAGE_HEIGHT,
  PAGE_WIDTH,
  PAPERLESS_INVITATION,
  RULE,
  STATEMENT_MARGIN,
  accentRgb,
  amountLines,
  apartmentLine,
  cleanText,
  fitText,
  headerSubline,
  infoLine,
  linesThatFit,
  periodText,
  selectSlips,
  slipAmount,
  slipHeight,
  slipTop,
  statementAddress,
  statementDate,
  statementRowHeight,
  statementRows,
  statementTitle,
  summaryRows,
  textScale,
  transferLine,
  wrapWords,
  type Rgb,
  type SlipOptions,
} from './slips.logic';

export interface SlipsLogo {
  /** "png"; anything else is read as JPEG. */
  kind: string;
  bytes: Uint8Array;
}

export interface SlipsInput {
  dataset: BillsDataset;
  association: AssociationHeader;
  options?: Partial<SlipOptions>;
  logo?: SlipsLogo | null;
  /** Apartment id → online payment address. */
  payLinks?: Readonly<Record<string, string>>;
}

export interface SlipsOutput {
  bytes: Uint8Array;
  pages: number;
  slips: number;
  warnings: string[];
}

type Record_ = BillsDataset['records'][number];

interface Ctx {
  kit: PdfKit;
  doc: PDFDocument;
  regular: PDFFont;
  bold: PDFFont;
  accent: Rgb;
  scale: number;
  options: SlipOptions;
  logo: PDFImage | null;
  data: BillsDataset;
  head: AssociationHeader;
  links: Readonly<Record<string, string>>;
}

const color = (ctx: Ctx, c: Rgb) => ctx.kit.rgb(c[0], c[1], c[2]);

interface TextStyle {
  size: number;
  font: PDFFont;
  color: Rgb;
  /** Widest the text may be; longer text is shortened with "…". */
  maxWidth?: number;
  align?: 'left' | 'right' | 'center';
}

// Widths at size 1 per font and text. A thousand slips repeat the same headers, labels and amounts,
// and measuring runs the font's shaping each time; a width scales linearly with the size.
const widths = new WeakMap<PDFFont, Map<string, number>>();

function widthOf(font: PDFFont, value: string, size: number): number {
  let known = widths.get(font);
  if (!known) widths.set(font, (known = new Map()));
  let w = known.get(value);
  if (w === undefined) {
    w = font.widthOfTextAtSize(value, 1);
    known.set(value, w);
  }
  return w * size;
}

/** Draws one line of text with its left, right or centre at `x`; answers its drawn width. */
function text(ctx: Ctx, page: PDFPage, value: string, x: number, y: number, s: TextStyle): number {
  const measure = (t: string) => widthOf(s.font, t, s.size);
  const shown = s.maxWidth != null ? fitText(value, s.maxWidth, measure) : value;
  if (!shown) return 0;
  const width = measure(shown);
  const left = s.align === 'right' ? x - width : s.align === 'center' ? x - width / 2 : x;
  page.drawText(shown, { x: left, y, size: s.size, font: s.font, color: color(ctx, s.color) });
  return width;
}

function rule(ctx: Ctx, page: PDFPage, x1: number, x2: number, y: number, thickness: number, c: Rgb = RULE, dash?: number[]) {
  page.drawLine({ start: { x: x1, y }, end: { x: x2, y }, thickness, color: color(ctx, c), dashArray: dash });
}

async function embedLogo(doc: PDFDocument, logo: SlipsLogo | null | undefined): Promise<PDFImage | null> {
  if (!logo || !logo.bytes || logo.bytes.length === 0) return null;
  try {
    return logo.kind === 'png' ? await doc.embedPng(logo.bytes) : await doc.embedJpg(logo.bytes);
  } catch {
    // A logo the writer cannot read is left out; the slips are still made.
    return null;
  }
}

function logoBox(image: PDFImage, maxHeight: number, maxWidth: number): { width: number; height: number } {
  const k = Math.min(maxHeight / image.height, maxWidth / image.width, 1e9);
  return { width: image.width * k, height: image.height * k };
}

// ---- classic ----------------------------------------------------------------------------------

function drawClassicSlip(ctx: Ctx, page: PDFPage, r: Record_, top: number, height: number) {
  const { regular, bold, scale, head } = ctx;
  const left = CLASSIC_MARGIN;
  const right = PAGE_WIDTH - CLASSIC_MARGIN;
  const bottom = top - height;
  const at = (d: number) => top - d;

  let textLeft = left;
  if (ctx.logo) {
    const box = logoBox(ctx.logo, 20, 60);
    page.drawImage(ctx.logo, { x: left, y: top - 16 - box.height, width: box.width, height: box.height });
    textLeft = left + box.width + 8;
  }
  text(ctx, page, cleanText(head.name), textLeft, at(18), { size: 9.5 * scale, font: bold, color: INK, maxWidth: PAGE_WIDTH * 0.55 });
  const sub = headerSubline(head.cif, head.address);
  if (sub) text(ctx, page, sub, textLeft, at(28), { size: 7 * scale, font: regular, color: MUTED, maxWidth: PAGE_WIDTH * 0.6 });

  const titleFont = ctx.options.boldTitle ? bold : regular;
  text(ctx, page, 'FLUTURAȘ DE PLATĂ', right, at(24), { size: 12 * scale, font: titleFont, color: ctx.accent, align: 'right' });
  text(ctx, page, periodText(ctx.data.year, ctx.data.month), right, at(36), { size: 9 * scale, font: regular, color: MUTED, align: 'right' });

  rule(ctx, page, left, right, at(44), 0.6);
  text(ctx, page, apartmentLine(r), left, at(58), { size: 11 * scale, font: bold, color: INK, maxWidth: right - left });
  const owner = cleanText(r.owner).trim();
  if (owner) text(ctx, page, owner, left, at(71), { size: 9 * scale, font: regular, color: INK, maxWidth: right - left });
  const info = infoLine(ctx.data.dueDate, r);
  if (info) text(ctx, page, info, left, at(84), { size: 8 * scale, font: regular, color: MUTED, maxWidth: right - left });

  const { shown, note } = linesThatFit(amountLines(r, ctx.data.categories), height);
  shown.forEach((line, i) => {
    const y = at(FIRST_LINE + i * LINE_STEP);
    text(ctx, page, cleanText(line.label), left, y, { size: 8.5 * scale, font: regular, color: MUTED, maxWidth: PAGE_WIDTH * 0.62 });
    text(ctx, page, slipAmount(line.amount), right, y, { size: 8.5 * scale, font: regular, color: INK, align: 'right' });
  });
  if (note) text(ctx, page, note, left, at(FIRST_LINE + shown.length * LINE_STEP), { size: 7.5 * scale, font: regular, color: MUTED });

  const totalFont = ctx.options.boldTotal ? bold : regular;
  rule(ctx, page, left, right, bottom + 40, 0.7);
  text(ctx, page, 'TOTAL DE ACHITAT', left, bottom + 32, { size: 8.5 * scale, font: totalFont, color: ctx.accent });
  text(ctx, page, `${slipAmount(r.payable)} lei`, right, bottom + 26, { size: 15 * scale, font: totalFont, color: ctx.accent, align: 'right' });

  const link = r.apartment_id ? ctx.links[r.apartment_id] : undefined;
  if (link) {
    const lead = text(ctx, page, 'Plătește online: ', left, bottom + 16, { size: 7 * scale, font: bold, color: ctx.accent });
    text(ctx, page, cleanText(link), left + lead, bottom + 16, { size: 7 * scale, font: regular, color: INK, maxWidth: right - left - lead });
  }
  const transfer = transferLine(head.iban, head.bank);
  if (transfer) text(ctx, page, transfer, left, bottom + 8, { size: 6.8 * scale, font: regular, color: MUTED, maxWidth: right - left });
  rule(ctx, page, left, right, bottom + 4, 0.5, RULE, [4, 3]);
}

function drawClassic(ctx: Ctx, records: readonly Record_[]): number {
  const perPage = ctx.options.perPage === 1 ? 1 : 2;
  const height = slipHeight(perPage);
  // The document always has its first page, even with no slip on it.
  let page = ctx.doc.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
  let pages = 1;
  records.forEach((r, i) => {
    const slot = i % perPage;
    if (i > 0 && slot === 0) {
      page = ctx.doc.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
      pages += 1;
    }
    drawClassicSlip(ctx, page, r, slipTop(slot, perPage), height);
  });
  return pages;
}

// ---- individual statement ---------------------------------------------------------------------

interface Column {
  x: number;
  width: number;
}

function columns(x: number, width: number, shares: readonly number[]): Column[] {
  let at = x;
  return shares.map((s) => {
    const c = { x: at, width: width * s };
    at += c.width;
    return c;
  });
}

function cell(ctx: Ctx, page: PDFPage, value: string, c: Column, y: number, align: 'left' | 'right' | 'center', font: PDFFont, size: number, tint: Rgb = INK) {
  if (!value) return;
  const max = Math.max(1, c.width - 6);
  const x = align === 'left' ? c.x + 3 : align === 'right' ? c.x + c.width - 3 : c.x + c.width / 2;
  text(ctx, page, value, x, y, { size, font, color: tint, maxWidth: max, align });
}

function drawStatement(ctx: Ctx, r: Record_) {
  const { regular, bold, scale, head } = ctx;
  const page = ctx.doc.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
  const m = STATEMENT_MARGIN;
  const cw = PAGE_WIDTH - 2 * m;
  const top = PAGE_HEIGHT - m;
  const right = m + cw;

  let textLeft = m;
  if (ctx.logo) {
    const box = logoBox(ctx.logo, 34, 110);
    page.drawImage(ctx.logo, { x: m, y: top - box.height, width: box.width, height: box.height });
    textLeft = m + box.width + 10;
  }
  text(ctx, page, cleanText(head.name), textLeft, top - 12, { size: 11 * scale, font: bold, color: INK, maxWidth: cw * 0.45 });
  if (head.cif.trim()) text(ctx, page, `CIF: ${cleanText(head.cif).trim()}`, textLeft, top - 25, { size: 8 * scale, font: regular, color: MUTED, maxWidth: cw * 0.45 });
  const owner = cleanText(r.owner).trim() || '—';
  text(ctx, page, `Proprietar: ${owner}`, right, top - 12, { size: 9 * scale, font: bold, color: INK, maxWidth: cw * 0.52, align: 'right' });
  const address = statementAddress(head.address, r);
  if (address) text(ctx, page, address, right, top - 25, { size: 8 * scale, font: regular, color: MUTED, maxWidth: cw * 0.52, align: 'right' });

  const bandTop = top - 52;
  const bandHeight = 34;
  page.drawRectangle({
    x: m, y: bandTop - bandHeight, width: cw, height: bandHeight,
    color: color(ctx, ctx.accent), opacity: 0.08, borderColor: color(ctx, RULE), borderWidth: 0.6, borderOpacity: 1,
  });
  const titleSize = 14 * scale;
  text(ctx, page, statementTitle(ctx.data.year, ctx.data.month), m + cw / 2, bandTop - bandHeight / 2 - titleSize * 0.35, {
    size: titleSize, font: bold, color: ctx.accent, align: 'center', maxWidth: cw - 12,
  });
  const datesY = bandTop - bandHeight - 14;
  const issued = statementDate(ctx.data.issueDate);
  const due = statementDate(ctx.data.dueDate);
  if (issued) text(ctx, page, `Dată emitere: ${issued}`, m, datesY, { size: 8.5 * scale, font: regular, color: MUTED });
  if (due) text(ctx, page, `Dată scadență: ${due}`, right, datesY, { size: 8.5 * scale, font: bold, color: INK, align: 'right' });

  // The services table on the left two thirds, the invoices table after a small gap.
  const servicesWidth = cw * 0.66;
  const gap = cw * 0.02;
  const invoicesX = m + servicesWidth + gap;
  const invoicesWidth = cw - servicesWidth - gap;
  const sc = columns(m, servicesWidth, [0.36, 0.12, 0.14, 0.19, 0.19]);
  const ic = columns(invoicesX, invoicesWidth, [0.64, 0.36]);
  const small = 7.5 * scale;
  const titleY = datesY - 16;
  text(ctx, page, 'Servicii pe apartament', m + servicesWidth / 2, titleY, { size: small, font: regular, color: MUTED, align: 'center' });
  text(ctx, page, 'Cheltuieli asociație', invoicesX + invoicesWidth / 2, titleY, { size: small, font: regular, color: MUTED, align: 'center' });
  const headY = titleY - 14;
  cell(ctx, page, 'Serviciu', sc[0], headY, 'left', bold, small);
  ['Cantitate', 'U.M.', 'Preț unitar', 'Total lei'].forEach((h, i) => cell(ctx, page, h, sc[i + 1], headY, 'center', bold, small));
  cell(ctx, page, 'Serie și nr. factură', ic[0], headY, 'center', bold, small);
  cell(ctx, page, 'Total lei', ic[1], headY, 'center', bold, small);
  let y = headY - 5;
  rule(ctx, page, m, m + servicesWidth, y, 0.8, MUTED);
  rule(ctx, page, invoicesX, right, y, 0.8, MUTED);

  const rows = statementRows(r);
  const rowHeight = statementRowHeight(y, rows.length);
  const size = 8 * scale;
  const baseline = (rowTop: number) => rowTop - rowHeight / 2 - size * 0.35;
  for (const row of rows) {
    const b = baseline(y);
    cell(ctx, page, row.category, sc[0], b, 'left', bold, size);
    cell(ctx, page, row.quantity, sc[1], b, 'center', regular, size);
    cell(ctx, page, row.unit, sc[2], b, 'center', regular, size);
    cell(ctx, page, row.unitPrice, sc[3], b, 'right', regular, size);
    cell(ctx, page, row.amount, sc[4], b, 'right', regular, size);
    cell(ctx, page, row.invoice, ic[0], b, 'center', regular, size);
    cell(ctx, page, row.invoiceTotal, ic[1], b, 'right', regular, size);
    y -= rowHeight;
    rule(ctx, page, m, m + servicesWidth, y, 0.3);
    rule(ctx, page, invoicesX, right, y, 0.3);
  }
  const labelColumn: Column = { x: sc[0].x, width: sc[4].x - sc[0].x };
  for (const s of summaryRows(r)) {
    const b = baseline(y);
    cell(ctx, page, s.label, labelColumn, b, 'left', bold, size);
    cell(ctx, page, slipAmount(s.amount), sc[4], b, 'right', bold, size);
    y -= rowHeight;
    rule(ctx, page, m, m + servicesWidth, y, 0.3);
  }
  page.drawRectangle({ x: m, y: y - rowHeight, width: servicesWidth, height: rowHeight, color: color(ctx, ctx.accent), opacity: 0.12 });
  text(ctx, page, 'Total general:', sc[4].x - 4, rowHeight > 0 ? y - rowHeight / 2 - 9 * scale * 0.35 : y, { size: 9 * scale, font: bold, color: INK, align: 'right' });
  cell(ctx, page, slipAmount(r.payable), sc[4], y - rowHeight / 2 - 10 * scale * 0.35, 'right', bold, 10 * scale, ctx.accent);
  y -= rowHeight;

  if (!r.paperless) {
    y -= 20;
    const noteSize = 7.5 * scale;
    const spacing = noteSize * 1.4;
    const lines = wrapWords(PAPERLESS_INVITATION, cw - 16, (t) => widthOf(regular, t, noteSize));
    const boxHeight = lines.length * spacing + 12;
    page.drawRectangle({ x: m, y: y - boxHeight, width: cw, height: boxHeight, color: ctx.kit.rgb(0.5, 0.52, 0.56), opacity: 0.07 });
    lines.forEach((line, i) => text(ctx, page, line, m + 8, y - 6 - noteSize - i * spacing, { size: noteSize, font: regular, color: MUTED }));
    y -= boxHeight;
  }

  const methodSize = 8.5 * scale;
  const step = methodSize * 1.5;
  y -= 20;
  text(ctx, page, 'Puteți plăti prin următoarele metode:', m, y, { size: methodSize, font: bold, color: INK });
  const methods: string[] = [];
  const transfer = transferLine(head.iban, head.bank, 'Transfer bancar: IBAN ');
  if (transfer) methods.push(transfer);
  const link = r.apartment_id ? ctx.links[r.apartment_id] : undefined;
  if (link) methods.push(`Online, cu cardul: ${cleanText(link)}`);
  methods.push(`Beneficiar: ${cleanText(head.name)}`);
  for (const line of methods) {
    y -= step;
    text(ctx, page, line, m, y, { size: methodSize, font: regular, color: MUTED, maxWidth: cw });
  }

  rule(ctx, page, m, right, m + 14, 0.4);
  const footer = [cleanText(head.name).trim(), head.cif.trim() ? `CIF ${cleanText(head.cif).trim()}` : '', cleanText(head.address).trim()].filter(Boolean).join(' · ');
  text(ctx, page, footer, m + cw / 2, m, { size: 7.5 * scale, font: regular, color: MUTED, align: 'center', maxWidth: cw });
}

// ---- the document -----------------------------------------------------------------------------

/** The slips of the month as one PDF with the fonts embedded whole. */
export async function buildSlipsPdf(input: SlipsInput): Promise<SlipsOutput> {
  const options: SlipOptions = { ...DEFAULT_SLIP_OPTIONS, ...input.options };
  const kit = await loadPdfKit();
  const doc = await kit.PDFDocument.create();
  const { regular, bold } = await loadFonts(doc, 'inter');
  doc.setTitle(`Fluturași ${periodText(input.dataset.year, input.dataset.month)}`);
  doc.setCreator('DomusVera');
  const ctx: Ctx = {
    kit,
    doc,
    regular,
    bold,
    accent: accentRgb(options.accent),
    scale: textScale(options.fontSize),
    options,
    logo: await embedLogo(doc, input.logo),
    data: input.dataset,
    head: input.association,
    links: input.payLinks ?? {},
  };
  const records = selectSlips(input.dataset.records, options);
  const warnings: string[] = [];
  let pages: number;
  if (options.layout === 'individual') {
    for (const r of records) drawStatement(ctx, r);
    pages = records.length;
    if (records.length === 0) warnings.push(NO_SLIPS_WARNING);
  } else {
    pages = drawClassic(ctx, records);
  }
  const bytes = await doc.save();
  return { bytes, pages, slips: records.length, warnings };
}
