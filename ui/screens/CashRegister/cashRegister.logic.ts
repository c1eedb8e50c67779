// The cash book's pure rules: the month's ranges, the rows with the cash balance after each operation,
// the filters and the cards, and the operation dialog's invoice choices, presets, checks and body.
// Money is added up in whole bani, so a balance carried over thousands of rows never drifts.
import { foldText, formatDate, formatMoney, parseAmount, pluralRo, round2, toNumber } from '../../core/format';

export type EntryType = 'income' | 'expense';
export type TypeFilter = 'all' | 'income' | 'expense';

export interface RawCashEntry {
  id?: unknown;
  entry_date?: unknown;
  type?: unknown;
  amount?: unknown;
  document_type?: unknown;
  document_number?: unknown;
  description?: unknown;
  category?: unknown;
  notes?: unknown;
}

export interface CashRow {
  id: string;
  day: string;
  dayText: string;
  documentText: string;
  description: string;
  category: string;
  categoryText: string;
  notes: string;
  income: number;
  expense: number;
  balance: number;
  search: string;
}

export interface RawInvoice {
  id?: unknown;
  invoice_number?: unknown;
  provider_name?: unknown;
  amount_total?: unknown;
  amount_paid?: unknown;
  status?: unknown;
}

export interface InvoiceChoice {
  id: string;
  number: string;
  provider: string;
  rest: number;
  label: string;
}

export const DOCUMENT_TYPES: readonly { value: string; label: string }[] = [
  { value: 'chitanta', label: 'Chitanță' },
  { value: 'bon_fiscal', label: 'Bon fiscal' },
  { value: 'factura', label: 'Factură' },
  { value: 'dispozitie_plata', label: 'Dispoziție de plată' },
  { value: 'dispozitie_de_plata', label: 'Dispoziție de plată către casierie' },
  { value: 'dispozitie_de_incasare', label: 'Dispoziție de încasare' },
  { value: 'ordin_plata', label: 'Ordin de plată' },
  { value: 'ordin_de_plata', label: 'Ordin de plată (bancar)' },
  { value: 'extras_cont', label: 'Extras de cont' },
  { value: 'alt_document', label: 'Alt document' },
];

/** The categories offered when recording an operation. */
export const CATEGORIES: readonly { value: string; label: string }[] = [
  { value: 'intretinere', label: 'Întreținere' },
  { value: 'restante', label: 'Restanțe' },
  { value: 'penalizari', label: 'Penalizări' },
  { value: 'fond_rulment', label: 'Fond de rulment' },
  { value: 'fond_reparatii', label: 'Fond de reparații' },
  { value: 'utilitati', label: 'Utilități' },
  { value: 'reparatii', label: 'Reparații' },
  { value: 'administrativ', label: 'Administrativ' },
  { value: 'salariu', label: 'Salariu' },
  { value: 'alte_cheltuieli', label: 'Alte cheltuieli' },
];

/** Categories the service writes on its own entries. */
const SERVICE_CATEGORIES: Record<string, string> = {
  incasare_numerar: 'Încasare numerar',
  storno_incasare: 'Storno încasare',
  depunere_banca: 'Depunere în bancă',
  furnizori: 'Furnizori',
};

const text = (v: unknown): string => (v == null ? '' : String(v));
const blanks = (v: string): string => v.replace(/_/g, ' ');

export function documentTypeLabel(value: unknown): string {
  const v = text(value);
  if (v === '') return '—';
  return DOCUMENT_TYPES.find((t) => t.value === v)?.label ?? blanks(v);
}

export function categoryLabel(value: unknown): string {
  const v = text(value);
  if (v === '') return '';
  return CATEGORIES.find((c) => c.value === v)?.label ?? SERVICE_CATEGORIES[v] ?? blanks(v);
}

/** Whole bani of an amount in lei. */
export function toBani(lei: number): number {
  return Math.round(round2(lei) * 100);
}

