// The month's payment list laid out here with the PDF writer: the association's header, the table of
// apartments in groups with subtotals and a grand total, note, signatures, posting record, footer and
// the draft watermark. The figures are the service's bills, written to the ban.
import type { PDFDocument, PDFFont, PDFImage, PDFPage } from 'pdf-lib';
import { compareApartmentNumbers, countWithDe } from '../../core/format';
import { roundedNumber } from '../../core/format/decimal';
import type { AssociationHeader, BillRecord, BillsDataset } from './billsDataset';
import { DOES_NOT_FIT_ERROR, NO_COLUMN_ERROR, fitColumns, shrinkWarning, MIN_FONT_SIZE, MAX_FONT_SIZE, type FitColumn } from './billsPdf.fit';
import { SIGN_ROLES, columnCatalogue, headerText, type BillsPdfOptions, type ColumnDef, type SignRole } from './billsPdf.options';
import {
  accentColour,
  cleanText,
  dayText,
  formatAreaCell,
  formatIntegerCell,
  formatMoneyCell,
  formatQuantityCell,
  localStamp,
  periodText,
  shorten,
  tint,
  titleText,
  upperRo,
  wrapWords,
  type Rgb,
} from './billsPdf.text';
import { loadFonts, loadPdfKit, type PdfKit } from './fonts';

export interface BuildBillsPdfInput {
  dataset: BillsDataset;
  association: AssociationHeader;
  options: BillsPdfOptions;
  /** The variant "de verificat": draft line, watermark and title suffix. */
  draft: boolean;
  logo?: Uint8Array | null;
  /** Scanned signatures as data URLs, by role. */
  signatures?: Partial<Record<SignRole, string>>;
  /** The moment written as "Generat la"; now by default. */
  now?: Date;
}

export interface BuildBillsPdfResult {
  bytes: Uint8Array;
  pages: number;
  rows: number;
  warnings: string[];
}

const TINY = 0.005;

/** The records the list prints: without zero payables with `hideZero`, only debtors with `onlyDebt`. */
export function selectRecords(dataset: Pick<BillsDataset, 'records'>, options: Pick<BillsPdfOptions, 'hideZero' | 'onlyDebt'>): BillRecord[] {
  return dataset.records.filter((r) => !(options.hideZero && Math.abs(r.payable) < TINY) && !(options.onlyDebt && r.remaining < TINY));
}

const isFigure = (c: ColumnDef) => c.kind === 'money' || c.kind === 'quantity';

/** The chosen columns that exist, in order; with `hideEmptyColumns` the figures that are zero everywhere go. */
export function visibleColumns(dataset: BillsDataset, options: BillsPdfOptions, records: readonly BillRecord[]): ColumnDef[] {
  const catalogue = new Map(columnCatalogue(dataset).map((c) => [c.key, c]));
  const chosen: ColumnDef[] = [];
  for (const key of options.columns) {
    const c = catalogue.get(key);
    if (c && !chosen.includes(c)) chosen.push(c);
  }
  if (chosen.length === 0) throw new Error(NO_COLUMN_ERROR);
  if (!options.hideEmptyColumns) return chosen;
  const kept = chosen.filter(
    (c) => !isFigure(c) || c.key === 'totalDue' || c.key === 'monthTotal' || records.some((r) => Math.abs(Number(c.value(r)) || 0) >= 0.0005),
  );
  return kept.length > 0 ? kept : chosen;
}

/** The text of one cell as the list prints it. */
export function cellText(column: ColumnDef, record: BillRecord, options: BillsPdfOptions): string {
  const raw = column.value(record);
  if (column.kind === 'text') return cleanText(raw);
  const value = Number(raw) || 0;
  if (options.zeroBlankColumns.includes(column.key) && Math.abs(value) < 0.0005) return '';
  return figureText(column, value, options);
}

function figureText(column: ColumnDef, value: number, options: BillsPdfOptions): string {
  switch (column.kind) {
    case 'integer':
      return formatIntegerCell(value, options);
    case 'area':
      return formatAreaCell(value, options);
    case 'quantity':
      return formatQuantityCell(value, options);
    default:
      return formatMoneyCell(value, options);
  }
}

