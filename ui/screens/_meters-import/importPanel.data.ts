// The readings import's calls and file readers: the month's batches and replacements with the retry
// rule, a scanned document and an old workbook sent to the service, the consumption history, a PDF's
// text layer through the viewer's renderer, a workbook's sheets through the XLSX reader and the
// template workbook, the heavy readers loaded only when a file needs them.
import { api, ApiError, request } from '../../core/api';
import { loadPdfRenderer } from '../../core/toolkit';
import { type TextPiece } from './importSave.logic';
import { TEMPLATE_HEADER, TEMPLATE_INSTRUCTIONS, TEMPLATE_WIDTHS, type ConsumptionTotal } from './readingsSources.logic';
import { cellText, type Sheet } from './sheetReading';

const RETRY_DELAYS = [400, 800];

function retryable(error: unknown): boolean {
  return error instanceof ApiError && (error.status === 0 || error.status === 429 || error.status >= 500);
}

function wait(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(resolve, ms);
    signal?.addEventListener('abort', () => {
      clearTimeout(timer);
      reject(new DOMException('Anulat', 'AbortError'));
    }, { once: true });
  });
}

/** Three attempts; only a missing answer, 429 and 5xx are tried again, after 400 ms and 800 ms. */
async function withRetry<T>(call: () => Promise<T>, signal?: AbortSignal): Promise<T> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await call();
    } catch (error) {
      if (attempt >= RETRY_DELAYS.length || !retryable(error) || signal?.aborted) throw error;
      await wait(RETRY_DELAYS[attempt], signal);
    }
  }
}

export interface ConfirmAnswer {
  imported?: unknown;
  skipped?: unknown;
  skipped_rows?: unknown;
  errors?: unknown;
}

/** A refusal whose body carries row results is an answer, not a failure of the whole batch. */
function answerInError(error: unknown): ConfirmAnswer | null {
  if (!(error instanceof ApiError) || error.body === null || typeof error.body !== 'object') return null;
  const data = (error.body as { data?: unknown }).data;
  if (data && typeof data === 'object' && ('errors' in data || 'skipped' in data)) return data as ConfirmAnswer;
  return null;
}

export async function confirmBatch(year: number, month: number, rows: Record<string, unknown>[], signal?: AbortSignal): Promise<ConfirmAnswer> {
  try {
    return await withRetry(
      () => request<ConfirmAnswer>('/meters/readings/import-confirm', { method: 'POST', body: { year, month, rows }, signal }),
      signal,
    );
  } catch (error) {
    const answer = answerInError(error);
    if (answer) return answer;
    throw error;
  }
}

export function replaceReading(meterId: string, body: Record<string, unknown>, signal?: AbortSignal): Promise<unknown> {
  return withRetry(
    () => request(`/meters/${encodeURIComponent(meterId)}/readings`, { method: 'POST', body, signal }),
    signal,
  );
}

/** The text pieces of every page, top-down coordinates. */
export async function readPdfText(bytes: Uint8Array): Promise<{ pages: TextPiece[][]; pageCount: number }> {
  const pdfjs = await loadPdfRenderer();
  const doc = await pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false }).promise;
  try {
    const pages: TextPiece[][] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const height = page.getViewport({ scale: 1 }).height;
      const content = await page.getTextContent();
      const pieces: TextPiece[] = [];
      for (const item of content.items) {
        if (!('str' in item)) continue;
        const [, , , , x, y] = item.transform as number[];
        pieces.push({ str: item.str, x, y: height - y, width: item.width });
      }
      pages.push(pieces);
    }
    return { pages, pageCount: doc.numPages };
  } finally {
    void doc.destroy();
  }
}

type Workbook = {
  xlsx: { load(data: ArrayBuffer): Promise<unknown> };
  worksheets: { name: string; rowCount: number; getRow(n: number): { values: unknown } }[];
};

let xlsxLoad: Promise<{ Workbook: new () => Workbook }> | null = null;

function loadXlsx(): Promise<{ Workbook: new () => Workbook }> {
  if (!xlsxLoad) {
    xlsxLoad = import('exceljs')
      .then((m) => ((m as { default?: unknown }).default ?? m) as { Workbook: new () => Workbook })
      .catch((error: unknown) => {
        xlsxLoad = null;
        throw error;
      });
  }
  return xlsxLoad;
}

