// CSV written by the interface: UTF-8 with a byte-order mark, ";" between
// fields, quotes only where needed, and formula-looking cells neutralised so
// that a spreadsheet never runs text that came from outside as a formula.
import { saveBytes, type SaveResult } from '../host/files';

export const CSV_SEPARATOR = ';';
const FORMULA_START = /^[=+\-@]/;
const PLAIN_NUMBER = /^[-+]?[\d.,\s\u00A0]*\d[\d.,\s\u00A0]*$/;

/** One field: text form, a leading "'" before formula starters, quoted when it holds ; " CR or LF. */
export function csvCell(value: unknown): string {
  let text = value == null ? '' : typeof value === 'string' ? value : String(value);
  if (typeof value === 'string' && FORMULA_START.test(text) && !PLAIN_NUMBER.test(text)) {
    text = `'${text}`;
  }
  return /[;"\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** One line of fields. */
export function csvRow(values: readonly unknown[]): string {
  return values.map(csvCell).join(CSV_SEPARATOR);
}

/** Whole document: rows joined by CRLF. */
export function toCsv(rows: readonly (readonly unknown[])[]): string {
  return rows.map(csvRow).join('\r\n');
}

/** The bytes of a CSV file: byte-order mark, then the text in UTF-8. */
export function csvBytes(text: string): Uint8Array {
  return new TextEncoder().encode('\uFEFF' + text);
}

/** Saves CSV text as a file (host save dialog, share sheet or browser download). */
export function downloadCsv(fileName: string, text: string): Promise<SaveResult> {
  return saveBytes(csvBytes(text), fileName, 'text/csv;charset=utf-8');
}