/** A column's sum over some rows: money in whole bani, consumption in thousandths. Text columns: none. */
export function columnTotal(column: ColumnDef, records: readonly BillRecord[]): number | null {
  if (column.kind === 'text') return null;
  if (column.kind === 'integer') return records.reduce((s, r) => s + Math.round(Number(column.value(r)) || 0), 0);
  const scale = column.kind === 'quantity' ? 1000 : 100;
  const digits = column.kind === 'quantity' ? 3 : 2;
  let units = 0;
  for (const r of records) units += Math.round(roundedNumber(Number(column.value(r)) || 0, digits, 'expand') * scale);
  return units / scale;
}

export function totalText(column: ColumnDef, records: readonly BillRecord[], options: BillsPdfOptions): string {
  const sum = columnTotal(column, records);
  if (sum === null) return '';
  return column.kind === 'integer' ? String(sum) : figureText(column, sum, options);
}

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

export interface RecordGroup {
  title: string | null;
  records: BillRecord[];
}

/** Groups in Romanian numeric order of their value, and the rows of each in the chosen order. */
export function groupRecords(records: readonly BillRecord[], options: Pick<BillsPdfOptions, 'groupBy' | 'sort' | 'sortDesc'>): RecordGroup[] {
  const byApartment = (a: BillRecord, b: BillRecord) => compareApartmentNumbers(a.apartment, b.apartment);
  const order: Record<BillsPdfOptions['sort'], (a: BillRecord, b: BillRecord) => number> = {
    apartment: byApartment,
    owner: (a, b) => collator.compare(a.owner, b.owner) || byApartment(a, b),
    total: (a, b) => a.payable - b.payable || byApartment(a, b),
    remaining: (a, b) => a.remaining - b.remaining || byApartment(a, b),
  };
  const compare = order[options.sort] ?? byApartment;
  const sorted = [...records].sort((a, b) => (options.sortDesc ? -compare(a, b) : compare(a, b)));
  if (options.groupBy !== 'staircase' && options.groupBy !== 'building') return [{ title: null, records: sorted }];
  const field = options.groupBy;
  const map = new Map<string, BillRecord[]>();
  for (const r of sorted) {
    const value = r[field].trim();
    map.set(value, [...(map.get(value) ?? []), r]);
  }
  return [...map.entries()]
    .sort(([a], [b]) => collator.compare(a, b))
    .map(([value, rs]) => ({
      title: value ? `${field === 'staircase' ? 'Scara' : 'Bloc'} ${cleanText(value)}` : field === 'staircase' ? 'Fără scară' : 'Fără bloc',
      records: rs,
    }));
}

const INK: Rgb = [0.1, 0.1, 0.12];
const MUTED: Rgb = [0.38, 0.4, 0.44];
const RULES: Rgb = [0.72, 0.74, 0.78];
const ZEBRA: Rgb = [0.5, 0.52, 0.56];
const DRAFT_RED: Rgb = [0.78, 0.18, 0.12];
const WATERMARK_RED: Rgb = [0.86, 0.2, 0.15];
const PAPER = { a4: [595.28, 841.89], a3: [841.89, 1190.55] } as const;
const SIGN_LABELS: Record<SignRole, string> = { administrator: 'Administrator,', president: 'Președinte,', censor: 'Cenzor,' };
const POSTING_TITLE = 'PROCES-VERBAL DE AFIȘARE';
const NO_RECORDS_TEXT = 'Nicio listă de plată nu corespunde filtrelor alese.';

const bounded = (v: number, low: number, high: number, fallback: number) => (Number.isFinite(v) ? Math.min(high, Math.max(low, v)) : fallback);

/** Image bytes from a data URL of a PNG or JPEG; anything else is none. */
function dataUrlImage(url: string | undefined): { kind: 'png' | 'jpg'; bytes: Uint8Array } | null {
  const m = /^data:image\/(png|jpeg|jpg);base64,(.*)$/s.exec(url ?? '');
  if (!m) return null;
  try {
    const binary = atob(m[2]);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return { kind: m[1] === 'png' ? 'png' : 'jpg', bytes };
  } catch {
    return null;
  }
}

