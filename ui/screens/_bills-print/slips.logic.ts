// The payment slips' pure rules: which apartments get a slip and in what order, the text cleaning and
// amount writing every slip uses, the classic slip's geometry and the lines that fit on it, the
// individual statement's rows, and the texts of the tab. No drawing here: the PDF writer reads these.
import { countWithDe, foldText, formatDate, formatDateLong, monthName, pluralRo } from '../../core/format';
import type { BillRecord } from './billsDataset';

export type SlipSort = 'apartment' | 'owner' | 'total' | 'remaining';
export type SlipLayout = 'classic' | 'individual';

export interface SlipOptions {
  sort: SlipSort;
  sortDesc: boolean;
  /** Absent means the classic slip. */
  layout?: SlipLayout;
  perPage: 1 | 2;
  onlyDebt: boolean;
  hideZero: boolean;
  includePaperless: boolean;
  /** Text scale; bounded when drawn. */
  fontSize: number;
  /** Hexadecimal colour without "#". */
  accent: string;
  boldTitle: boolean;
  boldTotal: boolean;
}

export const DEFAULT_ACCENT = 'F5821F';

export const DEFAULT_SLIP_OPTIONS: SlipOptions = {
  sort: 'apartment',
  sortDesc: false,
  layout: 'classic',
  perPage: 2,
  onlyDebt: false,
  hideZero: true,
  includePaperless: false,
  fontSize: 1,
  accent: DEFAULT_ACCENT,
  boldTitle: true,
  boldTotal: true,
};

export const SORT_CHOICES: readonly { value: SlipSort; label: string }[] = [
  { value: 'apartment', label: 'După număr apartament' },
  { value: 'owner', label: 'După proprietar' },
  { value: 'total', label: 'După total de plată' },
  { value: 'remaining', label: 'După rest de plată' },
];

export const SIZE_CHOICES: readonly { value: number; label: string }[] = [
  { value: 0.9, label: 'Mic' },
  { value: 1, label: 'Normal' },
  { value: 1.15, label: 'Mare' },
];

export const NO_SLIPS_WARNING = 'Niciun apartament nu corespunde filtrelor alese.';

// ---- selection and order --------------------------------------------------------------------

const ZERO = 0.005;
const roCollator = new Intl.Collator('ro');
// Numbers inside apartment texts compare by value: "2" before "10", "A2" before "A10".
const apartmentCollator = new Intl.Collator('ro', { numeric: true });

export function compareApartments(a: string, b: string): number {
  return apartmentCollator.compare(a, b);
}

type Sortable = Pick<BillRecord, 'apartment' | 'owner' | 'payable' | 'remaining'>;

function compareBy(sort: SlipSort, a: Sortable, b: Sortable): number {
  const byApartment = compareApartments(a.apartment, b.apartment);
  if (sort === 'owner') return roCollator.compare(a.owner, b.owner) || byApartment;
  if (sort === 'total') return a.payable - b.payable || byApartment;
  if (sort === 'remaining') return a.remaining - b.remaining || byApartment;
  return byApartment;
}

/** The records that get a slip, in print order; descending reverses the whole comparison, ties included. */
export function selectSlips<T extends Sortable & Pick<BillRecord, 'paperless'>>(records: readonly T[], o: Pick<SlipOptions, 'sort' | 'sortDesc' | 'onlyDebt' | 'hideZero' | 'includePaperless'>): T[] {
  const kept = records.filter(
    (r) => !(o.hideZero && Math.abs(r.payable) < ZERO) && !(o.onlyDebt && r.remaining < ZERO) && !(!o.includePaperless && r.paperless),
  );
  const sign = o.sortDesc ? -1 : 1;
  return kept.sort((a, b) => sign * compareBy(o.sort, a, b));
}

/** How many apartments the paperless choice leaves out (0 when they are included). */
export function paperlessExcluded(records: readonly Pick<BillRecord, 'paperless'>[], includePaperless: boolean): number {
  return includePaperless ? 0 : records.filter((r) => r.paperless).length;
}

/** "3 apartamente fără hârtie excluse — își văd fluturașul în cont."; empty for none. */
export function paperlessText(count: number): string {
  if (count <= 0) return '';
  const noun = pluralRo(count, 'apartament fără hârtie exclus', 'apartamente fără hârtie excluse', 'de apartamente fără hârtie excluse');
  return `${count} ${noun} — își văd fluturașul în cont.`;
}

