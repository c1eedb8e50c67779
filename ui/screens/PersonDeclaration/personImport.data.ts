// The person import's calls: declarations one at a time or in bulk, residents added or changed, the
// journal of imports, the service's reading of a scanned list, and the workbook template.
import { api, request } from '../../core/api';
import { TEMPLATE_COLUMNS, templateRows, type ImportApartment, type Sender } from './personImport.logic';

export function sender(year: number, month: number): Sender {
  return {
    bulk: (items) => request('/apartments/person-declaration/bulk', { method: 'POST', body: { year, month, items }, envelope: true }),
    single: (apartmentId, persons) =>
      api.post(`/apartments/${encodeURIComponent(apartmentId)}/person-declaration`, { persons_count: persons, year, month }),
    addResident: (apartmentId, body) => api.post(`/apartments/${encodeURIComponent(apartmentId)}/residents`, body),
    updateResident: (apartmentId, residentId, body) =>
      api.put(`/apartments/${encodeURIComponent(apartmentId)}/residents/${encodeURIComponent(residentId)}`, body),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
}

export interface HistoryEntry {
  id: string;
  source: string;
  file_name: string;
  year: number;
  month: number;
  rows: number;
  applied: number;
  failed: number;
  residents_added: number;
  created_at: string;
}

/** The journal of imports; a failure reads as an empty journal. */
export async function loadHistory(signal?: AbortSignal): Promise<HistoryEntry[]> {
  try {
    const data = await request<unknown>('/apartments/person-declaration/history', { signal });
    return Array.isArray(data) ? (data as HistoryEntry[]) : [];
  } catch {
    return [];
  }
}

/** Writes one finished import; a failure is not the user's concern. */
export async function recordHistory(entry: Omit<HistoryEntry, 'id' | 'created_at'>): Promise<void> {
  try {
    await api.post('/apartments/person-declaration/history', { ...entry, file_name: entry.file_name.slice(0, 150) });
  } catch {
    // The import itself is done; a missing line in the journal does not undo it.
  }
}

export function readDocument(pdf: Uint8Array, name: string): Promise<unknown> {
  const file = new File([pdf.slice().buffer as ArrayBuffer], name.toLowerCase().endsWith('.pdf') ? name : `${name}.pdf`, { type: 'application/pdf' });
  return api.upload('/apartments/person-declaration/ocr', { file });
}

type WritableBook = {
  addWorksheet(name: string, options?: unknown): {
    columns: { header: string; width: number }[];
    addRow(values: unknown[]): unknown;
    getRow(n: number): { font: unknown };
  };
  xlsx: { writeBuffer(): Promise<ArrayBuffer> };
};

/** "sablon-persoane.xlsx": sheet "Persoane", bold titles, first row frozen, one row per apartment. */
export async function templateWorkbook(apartments: ImportApartment[]): Promise<Uint8Array> {
  const mod = (await import('exceljs')) as unknown as { default?: { Workbook: new () => WritableBook }; Workbook?: new () => WritableBook };
  const Workbook = (mod.default ?? mod).Workbook!;
  const book = new Workbook();
  const sheet = book.addWorksheet('Persoane', { views: [{ state: 'frozen', ySplit: 1 }] });
  sheet.columns = TEMPLATE_COLUMNS.map(([header, width]) => ({ header, width }));
  sheet.getRow(1).font = { bold: true };
  for (const row of templateRows(apartments)) sheet.addRow(row);
  return new Uint8Array(await book.xlsx.writeBuffer());
}
