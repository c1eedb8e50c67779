// Filling the invoice form from a scanned (read) invoice: the file checks, and the rules that turn the
// fields the service read into the form's draft — number, total, dates, consumption month, provider
// and column — with the notes the form shows.
import { foldText } from '../../core/format';
import { readScannedTotal, type InvoiceDraft } from './providerInvoices.logic';

export const MAX_DOCUMENT_BYTES = 20 * 1024 * 1024;
const EXTENSIONS = /\.(pdf|jpe?g|png|webp)$/i;

/** "{x} MB" with one decimal from 1 MB upward, else "{n} KB" (at least 1). */
export function fileSizeText(bytes: number): string {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1).replace('.', ',')} MB`;
  return `${Math.max(1, Math.floor(bytes / 1024))} KB`;
}

/** The message that refuses a chosen file, or null when it may be sent. */
export function fileProblem(file: { name: string; size: number }): string | null {
  if (!EXTENSIONS.test(file.name)) return 'Alege un fișier PDF, JPG, PNG sau WebP.';
  if (file.size === 0) return 'Fișierul e gol.';
  if (file.size > MAX_DOCUMENT_BYTES) return `Fișierul are ${fileSizeText(file.size)}; limita e 20 MB.`;
  return null;
}

export interface ScannedInvoice {
  invoice_number?: string | null;
  amount_total?: number | string | null;
  issue_date?: string | null;
  due_date?: string | null;
  period?: string | null;
  matched_provider_id?: string | number | null;
  provider_name?: string | null;
  provider_cif?: string | null;
  provider_iban?: string | null;
  provider_bank?: string | null;
  provider_known_iban?: string | null;
  iban_mismatch?: boolean | null;
  matched_category_id?: string | number | null;
  suggested_staircase_ids?: (string | number)[] | null;
  suggested_excluded_apartment_ids?: (string | number)[] | null;
}

/** `ocr_data` is an object with `invoices` or a single invoice. */
export function scannedInvoices(data: unknown): ScannedInvoice[] {
  if (!data || typeof data !== 'object') return [];
  const list = (data as { invoices?: unknown }).invoices;
  if (Array.isArray(list)) return list.filter((x) => x && typeof x === 'object') as ScannedInvoice[];
  const single = data as ScannedInvoice;
  return single.invoice_number || single.amount_total ? [single] : [];
}

/** YYYY-MM-DD at the start, or day, month and four-digit year separated by ".", "/" or "-"; else ''. */
export function readScannedDate(text: string | null | undefined): string {
  const s = (text ?? '').trim();
  let m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s);
  if (m) return valid(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/.exec(s);
  if (m) return valid(Number(m[3]), Number(m[2]), Number(m[1]));
  return '';
}

function valid(y: number, mo: number, d: number): string {
  const date = new Date(Date.UTC(y, mo - 1, d));
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return '';
  return `${y}-${String(mo).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

/** The consumption month: `period` as month then year ("03/2026"), else the issue date's month. */
export function readScannedPeriod(period: string | null | undefined, issueDate: string): { year: string; month: string } | null {
  const m = /^\s*(\d{1,2})\s*[/.-]\s*(\d{4})\s*$/.exec(period ?? '');
  if (m && Number(m[1]) >= 1 && Number(m[1]) <= 12 && Number(m[2]) >= 2020 && Number(m[2]) <= 2099)
    return { year: m[2], month: String(Number(m[1])) };
  if (issueDate) return { year: issueDate.slice(0, 4), month: String(Number(issueDate.slice(5, 7))) };
  return null;
}

const CAPITAL_WORDS = new Set(['sa', 'srl', 's.a.', 's.r.l.', 'sc', 's.c.']);

/** "APA NOVA bucuresti s.a." → "Apa Nova Bucuresti S.A.". */
export function providerTitle(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .map((w) => (CAPITAL_WORDS.has(w.toLowerCase()) ? w.toUpperCase() : w.charAt(0).toUpperCase() + w.slice(1).toLowerCase()))
    .join(' ');
}

/** The matched provider when known, else the first whose folded name equals, contains or is contained in it. */
export function matchProvider(providers: readonly { id: string; name: string }[], scanned: ScannedInvoice): string | null {
  const matched = scanned.matched_provider_id == null ? '' : String(scanned.matched_provider_id);
  if (matched && providers.some((p) => p.id === matched)) return matched;
  const name = foldText(scanned.provider_name ?? '').trim();
  if (!name) return null;
  const found = providers.find((p) => {
    const n = foldText(p.name).trim();
    return n === name || n.includes(name) || name.includes(n);
  });
  return found?.id ?? null;
}

export interface Filled {
  draft: InvoiceDraft;
  /** Fields filled by the reading, marked "Completat de AI — verifică." until changed. */
  fields: string[];
  notes: string[];
}

/** Applies one read invoice to the draft (provider and area are handled by the form). */
export function fillFromScan(draft: InvoiceDraft, s: ScannedInvoice, columns: readonly { id: string }[]): Filled {
  const next = { ...draft, unreadable: { ...draft.unreadable } };
  const fields: string[] = [];
  const notes: string[] = [];
  const number = (s.invoice_number ?? '').trim().slice(0, 50);
  if (number) {
    next.number = number;
    fields.push('invoice_number');
  }
  const total = readScannedTotal(s.amount_total);
  if (total !== null) {
    next.total = total;
    next.net = null;
    next.unreadable.total = false;
    fields.push('amount_total');
  }
  const issue = readScannedDate(s.issue_date);
  if (issue) {
    next.issueDate = issue;
    fields.push('issue_date');
  }
  const due = readScannedDate(s.due_date);
  if (due && (!next.issueDate || due >= next.issueDate)) {
    next.dueDate = due;
    fields.push('due_date');
  }
  const period = readScannedPeriod(s.period, issue);
  if (period) {
    next.year = period.year;
    next.month = period.month;
    fields.push('month', 'year');
  }
  const column = s.matched_category_id == null ? '' : String(s.matched_category_id);
  if (column && columns.some((c) => c.id === column)) {
    next.categoryId = column;
    fields.push('expense_category_id');
  }
  if (s.iban_mismatch)
    notes.push(`IBAN-ul de pe factură (${s.provider_iban || '—'}) diferă de cel știut pentru furnizor (${s.provider_known_iban || '—'}). Verifică înainte de a plăti.`);
  return { draft: next, fields, notes };
}
