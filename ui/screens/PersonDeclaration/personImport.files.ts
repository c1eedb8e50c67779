// Files brought into the person import, read on this computer: the kind from the first bytes, the size
// limits, CSV decoded and split, the workbook's best sheet, a text PDF laid out as rows (or sent on as a
// scan), and photos put together as one PDF. A refusal is an ImportFileError carrying the sentence to show.
import { readPdfText, readWorkbook } from '../_meters-import/importPanel.data';
import { pageRows } from '../_meters-import/importSave.logic';
import { photosToPdf, UnreadablePhoto } from '../_meters-import/photosToPdf';
import { decodeText, fileKind, splitCsv } from '../_meters-import/sheetReading';
import { bestSheet, detectSeparator } from './personImport.logic';

export type SourceKind = 'xlsx' | 'csv' | 'pdf' | 'ocr' | 'image';

export const SOURCE_LABELS: Record<SourceKind, string> = {
  xlsx: 'Excel', csv: 'CSV', pdf: 'PDF cu text', ocr: 'PDF scanat (OCR)', image: 'Poze (OCR)',
};

/** What a file became: rows to map, or a document for the service to read. */
export type ReadSource =
  | { kind: 'xlsx' | 'csv' | 'pdf'; fileName: string; label: string; rows: string[][]; pdf: Uint8Array | null; pages: number }
  | { kind: 'ocr' | 'image'; fileName: string; label: string; rows: null; pdf: Uint8Array; pages: number };

const MB = 1024 * 1024;
export const MAX_SHEET_BYTES = 5 * MB;
export const MAX_PDF_BYTES = 10 * MB;
export const MAX_PHOTOS = 40;
export const MAX_PHOTO_BYTES = 60 * MB;
const MAX_PDF_ROWS = 5040;

export const UNKNOWN_FORMAT = 'Format necunoscut. Alege .xlsx, .csv, .pdf sau o poză (.jpg, .png, .webp).';
export const UNREADABLE = 'Fișierul nu poate fi citit.';

/** A file refused with the sentence to show; any other failure reads as "Fișierul nu poate fi citit." */
export class ImportFileError extends Error {
  name = 'ImportFileError';
}

const fail = (message: string): never => {
  throw new ImportFileError(message);
};

async function head(file: File): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(0, 12).arrayBuffer());
}

async function bytesOf(file: File): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

const pagesLabel = (n: number) => `${n} ${n === 1 ? 'pagină' : 'pagini'}`;

/** Photos (new ones added to those already chosen) as one PDF for the service to read. */
export async function readPhotos(files: File[]): Promise<ReadSource> {
  if (files.length > MAX_PHOTOS) fail('Cel mult 40 de poze deodată.');
  if (files.reduce((n, f) => n + f.size, 0) > MAX_PHOTO_BYTES) fail('Pozele sunt prea mari în total. Alege mai puține.');
  let pdf: Uint8Array;
  try {
    pdf = await photosToPdf(files);
  } catch (e) {
    return fail(e instanceof UnreadablePhoto ? e.message : UNREADABLE);
  }
  if (pdf.length > MAX_PDF_BYTES) fail('Pozele, lipite într-un PDF, depășesc 10 MB. Trimite mai puține poze deodată.');
  const name = files.length === 1 ? files[0].name : `${files.length} poze`;
  return { kind: 'image', fileName: name, label: `Poze · ${files.length}`, rows: null, pdf, pages: files.length };
}

/** Reads the chosen files; several files must all be photos. */
export async function readSource(files: File[]): Promise<ReadSource> {
  if (files.length === 0) fail('Nu ai ales niciun fișier.');
  const kinds = await Promise.all(files.map(async (f) => fileKind(await head(f), f.name, f.type)));
  if (files.length > 1) {
    if (kinds.some((k) => k !== 'image')) fail('Pentru mai multe fișiere alege doar poze. Un PDF sau un Excel se încarcă singur.');
    return readPhotos(files);
  }
  const [file] = files;
  const kind = kinds[0];
  if (kind === 'unsupported') fail(UNKNOWN_FORMAT);
  if (kind === 'image') return readPhotos(files);
  if (kind === 'xls')
    fail('Formatul .xls vechi nu poate fi citit în aplicație. Deschide fișierul în Excel, salvează-l ca .xlsx sau .csv și încarcă-l din nou.');
  if (kind === 'pdf') {
    if (file.size > MAX_PDF_BYTES) fail('PDF-ul depășește 10 MB. Împarte-l în fișiere mai mici.');
    const bytes = await bytesOf(file);
    let text;
    try {
      text = await readPdfText(bytes);
    } catch {
      return fail('PDF-ul nu poate fi citit. Verifică dacă nu e deteriorat sau protejat cu parolă.');
    }
    const rows = text.pages.flatMap((p) => pageRows(p)).slice(0, MAX_PDF_ROWS);
    const chars = rows.reduce((n, r) => n + r.join('').length, 0);
    if (chars / Math.max(text.pageCount, 1) < 40)
      return { kind: 'ocr', fileName: file.name, label: `PDF scanat · ${pagesLabel(text.pageCount)}`, rows: null, pdf: bytes, pages: text.pageCount };
    return { kind: 'pdf', fileName: file.name, label: `PDF cu text · ${pagesLabel(text.pageCount)}`, rows, pdf: bytes, pages: text.pageCount };
  }
  if (file.size > MAX_SHEET_BYTES) fail('Fișierul depășește 5 MB. Împarte-l în fișiere mai mici.');
  if (file.size === 0) fail('Fișierul este gol.');
  const bytes = await bytesOf(file);
  const xlsx = bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
  if (xlsx) {
    let sheets;
    try {
      sheets = await readWorkbook(bytes);
    } catch {
      return fail('Fișierul Excel nu poate fi citit. Verifică dacă nu e deteriorat sau protejat cu parolă.');
    }
    const withData = sheets.filter((s) => s.rows.some((r) => r.some((c) => c.trim() !== '')));
    if (withData.length === 0) fail('Fișierul Excel nu conține date.');
    const best = withData[bestSheet(withData)];
    return { kind: 'xlsx', fileName: file.name, label: `Excel · foaia „${best.name}”`, rows: best.rows, pdf: null, pages: 0 };
  }
  const text = decodeText(bytes);
  const rows = splitCsv(text, detectSeparator(text));
  if (!rows.some((r) => r.some((c) => c.trim() !== ''))) fail('Fișierul nu conține date.');
  return { kind: 'csv', fileName: file.name, label: 'CSV', rows, pdf: null, pages: 0 };
}

/** A text PDF sent to the service's reading instead of its own text layer. */
export function asScan(source: ReadSource): ReadSource {
  return { kind: 'ocr', fileName: source.fileName, label: `PDF scanat · ${pagesLabel(source.pages)}`, rows: null, pdf: source.pdf!, pages: source.pages };
}