// ---- text and numbers -----------------------------------------------------------------------

const CEDILLAS: Record<string, string> = { 'ş': 'ș', 'Ş': 'Ș', 'ţ': 'ț', 'Ţ': 'Ț' };

/** Comma-below letters for the cedilla forms, blanks for control characters and no-break spaces. */
export function cleanText(value: unknown): string {
  const text = value == null ? '' : String(value);
  // eslint-disable-next-line no-control-regex
  return text.replace(/[şŞţŢ]/g, (c) => CEDILLAS[c]).replace(/[\u0000-\u001f\u007f\u00a0]/g, ' ');
}

/** "1.234,50", "-12,00", and "0,00" for anything under half a ban. */
export function slipAmount(value: number): string {
  if (!Number.isFinite(value) || Math.abs(value) < ZERO) return '0,00';
  const bani = Math.round(Math.abs(value) * 100);
  const whole = String(Math.floor(bani / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const text = `${whole},${String(bani % 100).padStart(2, '0')}`;
  return value < 0 ? `-${text}` : text;
}

export type Rgb = readonly [number, number, number];

export const INK: Rgb = [0.1, 0.1, 0.12];
export const MUTED: Rgb = [0.38, 0.4, 0.44];
export const RULE: Rgb = [0.72, 0.74, 0.78];
const FALLBACK_ACCENT: Rgb = [0.96, 0.51, 0.12];

/** The accent as RGB fractions: "#" dropped, "abc" doubled to "aabbcc", empty is the default orange. */
export function accentRgb(accent: string | null | undefined): Rgb {
  let hex = (accent ?? '').trim().replace(/^#/, '');
  if (hex === '') hex = DEFAULT_ACCENT;
  if (hex.length === 3) hex = hex.split('').map((c) => c + c).join('');
  if (!/^[0-9a-fA-F]{6}$/.test(hex)) return FALLBACK_ACCENT;
  const n = parseInt(hex, 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
}

/** The text scale, bounded to 0.85–1.3. */
export function textScale(fontSize: number): number {
  const n = Number.isFinite(fontSize) ? fontSize : 1;
  return Math.min(1.3, Math.max(0.85, n));
}

/** "Martie 2026". */
export function periodText(year: number, month: number): string {
  return `${monthName(month)} ${year}`;
}

/** "fluturasi_2026_3.pdf". */
export function slipsFileName(year: number, month: number): string {
  return `fluturasi_${year}_${month}.pdf`;
}

/** "2 pagini · 3 fluturași · 41 KB · fluturasi_2026_3.pdf". */
export function previewLine(pages: number, slips: number, byteCount: number, fileName: string): string {
  return `${countWithDe(pages, 'pagină', 'pagini')} · ${countWithDe(slips, 'fluturaș', 'fluturași')} · ${Math.round(byteCount / 1024)} KB · ${fileName}`;
}

// ---- the classic slip -----------------------------------------------------------------------

export const PAGE_WIDTH = 595.28;
export const PAGE_HEIGHT = 841.89;
export const MM = 72 / 25.4;
export const CLASSIC_MARGIN = 14 * MM;
const CLASSIC_GAP = 8 * MM;
export const FIRST_LINE = 98;
export const LINE_STEP = 11;

export function slipHeight(perPage: 1 | 2): number {
  return perPage === 2 ? (PAGE_HEIGHT - 2 * CLASSIC_MARGIN - CLASSIC_GAP) / 2 : PAGE_HEIGHT - 2 * CLASSIC_MARGIN;
}

/** The top of slot `k` (0 or 1) on its page. */
export function slipTop(k: number, perPage: 1 | 2): number {
  return PAGE_HEIGHT - CLASSIC_MARGIN - k * (slipHeight(perPage) + CLASSIC_GAP);
}

/** How many amount lines fit above the total block. */
export function fittingLines(height: number): number {
  return Math.max(0, Math.floor((height - 100 - 52) / LINE_STEP));
}

/** Pages of the classic layout: always at least one. */
export function classicPages(slips: number, perPage: 1 | 2): number {
  return Math.max(1, Math.ceil(slips / perPage));
}

export interface AmountLine {
  label: string;
  amount: number;
}

type AmountSource = Pick<BillRecord, 'cats' | 'repairFund' | 'rollingFund' | 'carried' | 'penalties'>;

/** The slip's amount lines: the month's columns in list order, then the funds, the carried balance and penalties. */
export function amountLines(record: AmountSource, categories: readonly string[]): AmountLine[] {
  const lines: AmountLine[] = [];
  for (const c of categories) {
    const v = record.cats[c];
    if (typeof v === 'number' && Math.abs(v) >= ZERO) lines.push({ label: c, amount: v });
  }
  const tail: AmountLine[] = [
    { label: 'Fond de reparații', amount: record.repairFund },
    { label: 'Fond de rulment', amount: record.rollingFund },
    { label: 'Restanță (din lunile anterioare)', amount: record.carried },
    { label: 'Penalizări', amount: record.penalties },
  ];
  // A fund the month's lists already carry as a column of its own is that same money: printed once.
  const columns = new Set(lines.map((l) => foldText(l.label).trim()));
  for (const t of tail) if (Math.abs(t.amount) >= ZERO && !columns.has(foldText(t.label))) lines.push(t);
  return lines;
}

/** The lines drawn on a slip of this height and the note for the ones left out ('' when all fit). */
export function linesThatFit(lines: readonly AmountLine[], height: number): { shown: AmountLine[]; note: string } {
  const room = fittingLines(height);
  if (lines.length <= room) return { shown: [...lines], note: '' };
  const left = lines.length - room;
  const note = left === 1 ? '… și încă o poziție (vezi lista de plată)' : `… și alte ${countWithDe(left, 'poziție', 'poziții')} (vezi lista de plată)`;
  return { shown: lines.slice(0, room), note };
}

/** "Apartament 12 · Bloc A · Scara 2". */
export function apartmentLine(r: Pick<BillRecord, 'apartment' | 'building' | 'staircase'>): string {
  const place = [cleanText(r.building).trim(), r.staircase.trim() ? `Scara ${cleanText(r.staircase).trim()}` : ''].filter(Boolean);
  const head = `Apartament ${cleanText(r.apartment).trim()}`;
  return place.length > 0 ? `${head} · ${place.join(' · ')}` : head;
}

/** "Scadență: 25.03.2026   ·   3 persoane   ·   54,2 mp", each part only when known. */
export function infoLine(dueDate: string | null, r: Pick<BillRecord, 'persons' | 'surface'>): string {
  const parts: string[] = [];
  if (dueDate) parts.push(`Scadență: ${formatDate(dueDate)}`);
  if (r.persons != null) parts.push(`${r.persons}${r.persons === 1 ? ' persoană' : ' persoane'}`);
  if (r.surface != null) parts.push(`${String(r.surface).replace('.', ',')} mp`);
  return parts.join('   ·   ');
}

/** "CIF 123 · Str. X 1", each only when present. */
export function headerSubline(cif: string, address: string): string {
  return [cif.trim() ? `CIF ${cleanText(cif).trim()}` : '', cleanText(address).trim()].filter(Boolean).join(' · ');
}

/** "Plată prin transfer: IBAN RO.. · Banca"; empty without an IBAN. */
export function transferLine(iban: string, bank: string, lead = 'Plată prin transfer: IBAN '): string {
  if (!iban.trim()) return '';
  return `${lead}${cleanText(iban).trim()}${bank.trim() ? ` · ${cleanText(bank).trim()}` : ''}`;
}

// ---- the individual statement ---------------------------------------------------------------

export const STATEMENT_MARGIN = 16 * MM;

export interface StatementRow {
  category: string;
  quantity: string;
  unit: string;
  unitPrice: string;
  amount: string;
  invoice: string;
  invoiceTotal: string;
}

/** "3,00" for a whole number, else up to three decimals without trailing zeros; "—" when unknown. */
export function quantityText(q: number | null): string {
  if (q == null || !Number.isFinite(q)) return '—';
  if (Number.isInteger(q)) return `${q},00`;
  const rounded = Math.round(q * 1000) / 1000;
  return String(rounded.toFixed(3)).replace(/0+$/, '').replace(/\.$/, '').replace('.', ',');
}

/** The statement's service rows: the detailed lines, else one per column; near-zero amounts dropped. */
export function statementRows(record: Pick<BillRecord, 'lines' | 'cats'>): StatementRow[] {
  if (record.lines.length > 0) {
    return record.lines
      .filter((l) => Math.abs(l.amount) >= ZERO)
      .map((l) => ({
        category: cleanText(l.category),
        quantity: quantityText(l.quantity),
        unit: cleanText(l.unit).trim() || '—',
        unitPrice: l.unitPrice == null ? '—' : slipAmount(l.unitPrice),
        amount: slipAmount(l.amount),
        invoice: cleanText(l.invoice).trim() || '—',
        invoiceTotal: l.invoiceTotal == null ? '—' : slipAmount(l.invoiceTotal),
      }));
  }
  return Object.entries(record.cats)
    .filter(([, v]) => Math.abs(v) >= ZERO)
    .map(([category, v]) => ({ category: cleanText(category), quantity: '', unit: '', unitPrice: '', amount: slipAmount(v), invoice: '—', invoiceTotal: '—' }));
}

/** Row height for the rows left to draw from height `y` (points above the page bottom), 11–20 points. */
export function statementRowHeight(y: number, rows: number): number {
  return Math.min(20, Math.max(11, (y - STATEMENT_MARGIN - 150) / (rows + 6)));
}

/** The five summary rows, always present. */
export function summaryRows(r: Pick<BillRecord, 'expenses' | 'carried' | 'penalties' | 'repairFund' | 'rollingFund'>): AmountLine[] {
  return [
    { label: 'Luna curentă', amount: r.expenses },
    { label: 'Restanța întreținere', amount: r.carried },
    { label: 'Penalizări', amount: r.penalties },
    { label: 'Fond reparații', amount: r.repairFund },
    { label: 'Fond rulment', amount: r.rollingFund },
  ];
}

/** "SITUAȚIE INDIVIDUALĂ MARTIE 2026". */
export function statementTitle(year: number, month: number): string {
  return `SITUAȚIE INDIVIDUALĂ ${periodText(year, month).toUpperCase()}`;
}

/** "5 martie 2026"; empty when unknown. */
export function statementDate(iso: string | null): string {
  return iso ? formatDateLong(iso) : '';
}

/** "Strada X, Bloc A, sc. 2, ap. 12", present parts only. */
export function statementAddress(address: string, r: Pick<BillRecord, 'building' | 'staircase' | 'apartment'>): string {
  return [
    cleanText(address).trim(),
    cleanText(r.building).trim(),
    r.staircase.trim() ? `sc. ${cleanText(r.staircase).trim()}` : '',
    r.apartment.trim() ? `ap. ${cleanText(r.apartment).trim()}` : '',
  ].filter(Boolean).join(', ');
}

export const PAPERLESS_INVITATION =
  'Fluturași doar online: poți primi situația individuală în format electronic, fără hârtie. Activează opțiunea din aplicația DomusVera, la Setările mele → Fluturași. Mulțumim!';

export type Measure = (text: string) => number;

/** The text as drawn in `width`: shortened one character at a time (at least one kept) with "…". */
export function fitText(text: string, width: number, measure: Measure): string {
  if (measure(text) <= width) return text;
  let cut = text.length - 1;
  while (cut > 1 && measure(`${text.slice(0, cut).trimEnd()}…`) > width) cut -= 1;
  return `${text.slice(0, Math.max(1, cut)).trimEnd()}…`;
}

/** Lines of at most `width`, broken between words; a word longer than the width stands alone. */
export function wrapWords(text: string, width: number, measure: Measure): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/).filter(Boolean)) {
    const next = line ? `${line} ${word}` : word;
    if (line && measure(next) > width) {
      lines.push(line);
      line = word;
    } else {
      line = next;
    }
  }
  if (line) lines.push(line);
  return lines;
}

// ---- pay links --------------------------------------------------------------------------------

/** The distinct non-empty apartment ids the links are asked for. */
export function payLinkIds(records: readonly Pick<BillRecord, 'apartment_id'>[]): string[] {
  return [...new Set(records.map((r) => r.apartment_id.trim()).filter(Boolean))];
}

/**
 * The service's answer as apartment id → address. Only http and https addresses are printed: a
 * slip is read by a person who types or scans the link, so anything else is left out.
 */
export function payLinksFrom(answer: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) return out;
  for (const [id, entry] of Object.entries(answer as Record<string, unknown>)) {
    const url = entry && typeof entry === 'object' ? (entry as { url?: unknown }).url : undefined;
    if (typeof url !== 'string' || url.trim() === '') continue;
    try {
      const parsed = new URL(url.trim());
      if (parsed.protocol === 'http:' || parsed.protocol === 'https:') out[id] = parsed.href;
    } catch {
      // An address that does not parse is not printed.
    }
  }
  return out;
}