function pad(n: number): string {
  return String(n).padStart(2, '0');
}

/** The first and last day of a calendar month. */
export function monthRange(year: number, month: number): { from: string; to: string } {
  const last = new Date(year, month, 0).getDate();
  return { from: `${year}-${pad(month)}-01`, to: `${year}-${pad(month)}-${pad(last)}` };
}

/** Everything before the month: its summary's balance is the month's opening balance. */
export function beforeMonthRange(year: number, month: number): { from: string; to: string } {
  const previous = month === 1 ? monthRange(year - 1, 12) : monthRange(year, month - 1);
  return { from: '1900-01-01', to: previous.to };
}

/** Next year down to six years ago. */
export function yearChoices(thisYear: number): number[] {
  const out: number[] = [];
  for (let y = thisYear + 1; y >= thisYear - 6; y -= 1) out.push(y);
  return out;
}

export function closingBalance(opening: number, income: number, expense: number): number {
  return (toBani(opening) + toBani(income) - toBani(expense)) / 100;
}

function signedBani(e: RawCashEntry): number {
  const bani = toBani(toNumber(e.amount));
  return e.type === 'expense' ? -bani : bani;
}

/**
 * The rows of the month's entries as the service lists them (newest first), each with the cash balance
 * after it. A whole month is walked oldest first from the opening balance. A month cut to its newest
 * rows is walked back from the closing balance instead, since the rows before the cut are missing.
 */
export function toRows(newestFirst: readonly RawCashEntry[], opening: number, closing: number, truncated: boolean): CashRow[] {
  const balances = new Array<number>(newestFirst.length);
  if (truncated) {
    let running = toBani(closing);
    for (let i = 0; i < newestFirst.length; i += 1) {
      balances[i] = running;
      running -= signedBani(newestFirst[i]);
    }
  } else {
    let running = toBani(opening);
    for (let i = newestFirst.length - 1; i >= 0; i -= 1) {
      running += signedBani(newestFirst[i]);
      balances[i] = running;
    }
  }
  return newestFirst.map((e, i) => {
    const day = text(e.entry_date).slice(0, 10);
    const amount = toNumber(e.amount);
    const number = text(e.document_number).trim();
    const typeLabel = documentTypeLabel(e.document_type);
    const description = text(e.description);
    const catText = categoryLabel(e.category);
    return {
      id: text(e.id),
      day,
      dayText: formatDate(day),
      documentText: number === '' ? typeLabel : `${typeLabel} ${number}`,
      description,
      category: text(e.category),
      categoryText: catText,
      notes: text(e.notes),
      income: e.type === 'income' ? amount : 0,
      expense: e.type === 'expense' ? amount : 0,
      balance: balances[i] / 100,
      search: foldText([description, number, catText, typeLabel].join(' ')),
    };
  });
}

export interface Filters {
  type: TypeFilter;
  search: string;
}

export function filterRows(rows: readonly CashRow[], f: Filters): CashRow[] {
  const q = foldText(f.search.trim());
  return rows.filter((r) => {
    if (f.type === 'income' && r.income <= 0) return false;
    if (f.type === 'expense' && r.expense <= 0) return false;
    return q === '' || r.search.includes(q);
  });
}

export function activeFilterCount(f: Filters): number {
  return (f.type !== 'all' ? 1 : 0) + (f.search.trim() !== '' ? 1 : 0);
}

export function operationsNoun(total: number): string {
  return pluralRo(total, 'operațiune', 'operațiuni', 'de operațiuni');
}

/** Σ income and Σ expense of the rows shown, in lei. */
export function footerTotals(rows: readonly CashRow[]): { income: number; expense: number } {
  let income = 0;
  let expense = 0;
  for (const r of rows) {
    income += toBani(r.income);
    expense += toBani(r.expense);
  }
  return { income: income / 100, expense: expense / 100 };
}

