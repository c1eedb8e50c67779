// The readings import's other sources without React: the rows the service recognised in a scanned
// document, an old workbook the service read, the history of consumptions read from the service, and
// the templates the panel offers (the month's meters, or only the titles).
import { countWithDe, csvBytes, toCsv } from '../../core/format';
import { FIELDS, type Field, type RawRow, type Sheet } from './sheetReading';
import { NO_BUILDING, type ImportTarget } from './readingsImport.logic';

export const OCR_MAX_BYTES = 10 * 1024 * 1024;

/** A document size as the refusal names it: MB with one decimal comma from 1 MB up, else whole KB. */
export function documentSize(bytes: number): string {
  const mb = bytes / (1024 * 1024);
  if (mb >= 1) return `${mb.toFixed(1).replace('.', ',')} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** The refusal of a document the service would not take, or null. */
export function ocrSizeProblem(bytes: number): string | null {
  if (bytes <= OCR_MAX_BYTES) return null;
  return `Documentul are ${documentSize(bytes)}, iar serverul acceptă cel mult 10 MB. Împarte-l în părți sau folosește fotografii mai mici.`;
}

/** "Serverul recunoaște seriile și indexurile din 3 pagini. Poate dura până la două minute." */
export function ocrWaitText(pages: number | null): string {
  const what = pages && pages > 0 ? countWithDe(pages, 'pagină', 'pagini') : 'document';
  return `Serverul recunoaște seriile și indexurile din ${what}. Poate dura până la două minute.`;
}

/** Elapsed time as minutes and seconds: "0:07", "2:15". */
export function elapsedText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

export const OCR_NOTHING = 'Nu s-a recunoscut nicio citire în document. Verifică dacă pagina e dreaptă, bine luminată și dacă apar seriile și indexurile.';

const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');

/** The service's recognised readings as rows for review: matched first, then unmatched. */
export function ocrRawRows(answer: unknown): RawRow[] {
  const body = (answer ?? {}) as { matched?: unknown; unmatched?: unknown };
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is Record<string, unknown> => x !== null && typeof x === 'object') : []);
  const rows: RawRow[] = [];
  for (const [items, matched] of [[list(body.matched), true], [list(body.unmatched), false]] as const) {
    for (const item of items) {
      const fields = Object.fromEntries(FIELDS.map((f) => [f, ''])) as Record<Field, string>;
      fields.apartment = text(item.nr_apt) || text(item.apartment_number);
      fields.building = text(item.building);
      fields.staircase = text(item.staircase);
      fields.serial = text(item.serie);
      fields.newIndex = text(item.index_nou);
      const hint = matched && item.meter_id != null ? text(item.meter_id) : '';
      rows.push({ id: rows.length, src: rows.length + 1, fields, origin: 'ocr', ...(hint ? { meterHint: hint } : {}) });
    }
  }
  return rows;
}

/** The page count the service gives, or null. */
export function ocrPages(answer: unknown): number | null {
  const pages = (answer as { pages?: unknown } | null)?.pages;
  return typeof pages === 'number' && Number.isInteger(pages) && pages > 0 ? pages : null;
}

export const XLS_HEADER = ['Apartament', 'Tip contor', 'Serie contor', 'Index anterior', 'Index nou', 'Consum'];

/** An old workbook's rows, as the service read them, as a sheet under the usual titles. */
export function xlsSheet(answer: unknown, name: string): Sheet {
  const rows = (answer as { rows?: unknown } | null)?.rows;
  const items = Array.isArray(rows) ? rows.filter((x): x is Record<string, unknown> => x !== null && typeof x === 'object') : [];
  return {
    name,
    rows: [
      XLS_HEADER,
      ...items.map((r) => [r.apartment_number, r.utility_type, r.meter_serial, r.old_index, r.new_index, r.consumption].map(text)),
    ],
  };
}

export const xlsReadFailure = (reason: string) =>
  `Fișierul .xls nu a putut fi citit (${reason}). Deschide-l în Excel, alege Salvează ca… → Registru Excel (.xlsx) și încarcă-l din nou.`;
export const XLS_NO_COLUMNS =
  'Nu am recunoscut coloanele din fișierul .xls. Deschide-l în Excel, alege Salvează ca… → Registru Excel (.xlsx) și încarcă-l din nou.';

// ---------------------------------------------------------------------------------------------------
// History

export interface ConsumptionTotal {
  apartment_id?: unknown;
  utility_type_id?: unknown;
  period_year?: unknown;
  period_month?: unknown;
  total_consumption?: unknown;
}

/**
 * The history per apartment and utility from the service's monthly totals: only months before the
 * import month, newest first, one position a month (a month without a reading is null).
 */
export function historyFromTotals(totals: ConsumptionTotal[], year: number, month: number, months = 8): Map<string, (number | null)[]> {
  const current = year * 12 + month - 1;
  const out = new Map<string, (number | null)[]>();
  for (const t of totals) {
    const y = Number(t.period_year);
    const m = Number(t.period_month);
    const value = typeof t.total_consumption === 'number' ? t.total_consumption : Number(t.total_consumption);
    if (!Number.isInteger(y) || !Number.isInteger(m) || !Number.isFinite(value) || t.total_consumption === null || t.total_consumption === '') continue;
    const back = current - (y * 12 + m - 1);
    if (back < 1 || back > months) continue;
    const key = historyKey(String(t.apartment_id), String(t.utility_type_id));
    const list = out.get(key) ?? Array.from({ length: months }, () => null);
    list[back - 1] = (list[back - 1] ?? 0) + value;
    out.set(key, list);
  }
  return out;
}

export const historyKey = (apartmentId: string, utilityId: string) => `${apartmentId}|${utilityId}`;

export const anyTargetHistory = (targets: ImportTarget[]) => targets.some((t) => t.history.some((v) => v != null));

// ---------------------------------------------------------------------------------------------------
// Templates

export const TEMPLATE_HEADER = ['Apartament', 'Bloc', 'Scară', 'Tip contor', 'Serie contor', 'Index anterior', 'Index nou', 'Data citirii'];
export const TEMPLATE_WIDTHS = [12, 10, 8, 22, 18, 16, 14, 14];
export const TEMPLATE_INSTRUCTIONS = [
  'Completează „Index nou” pentru fiecare contor citit; lasă gol rândul contoarelor necitite.',
  'Zecimalele se scriu cu virgulă sau cu punct (140,794 sau 140.794).',
  'Nu redenumi coloanele; coloanele în plus sunt ignorate.',
  '„Serie contor” identifică exact contorul; fără ea, contorul se găsește după apartament, bloc, scară și tip.',
  '„Index anterior” e informativ: consumul se calculează din ultimul index din sistem.',
  'Dacă nu ai indexul, lasă „Index nou” gol și completează „Consum” (cel puțin 0): indexul devine ultimul index + consumul.',
  'Încarcă fișierul în DomusVera, la Citiri contoare → Importă citiri.',
];

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** One row per meter, by building, staircase, apartment and utility; "Fără bloc" leaves the building empty. */
export function templateRows(targets: ImportTarget[]): (string | number)[][] {
  const place = (t: ImportTarget) => (t.building === NO_BUILDING ? '' : t.building);
  return [...targets]
    .sort((a, b) =>
      collator.compare(place(a), place(b)) || collator.compare(a.staircase ?? '', b.staircase ?? '') ||
      collator.compare(a.apartment, b.apartment) || collator.compare(a.utility, b.utility))
    .map((t) => [t.apartment, place(t), t.staircase ?? '', t.utility, t.serial ?? '', t.oldIndex, '', '']);
}

/** The CSV form of a template: old index with a decimal comma. */
export function templateCsv(rows: (string | number)[][]): Uint8Array {
  return csvBytes(toCsv([TEMPLATE_HEADER, ...rows.map((r) => r.map((v) => (typeof v === 'number' ? String(v).replace('.', ',') : v)))]));
}

export const templateName = (year: number, month: number, ext: 'xlsx' | 'csv', empty: boolean) =>
  empty ? `citiri-contoare-model-gol.${ext}` : `citiri-contoare-${year}-${String(month).padStart(2, '0')}.${ext}`;