async function embedImage(doc: PDFDocument, bytes: Uint8Array, kind?: 'png' | 'jpg'): Promise<PDFImage | null> {
  const isPng = kind ? kind === 'png' : bytes[0] === 0x89 && bytes[1] === 0x50;
  try {
    return isPng ? await doc.embedPng(bytes) : await doc.embedJpg(bytes);
  } catch {
    return null;
  }
}

type Align = 'left' | 'right' | 'center';

export async function buildBillsPdf(input: BuildBillsPdfInput): Promise<BuildBillsPdfResult> {
  const { dataset, association, options: o, draft } = input;
  const warnings: string[] = [];
  // Columns and records come first: a list without a column fails before anything loads.
  const records = selectRecords(dataset, o);
  const columns = visibleColumns(dataset, o, records);
  const groups = groupRecords(records, o);
  const grouped = o.groupBy === 'staircase' || o.groupBy === 'building';

  const kit: PdfKit = await loadPdfKit();
  const { PDFDocument, rgb, degrees } = kit;

  const doc = await PDFDocument.create();
  const family = o.font === 'serif' || o.font === 'mono' ? o.font : 'inter';
  const fonts = await loadFonts(doc, family);
  const titleFont = o.boldTitle ? fonts.bold : fonts.regular;
  const headFont = o.boldHeader ? fonts.bold : fonts.regular;
  const totalsFont = o.boldTotals ? fonts.bold : fonts.regular;
  const bodyFont = o.boldBody ? fonts.bold : fonts.regular;

  const widthCache = new Map<PDFFont, Map<string, number>>();
  const unit = (font: PDFFont) => (text: string) => {
    let cache = widthCache.get(font);
    if (!cache) widthCache.set(font, (cache = new Map()));
    let w = cache.get(text);
    if (w === undefined) {
      w = font.widthOfTextAtSize(text, 1);
      cache.set(text, w);
    }
    return w;
  };
  const width = (font: PDFFont, text: string, size: number) => unit(font)(text) * size;

  const accent = accentColour(o.accent);
  const colour = (c: Rgb) => rgb(c[0], c[1], c[2]);

  let logo: PDFImage | null = null;
  if (o.showLogo && input.logo && input.logo.byteLength > 0) logo = await embedImage(doc, input.logo);
  const enabledRoles = SIGN_ROLES.filter((r) => (r === 'administrator' ? o.signAdministrator : r === 'president' ? o.signPresident : o.signCensor));
  const signImages = new Map<SignRole, PDFImage>();
  for (const role of enabledRoles) {
    const parsed = dataUrlImage(input.signatures?.[role]);
    if (!parsed) continue;
    const image = await embedImage(doc, parsed.bytes, parsed.kind);
    if (image) signImages.set(role, image);
  }

  const [paperW, paperH] = PAPER[o.paper === 'a3' ? 'a3' : 'a4'];
  const [W, H] = o.orientation === 'portrait' ? [paperW, paperH] : [paperH, paperW];
  const margin = (bounded(o.margin, 5, 40, 12) * 72) / 25.4;
  const cw = W - 2 * margin;

  // Fitting: the body size that lets every column keep its minimum width.
  const cellTexts = columns.map((c) => records.map((r) => cellText(c, r, o)));
  const totalsOf = (c: ColumnDef, rs: readonly BillRecord[]) => totalText(c, rs, o);
  const fitColumnsInput: FitColumn[] = columns.map((c, i) => ({
    text: c.kind === 'text',
    grows: c.grows,
    header: cleanText(headerText(c, o)),
    cells: [...new Set(cellTexts[i])],
    totals: c.kind === 'text' ? [] : [...new Set([totalsOf(c, records), ...groups.map((g) => totalsOf(c, g.records))])],
  }));
  const requested = bounded(o.fontSize, MIN_FONT_SIZE, MAX_FONT_SIZE, 8.5);
  const fitted = fitColumns(fitColumnsInput, { body: unit(bodyFont), totals: unit(totalsFont), header: unit(headFont) }, cw, requested);
  if (!fitted) throw new Error(DOES_NOT_FIT_ERROR);
  const f = fitted.size;
  if (f < requested) warnings.push(shrinkWarning(requested, f));
  const pad = fitted.padding;
  const widths = fitted.widths;
  const xs: number[] = [];
  widths.reduce((x, w) => (xs.push(x), x + w), margin);

  const X = Math.max(12, 1.9 * f);
  const l = Math.max(6.5, 0.95 * f);
  const j = Math.max(6, Math.min(8, 0.85 * f));
  const F = 1.42 * f + 2.6;
  const headerLineCount = Math.max(1, ...fitted.headerLines.map((ls) => ls.length));
  const headerBand = headerLineCount * 0.95 * f * 1.18 + 0.9 * f;
  const footerBand = o.pageNumbers || o.showGenerated || o.footerText.trim() ? j + 12 : 0;
  const bottom = margin + footerBand;

  const period = periodText(dataset.year, dataset.month, o);
  const title = titleText(o);
  const issueDay = dayText(dataset.issueDate);
  const dueDay = dayText(dataset.dueDate);
  const excel = o.datesStyle === 'excel';
  const postingLine = issueDay ? (excel ? `Data afișării :${issueDay}` : `Data afișării: ${issueDay}`) : '';
  const dueLine = dueDay ? (excel ? `Data scadentă:${dueDay}` : `Scadență: ${dueDay}`) : '';
  const associationName = cleanText(association.name);
  const numbersCentred = o.numAlign === 'center';
  const fills = !o.noFills;

  const pages: PDFPage[] = [];
  let page!: PDFPage;
  let y = 0;
  let pageGroupLabel: string | null = null;

  const text = (value: string, font: PDFFont, size: number, x: number, baseline: number, c: Rgb, align: Align = 'left', box = 0) => {
    if (!value) return;
    const w = width(font, value, size);
    const left = align === 'right' ? x + box - w : align === 'center' ? x + (box - w) / 2 : x;
    page.drawText(value, { x: left, y: baseline, size, font, color: colour(c) });
  };
  const fill = (x: number, top: number, w: number, h: number, c: Rgb) =>
    page.drawRectangle({ x, y: top - h, width: w, height: h, color: colour(c) });
  const hline = (x: number, yy: number, w: number, thickness: number, c: Rgb) =>
    page.drawLine({ start: { x, y: yy }, end: { x: x + w, y: yy }, thickness, color: colour(c) });
  const vline = (x: number, top: number, h: number) =>
    page.drawLine({ start: { x, y: top }, end: { x, y: top - h }, thickness: 0.4, color: colour(RULES) });

  // The first page's header, and each group's page header when groups have their own pages.
  const fullHeader = (groupLabel: string | null) => {
    const top = y;
    const centered = o.headerLayout === 'centered';
    let logoRoom = 0;
    let logoH = 0;
    if (logo) {
      const s = Math.min((2.6 * X) / logo.height, (0.16 * cw) / logo.width);
      const lw = logo.width * s;
      logoH = logo.height * s;
      page.drawImage(logo, { x: margin, y: top - logoH, width: lw, height: logoH });
      logoRoom = lw + 10;
    }
    const leftX = margin + logoRoom;
    const subtitle = cleanText(o.subtitle).trim();
    const draftLine = draft ? 'DE VERIFICAT — nu este document final' : '';
    // With the title at the right, the association's lines stop short of its widest line, so a
    // large body size never writes the name over the title.
    let rightWidth = 0;
    if (!centered) {
      const widths = [width(titleFont, title, X), width(fonts.regular, period, 0.66 * X), subtitle ? width(fonts.regular, subtitle, 1.05 * l) : 0];
      if (o.showDates) {
        if (o.dueProminent) widths.push(width(fonts.regular, postingLine, l), width(fonts.bold, dueLine, 1.7 * l));
        else widths.push(width(fonts.regular, [postingLine, dueLine].filter(Boolean).join('   '), l));
      }
      if (draftLine) widths.push(width(fonts.bold, draftLine, l));
      rightWidth = Math.max(...widths);
    }
    const leftW = Math.max(40, centered ? 0.32 * cw - logoRoom : Math.min(0.55 * cw, cw - logoRoom - rightWidth - 16));
    let ly = top;
    if (o.showAssociation) {
      for (const line of wrapWords(associationName, leftW, (t) => width(titleFont, t, 1.35 * l))) {
        text(line, titleFont, 1.35 * l, leftX, ly - 1.35 * l * 0.8, INK);
        ly -= 1.35 * l * 1.25;
      }
      const details: string[] = [];
      if (o.showCif && association.cif) details.push(`CIF: ${cleanText(association.cif)}`);
      if (o.showAddress && association.address) details.push(cleanText(association.address));
      if (o.showBank && association.iban) details.push(`IBAN: ${cleanText(association.iban)}${association.bank ? ` · ${cleanText(association.bank)}` : ''}`);
      for (const d of details)
        for (const line of wrapWords(d, leftW, (t) => width(fonts.regular, t, l))) {
          text(line, fonts.regular, l, leftX, ly - l * 0.8, MUTED);
          ly -= l * 1.3;
        }
    }
    if (groupLabel) {
      ly -= 0.2 * l;
      text(cleanText(groupLabel), fonts.bold, 1.3 * l, leftX, ly - 1.3 * l * 0.8, accent);
      ly -= 1.3 * l * 1.3;
    }
    let ry = top;
    const line = (value: string, font: PDFFont, size: number, c: Rgb, align: Align, x = margin, box = cw, gap = 1.25) => {
      text(value, font, size, x, ry - size * 0.8, c, align, box);
      ry -= size * gap;
    };
    if (!centered) {
      line(title, titleFont, X, accent, 'right');
      line(period, fonts.regular, 0.66 * X, MUTED, 'right');
      if (subtitle) line(subtitle, fonts.regular, 1.05 * l, INK, 'right');
      if (o.showDates) {
        if (o.dueProminent) {
          if (postingLine) line(postingLine, fonts.regular, l, MUTED, 'right');
          if (dueLine) {
            ry -= 0.3 * l;
            line(dueLine, fonts.bold, 1.7 * l, accent, 'right');
          }
        } else if (postingLine || dueLine) {
          line([postingLine, dueLine].filter(Boolean).join('   '), fonts.regular, l, MUTED, 'right');
        }
      }
      if (draftLine) line(draftLine, fonts.bold, l, DRAFT_RED, 'right');
    } else {
      line(title, titleFont, X, accent, 'center');
      line(period, o.periodFormat === 'short' ? fonts.bold : fonts.regular, 0.66 * X, o.periodFormat === 'short' ? INK : MUTED, 'center');
      if (subtitle) line(subtitle, fonts.regular, 1.05 * l, INK, 'center');
      if (draftLine) line(draftLine, fonts.bold, l, DRAFT_RED, 'center');
      if (o.showDates) {
        let dy = top;
        const dateLine = (value: string, font: PDFFont, size: number, c: Rgb) => {
          text(value, font, size, margin, dy - size * 0.8, c, 'right', cw);
          dy -= size * 1.3;
        };
        if (postingLine) dateLine(postingLine, fonts.bold, l, INK);
        if (dueLine) o.dueProminent ? dateLine(dueLine, fonts.bold, 1.7 * l, accent) : dateLine(dueLine, fonts.bold, l, INK);
        ry = Math.min(ry, dy);
      }
    }
    y = Math.min(ly, ry, top - logoH) - 0.5 * l;
    hline(margin, y, cw, 0.8, RULES);
    y -= 0.8 * l;
  };

  const repeatedHeader = () => {
    const parts = [o.showAssociation ? associationName : '', title, period, pageGroupLabel ?? ''].filter(Boolean);
    const value = parts.join(' · ') + (draft ? ' · DE VERIFICAT' : '');
    text(shorten(value, cw, (t) => width(fonts.regular, t, l)), fonts.regular, l, margin, y - l * 0.8, MUTED);
    y -= l * 1.7;
  };

  const tableHeader = () => {
    const top = y;
    if (fills) fill(margin, top, cw, headerBand, tint(accent, 0.12));
    const edge = o.grid === 'none' ? 0.6 : 1;
    hline(margin, top, cw, edge, MUTED);
    const size = 0.95 * f;
    columns.forEach((c, i) => {
      const lines = fitted.headerLines[i];
      const align: Align = numbersCentred ? 'center' : c.kind === 'text' ? 'left' : 'right';
      lines.forEach((value, k) => {
        const baseline = top - 0.45 * f - size * 0.82 - k * size * 1.18;
        text(value, headFont, size, xs[i] + pad, baseline, INK, align, widths[i] - 2 * pad);
      });
      if (o.grid === 'all') vline(xs[i], top, headerBand);
    });
    if (o.grid === 'all') vline(margin + cw, top, headerBand);
    hline(margin, top - headerBand, cw, edge, MUTED);
    y = top - headerBand;
  };

  const startPage = (full: boolean, groupLabel: string | null, table = true) => {
    page = doc.addPage([W, H]);
    pages.push(page);
    y = H - margin;
    if (full) fullHeader(groupLabel);
    else if (o.repeatTitle) repeatedHeader();
    if (table) tableHeader();
  };

  // The vertical lines of a run of body rows are drawn once, top to bottom, when the run ends
  // (a page break, a band or a total row): one line per column instead of one per cell.
  let runTop: number | null = null;
  const closeRun = () => {
    if (runTop !== null && runTop > y) verticals(runTop, runTop - y);
    runTop = null;
  };

  // A page that only carries what follows the table (note, signatures, posting record) gets no
  // table header: a header over no rows reads as a missing page of the list.
  const ensure = (h: number, table = true) => {
    if (y - h < bottom) {
      closeRun();
      startPage(false, null, table);
    }
  };

  const baselineIn = (top: number, size: number) => top - F / 2 - size * 0.34;

  const verticals = (top: number, h: number, skip: (i: number) => boolean = () => false) => {
    if (o.grid !== 'all') return;
    columns.forEach((_, i) => {
      if (!skip(i)) vline(xs[i], top, h);
    });
    vline(margin + cw, top, h);
  };

  let rowsDrawn = 0;
  const emphasised = new Set(o.emphasizeColumns);

  const drawRow = (index: number, cells: (i: number) => string) => {
    ensure(F);
    const top = y;
    if (fills && o.zebra && index % 2 === 1) fill(margin, top, cw, F, tint(ZEBRA, 0.075));
    columns.forEach((c, i) => {
      const strong = emphasised.has(c.key);
      if (strong && fills) fill(xs[i], top, widths[i], F, tint(accent, 0.07));
      const font = strong ? fonts.bold : bodyFont;
      const box = widths[i] - 2 * pad;
      const value = shorten(cells(i), box, (t) => width(font, t, f));
      const align: Align = c.kind === 'text' ? 'left' : numbersCentred ? 'center' : 'right';
      text(value, font, f, xs[i] + pad, baselineIn(top, f), INK, align, box);
    });
    if (o.grid !== 'none') hline(margin, top - F, cw, 0.35, RULES);
    if (runTop === null) runTop = top;
    y = top - F;
    rowsDrawn += 1;
  };

  const totalRow = (label: string, rows: readonly BillRecord[], amount: number) => {
    closeRun();
    ensure(F);
    const top = y;
    if (fills) fill(margin, top, cw, F, tint(accent, amount));
    const totals = columns.map((c) => totalsOf(c, rows));
    // The label may spill over the empty cells to its right; their vertical lines are left out.
    let spill = 1;
    while (spill < columns.length && totals[spill] === '') spill += 1;
    const room = xs[spill - 1] + widths[spill - 1] - xs[0] - 2 * pad;
    const measure = (t: string) => width(totalsFont, t, f);
    let shown = cleanText(label);
    if (measure(shown) > room) {
      const letters = [...shown];
      const three = `${letters.slice(0, 3).join('')}.`;
      shown = measure(three) <= room ? three : letters[0] ?? '';
    }
    text(shown, totalsFont, f, xs[0] + pad, baselineIn(top, f), INK, 'left');
    columns.forEach((_, i) => {
      if (i === 0 || !totals[i]) return;
      const box = widths[i] - 2 * pad;
      const align: Align = numbersCentred ? 'center' : 'right';
      text(shorten(totals[i], box, measure), totalsFont, f, xs[i] + pad, baselineIn(top, f), INK, align, box);
    });
    hline(margin, top - F, cw, 0.9, MUTED);
    verticals(top, F, (i) => i > 0 && i < spill);
    y = top - F;
  };

  const signatures = () => {
    const order = [...o.signOrder, ...SIGN_ROLES].filter((r, i, all) => all.indexOf(r) === i && enabledRoles.includes(r));
    if (order.length === 0) return;
    const blockH = l * 1.3 + 32 + 2.6 * l + 6;
    ensure(blockH + 1.5 * l, false);
    y -= 1.5 * l;
    const colW = cw / order.length;
    order.forEach((role, i) => {
      const x = margin + i * colW + 0.12 * colW;
      const w = colW * 0.76;
      const signer = o.signers[role] ?? {};
      const label = cleanText(signer.label?.trim() || SIGN_LABELS[role]);
      text(shorten(label, w, (t) => width(fonts.bold, t, l)), fonts.bold, l, x, y - l * 0.8, INK);
      const lineY = y - l * 1.3 - 32;
      hline(x, lineY, w, 0.6, INK);
      const image = signImages.get(role);
      if (image) {
        const s = Math.min(28 / image.height, (w * 0.7) / image.width);
        page.drawImage(image, { x, y: lineY + 1, width: image.width * s, height: image.height * s });
        text('semnat digital', fonts.regular, 0.8 * l, x + image.width * s + 4, lineY + 3, MUTED);
      }
      const name = cleanText(signer.name ?? '').trim();
      if (name) text(shorten(name, w, (t) => width(fonts.regular, t, l)), fonts.regular, l, x, lineY - l * 1.2, INK);
      else if (!image) text('nume, semnătură', fonts.regular, 0.85 * l, x, lineY - l * 1.2, MUTED);
    });
    y -= blockH;
  };

  const postingRecord = () => {
    const h = 9.5 * l;
    ensure(h + l, false);
    y -= l;
    const top = y;
    page.drawRectangle({ x: margin, y: top - h, width: cw, height: h, borderColor: colour(MUTED), borderWidth: 0.6 });
    let cy = top - 0.6 * l;
    text(POSTING_TITLE, fonts.bold, l, margin + 8, cy - l * 0.8, INK);
    cy -= l * 1.8;
    const body = `Lista de plată aferentă lunii ${periodText(dataset.year, dataset.month, { periodFormat: 'long', titleUppercase: false }).toLocaleLowerCase('ro')} a fost afișată la avizierul asociației în data de ____________________, ora ________, și a rămas afișată până la data de ____________________.`;
    for (const line of wrapWords(body, cw - 16, (t) => width(fonts.regular, t, l))) {
      text(line, fonts.regular, l, margin + 8, cy - l * 0.8, INK);
      cy -= l * 1.35;
    }
    cy -= l * 1.2;
    text('Afișat de (nume, semnătură): ______________________', fonts.regular, l, margin + 8, cy - l * 0.8, INK);
    text('Martor (nume, semnătură): ______________________', fonts.regular, l, margin + cw / 2 + 8, cy - l * 0.8, INK);
    y = top - h;
  };

  const ownGroupPages = grouped && o.pageBreakPerGroup;
  const groupHeaders = ownGroupPages && o.groupPageHeader;
  if (ownGroupPages) pageGroupLabel = groups[0]?.title ?? null;
  startPage(true, groupHeaders ? pageGroupLabel : null);

  if (records.length === 0) {
    y -= F;
    text(NO_RECORDS_TEXT, fonts.regular, f, margin + pad, y, MUTED);
    y -= F;
  }

  groups.forEach((group, gi) => {
    if (gi > 0) {
      if (ownGroupPages) {
        pageGroupLabel = group.title;
        startPage(groupHeaders, group.title);
      } else {
        y -= F / 2;
      }
    }
    if (grouped && !groupHeaders && group.title) {
      ensure(2 * F);
      const top = y;
      if (fills) fill(margin, top, cw, F, tint(accent, 0.09));
      const band = `${group.title} · ${countWithDe(group.records.length, 'apartament', 'apartamente')}`;
      text(shorten(band, cw - 2 * pad, (t) => width(headFont, t, 1.05 * f)), headFont, 1.05 * f, margin + pad, baselineIn(top, 1.05 * f), INK);
      y = top - F;
    }
    const rowCells = group.records.map((r) => columns.map((c) => cellText(c, r, o)));
    group.records.forEach((_, i) => drawRow(i, (k) => rowCells[i][k]));
    closeRun();
    if (grouped && o.groupSubtotals && group.title) totalRow(`Total ${group.title.toLocaleLowerCase('ro')}`, group.records, 0.12);
    if (groupHeaders) signatures();
  });

  if (o.totalsRow && records.length > 0) {
    if (grouped) y -= F / 2;
    totalRow(o.totalLabel.trim() || 'TOTAL GENERAL', records, 0.2);
  }

  const note = cleanText(o.note).trim();
  if (note) {
    y -= l;
    for (const line of wrapWords(note, cw, (t) => width(fonts.regular, t, l))) {
      ensure(l * 1.35, false);
      text(line, fonts.regular, l, margin, y - l * 0.8, MUTED);
      y -= l * 1.35;
    }
  }
  if (!groupHeaders) signatures();
  if (o.postingRecord && records.length > 0) postingRecord();

  // Footer and watermark once the page count is known.
  const footerText = cleanText(o.footerText).trim();
  const stamp = o.showGenerated ? `Generat la ${localStamp(input.now ?? new Date())}` : '';
  const watermark = draft && o.watermark ? upperRo(cleanText(o.watermarkText).trim() || 'DE VERIFICAT') : '';
  pages.forEach((p, i) => {
    page = p;
    if (footerBand > 0) {
      const ruleY = margin + j + 6;
      hline(margin, ruleY, cw, 0.4, RULES);
      const base = margin + 2;
      if (footerText) text(shorten(footerText, 0.45 * cw, (t) => width(fonts.regular, t, j)), fonts.regular, j, margin, base, MUTED);
      if (stamp) text(stamp, fonts.regular, j, margin, base, MUTED, 'center', cw);
      if (o.pageNumbers) text(`Pagina ${i + 1} / ${pages.length}`, fonts.regular, j, margin, base, MUTED, 'right', cw);
    }
    if (watermark) {
      const size = 0.13 * Math.min(W, H);
      const angle = 0.82 * Math.atan2(H, W);
      const tw = width(fonts.bold, watermark, size);
      const cos = Math.cos(angle);
      const sin = Math.sin(angle);
      const lift = size * 0.35;
      p.drawText(watermark, {
        x: W / 2 - (tw / 2) * cos + lift * sin,
        y: H / 2 - (tw / 2) * sin - lift * cos,
        size,
        font: fonts.bold,
        color: colour(WATERMARK_RED),
        opacity: 0.11,
        rotate: degrees((angle * 180) / Math.PI),
      });
    }
  });

  const docTitle = `${title} — ${period}${draft ? ' (de verificat)' : ''}`;
  doc.setTitle(docTitle);
  doc.setCreator('DomusVera');
  doc.setProducer('DomusVera');
  const bytes = await doc.save();
  return { bytes, pages: pages.length, rows: rowsDrawn, warnings };
}
