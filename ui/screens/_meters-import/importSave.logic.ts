// The readings import's text layer and saving rules without React or network: a PDF's text pieces laid
// out as rows and cells, the service's answer to a batch read back row by row, the error text a failed
// call shows, and the report of the rows that were not saved.
import { toCsv } from '../../core/format/csv';
import { findHeaderRow, readValue, type Sheet } from './sheetReading';

export interface TextPiece {
  str: string;
  x: number;
  y: number;  // top-down: a larger y is lower on the page
  width: number;
}

/**
 * One page's text as rows of cells: pieces ordered top to bottom then left to right; pieces whose
 * heights differ by at most 3 units share a line; a piece starting less than 6 units after the previous
 * one's end joins its cell (with a blank when the gap is above 1 unit), otherwise it opens a new cell.
 */
export function pageRows(pieces: TextPiece[]): string[][] {
  const sorted = pieces.filter((p) => p.str.trim() !== '').sort((a, b) => a.y - b.y || a.x - b.x);
  const lines: TextPiece[][] = [];
  for (const p of sorted) {
    const line = lines[lines.length - 1];
    if (line && Math.abs(line[0].y - p.y) <= 3) line.push(p);
    else lines.push([p]);
  }
  return lines.map((line) => {
    line.sort((a, b) => a.x - b.x);
    const cells: string[] = [];
    let end = -Infinity;
    for (const p of line) {
      const gap = p.x - end;
      if (cells.length > 0 && gap < 6) cells[cells.length - 1] += (gap > 1 ? ' ' : '') + p.str;
      else cells.push(p.str);
      end = p.x + p.width;
    }
    return cells.map((c) => c.trim());
  });
}

/** The PDF's text as the sheet "Text din PDF", when it reads like a table of readings; otherwise null (OCR). */
export function pdfTextSheet(pages: TextPiece[][]): Sheet | null {
  const rows = pages.flatMap((p) => pageRows(p));
  const chars = rows.reduce((n, r) => n + r.join('').length, 0);
  if (chars <= 40) return null;
  const header = findHeaderRow(rows);
  const column = header.mapping.newIndex;
  if (header.row < 0 || column === undefined) return null;
  const hasValue = rows.slice(header.row + 1).some((r) => /\d/.test(r[column] ?? ''));
  return hasValue ? { name: 'Text din PDF', rows } : null;
}

// ---------------------------------------------------------------------------------------------------
// Saving

export interface SaveItem {
  rowId: number;
  meterId: string;
  newIndex: number;
  oldIndex: number;
  consumption: number;
  inputConsumption: number | null;
  mode: 'new' | 'replace';
}

export type ItemResult =
  | { kind: 'saved'; message: string }
  | { kind: 'skipped'; message: string }
  | { kind: 'failed'; message: string }
  | { kind: 'cancelled'; message: string };

export const BATCH_SIZE = 200;

/** New readings in batches of 200 and replacements one by one, in the order workers take them. */
export function saveWork(items: SaveItem[]): { batches: SaveItem[][]; replacements: SaveItem[] } {
  const fresh = items.filter((i) => i.mode === 'new');
  const batches: SaveItem[][] = [];
  for (let i = 0; i < fresh.length; i += BATCH_SIZE) batches.push(fresh.slice(i, i + BATCH_SIZE));
  return { batches, replacements: items.filter((i) => i.mode === 'replace') };
}

/** A batch row as the service takes it: the consumption when it was given, else the index. */
export function batchRow(item: SaveItem): Record<string, unknown> {
  if (item.inputConsumption !== null)
    return { meter_id: item.meterId, input_consumption: item.inputConsumption, old_index: item.oldIndex };
  return { meter_id: item.meterId, new_index: item.newIndex, old_index: item.oldIndex, consumption: item.consumption };
}

/** A replacement as the service takes it for `POST /meters/{id}/readings`. */
export function replacementBody(item: SaveItem, year: number, month: number): Record<string, unknown> {
  return item.inputConsumption !== null
    ? { year, month, consumption: item.inputConsumption }
    : { year, month, index_value: item.newIndex };
}

interface ConfirmAnswer {
  imported?: unknown;
  skipped?: unknown;
  skipped_rows?: unknown;
  errors?: unknown;
}

const SERVER_DID_NOT_SAVE = 'Serverul n-a salvat citirea.';
const ALREADY_THERE = 'Contorul avea deja o citire în lună; a rămas neschimbată.';

/** Each row of a batch by its 1-based position in the service's answer. */
export function batchResults(size: number, answer: ConfirmAnswer): ItemResult[] {
  const errors = new Map<number, string>();
  if (Array.isArray(answer.errors))
    for (const e of answer.errors as { row?: unknown; message?: unknown }[]) {
      const row = Number(e?.row);
      if (Number.isInteger(row)) errors.set(row, typeof e.message === 'string' && e.message.trim() ? e.message : SERVER_DID_NOT_SAVE);
    }
  const skippedRows = new Set(Array.isArray(answer.skipped_rows) ? (answer.skipped_rows as unknown[]).map(Number) : []);
  const skipped = Number(answer.skipped) || 0;
  const imported = Number(answer.imported) || 0;
  const reported = imported > 0 || skipped > 0 || errors.size > 0;
  const out: ItemResult[] = [];
  for (let pos = 1; pos <= size; pos++) {
    const error = errors.get(pos);
    if (error !== undefined) out.push({ kind: 'failed', message: error });
    else if (skippedRows.has(pos) || (size === 1 && skipped > 0 && !Array.isArray(answer.skipped_rows)))
      out.push({ kind: 'skipped', message: ALREADY_THERE });
    else if (reported) out.push({ kind: 'saved', message: 'Salvat.' });
    else out.push({ kind: 'failed', message: SERVER_DID_NOT_SAVE });
  }
  return out;
}

const CLOSED_PERIOD = /(perioad|luna)[\s\S]{0,40}?(închis|inchis|blocat|încheiat|inchisa|închisă)/i;

/** Marks a message about a closed period so the done step can explain it. */
export function withClosedPeriod(message: string): string {
  return CLOSED_PERIOD.test(message) ? `Perioada e închisă: ${message}` : message;
}

export function isClosedPeriodMessage(message: string): boolean {
  return message.startsWith('Perioada e închisă: ');
}

// ---------------------------------------------------------------------------------------------------
// The report of what was not saved

export interface ReportLine {
  src: number;
  apartment: string;
  meter: string;
  newIndex: number | null;
  result: 'Eșuat' | 'Sărit' | 'Anulat' | 'Nesalvat';
  message: string;
}

const commaNumber = (v: number | null) => (v === null ? '' : String(v).replace('.', ','));

/** The error report, ";" separated with CR LF line ends, rows by their place in the file. */
export function errorReport(lines: ReportLine[]): string {
  const sorted = [...lines].sort((a, b) => a.src - b.src);
  return toCsv([
    ['Rând în fișier', 'Apartament', 'Contor', 'Index nou', 'Rezultat', 'Mesaj'],
    ...sorted.map((l) => [l.src, l.apartment, l.meter, commaNumber(l.newIndex), l.result, l.message]),
  ]);
}

export function errorReportName(year: number, month: number): string {
  return `raport-erori-citiri-${year}-${String(month).padStart(2, '0')}.csv`;
}

/** A typed value as it reads (for showing a file's value in the review): 3 decimals, decimal comma. */
export function valueShown(text: string): string {
  const r = readValue(text);
  return r.kind === 'value' ? commaNumber(r.value) : text;
}