/** A cell's value as the reader gives it: rich text, formulas and links reduced to what they show. */
function cellValue(v: unknown): unknown {
  if (v === null || typeof v !== 'object' || v instanceof Date) return v;
  const o = v as Record<string, unknown>;
  if (Array.isArray(o.richText)) return (o.richText as { text?: string }[]).map((r) => r.text ?? '').join('');
  if ('result' in o) return cellValue(o.result);
  if ('text' in o) return o.text;
  if ('error' in o) return '';
  return '';
}

export async function readWorkbook(bytes: Uint8Array): Promise<Sheet[]> {
  const { Workbook } = await loadXlsx();
  const book = new Workbook();
  await book.xlsx.load(bytes.slice().buffer);
  return book.worksheets.map((ws) => {
    const rows: string[][] = [];
    for (let r = 1; r <= ws.rowCount; r++) {
      const values = ws.getRow(r).values;
      const cells = Array.isArray(values) ? values.slice(1) : [];
      rows.push(Array.from(cells, (v) => cellText(cellValue(v))));
    }
    return { name: ws.name, rows };
  });
}

/** A scanned sheet (or photos made into one PDF) for the service to recognise. */
export function recogniseDocument(pdf: Uint8Array, name: string): Promise<unknown> {
  const fileName = name.toLowerCase().endsWith('.pdf') ? name : name ? `${name}.pdf` : 'citiri.pdf';
  const file = new File([pdf.slice().buffer as ArrayBuffer], fileName, { type: 'application/pdf' });
  return api.upload('/meters/readings/ocr-pdf', { file });
}

/** An old binary workbook, which only the service reads. */
export function previewOldWorkbook(file: File, year: number, month: number): Promise<unknown> {
  return api.upload('/meters/readings/import-preview', { file }, { year, month });
}

/** Eight months of consumption totals up to the import month, every page of them. */
export async function loadConsumptionTotals(year: number, month: number, signal?: AbortSignal): Promise<ConsumptionTotal[]> {
  const out: ConsumptionTotal[] = [];
  for (let page = 1; page <= 1000; page++) {
    const answer = await api.paged<ConsumptionTotal>('/consumptions', { months: 8, per_page: 5000, page, year, month }, signal);
    out.push(...answer.data);
    const last = Number((answer.meta as { last_page?: unknown } | undefined)?.last_page ?? 1);
    if (!Number.isFinite(last) || page >= last || answer.data.length === 0) break;
  }
  return out;
}

type TemplateBook = {
  addWorksheet(name: string, options?: unknown): {
    columns: { header: string; width: number }[];
    addRow(values: unknown[]): unknown;
    getRow(n: number): { font: unknown };
    getColumn(n: number): { numFmt: string; width: number };
  };
  xlsx: { writeBuffer(): Promise<ArrayBuffer> };
};

/** The template workbook: "Citiri" with the rows given (titles bold and kept in view) and "Instrucțiuni". */
export async function readingsTemplateWorkbook(rows: (string | number)[][]): Promise<Uint8Array> {
  const mod = (await import('exceljs')) as unknown as { default?: { Workbook: new () => TemplateBook }; Workbook?: new () => TemplateBook };
  const Workbook = (mod.default ?? mod).Workbook!;
  const book = new Workbook();
  const sheet = book.addWorksheet('Citiri', { views: [{ state: 'frozen', ySplit: 1 }] });
  sheet.columns = TEMPLATE_HEADER.map((header, i) => ({ header, width: TEMPLATE_WIDTHS[i] }));
  sheet.getRow(1).font = { bold: true };
  sheet.getColumn(6).numFmt = '0.000';
  for (const row of rows) sheet.addRow(row);
  const help = book.addWorksheet('Instrucțiuni');
  help.columns = [{ header: 'Cum completezi modelul', width: 110 }];
  help.getRow(1).font = { bold: true };
  TEMPLATE_INSTRUCTIONS.forEach((line, i) => help.addRow([`${i + 1}. ${line}`]));
  return new Uint8Array(await book.xlsx.writeBuffer());
}