/** Invoices with something left to pay, cancelled ones left out. */
export function invoiceChoices(invoices: readonly RawInvoice[]): InvoiceChoice[] {
  const out: InvoiceChoice[] = [];
  for (const inv of invoices) {
    if (inv.id == null || inv.status === 'cancelled') continue;
    const restBani = toBani(toNumber(inv.amount_total)) - toBani(toNumber(inv.amount_paid));
    if (restBani <= 0) continue;
    const provider = text(inv.provider_name).trim();
    const number = text(inv.invoice_number);
    const rest = restBani / 100;
    out.push({ id: text(inv.id), number, provider, rest, label: `${provider || 'Furnizor'} · ${number} · rest ${formatMoney(rest)} lei` });
  }
  return out;
}

export interface OperationForm {
  type: EntryType;
  date: string;
  amount: string;
  documentType: string;
  documentNumber: string;
  description: string;
  invoiceId: string;
  category: string;
  notes: string;
}

export function emptyOperation(today: string): OperationForm {
  return { type: 'income', date: today, amount: '', documentType: 'chitanta', documentNumber: '', description: '', invoiceId: '', category: '', notes: '' };
}

/** Choosing an invoice fills what the user has not typed yet: the amount with its remainder, the explanation. */
export function withInvoice(form: OperationForm, invoice: InvoiceChoice | null): OperationForm {
  if (!invoice) return { ...form, invoiceId: '' };
  const next = { ...form, invoiceId: invoice.id };
  if (form.amount.trim() === '') next.amount = formatMoney(invoice.rest);
  if (form.description.trim() === '') next.description = `Plată factura ${invoice.number}${invoice.provider ? ` — ${invoice.provider}` : ''}`;
  return next;
}

export interface OperationErrors {
  description?: string;
  amount?: string;
}

/**
 * The dialog's messages: the explanation and the amount after the first attempt to save; a payment
 * above its invoice's remainder at any time.
 */
export function operationErrors(form: OperationForm, invoice: InvoiceChoice | null, attempted: boolean): OperationErrors {
  const errors: OperationErrors = {};
  const typed = form.amount.trim();
  const amount = typed === '' ? null : parseAmount(typed);
  if (attempted && form.description.trim() === '') errors.description = 'Scrie o explicație pentru operațiune.';
  if (attempted && typed !== '' && amount === null) errors.amount = 'Suma nu este un număr valid (ex. 1.234,50).';
  else if (attempted && (amount === null || toBani(amount) < 1)) errors.amount = 'Suma trebuie să fie cel puțin 0,01 lei.';
  if (!errors.amount && form.type === 'expense' && invoice && amount !== null && toBani(amount) > toBani(invoice.rest)) {
    errors.amount = `Suma depășește restul de plată al facturii (${formatMoney(invoice.rest)} lei).`;
  }
  return errors;
}

export function hasErrors(errors: OperationErrors): boolean {
  return errors.description !== undefined || errors.amount !== undefined;
}

export function operationBody(form: OperationForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    entry_date: form.date,
    type: form.type,
    document_type: form.documentType,
    description: form.description.trim(),
    amount: parseAmount(form.amount.trim()),
  };
  if (form.documentNumber.trim() !== '') body.document_number = form.documentNumber.trim();
  if (form.category !== '') body.category = form.category;
  if (form.notes.trim() !== '') body.notes = form.notes.trim();
  if (form.type === 'expense' && form.invoiceId !== '') body.provider_invoice_id = form.invoiceId;
  return body;
}

/** The toast after a save: its title and "{sumă} lei · {dată}". */
export function savedToast(form: OperationForm): { title: string; text: string } {
  return {
    title: form.type === 'income' ? 'Încasarea a fost înregistrată' : 'Plata a fost înregistrată',
    text: `${formatMoney(parseAmount(form.amount.trim()) ?? 0)} lei · ${formatDate(form.date)}`,
  };
}
