// The reconciliation screen's rules without React: labels and tones of formats, statuses, line states
// and confidences; the service's answers read into typed rows; the toast after processing; the balance
// card; the line filters sent to the service; the checks of a hand-typed allocation (in whole bani);
// and the loop that confirms the safe matches a batch at a time.
import { countWithDe, foldText, formatMoney, parseAmount, pluralRo } from '../../core/format';
import type { Tone } from '../../core/toolkit';

const FORMATS: Record<string, string> = {
  mt940: 'MT940',
  camt053: 'CAMT.053 (XML)',
  ocr: 'PDF / imagine (OCR)',
  'csv:bt': 'CSV Banca Transilvania',
  'csv:bcr': 'CSV BCR',
  'csv:ing': 'CSV ING',
  'csv:raiffeisen': 'CSV Raiffeisen',
  'csv:cec': 'CSV CEC Bank',
  'csv:revolut': 'CSV Revolut Business',
  'csv:generic': 'CSV',
};

export function formatLabel(code: string | null | undefined): string {
  const c = String(code ?? '').trim();
  if (!c) return '';
  return FORMATS[c] ?? c.toUpperCase();
}

const STATUSES: Record<string, { label: string; tone: Tone }> = {
  pending: { label: 'În așteptare', tone: 'warn' },
  processing: { label: 'Se procesează', tone: 'info' },
  reviewed: { label: 'De revizuit', tone: 'brand' },
  completed: { label: 'Finalizat', tone: 'ok' },
};

export function statusOf(status: string | null | undefined): { label: string; tone: Tone } {
  const s = String(status ?? '');
  return STATUSES[s] ?? { label: s || '—', tone: 'neutral' };
}

export type LineState = 'matched' | 'review' | 'unmatched' | 'ignored' | 'posted';

export const LINE_STATES: Record<LineState, { label: string; tone: Tone; explanation: string }> = {
  matched: { label: 'Potrivit automat', tone: 'ok', explanation: 'Exact, unic, încredere mare: gata de înregistrat.' },
  review: { label: 'De verificat', tone: 'warn', explanation: 'Are candidat, dar nu e sigur (sumă parțială, ambiguu sau încredere medie).' },
  unmatched: { label: 'Nepotrivit', tone: 'neutral', explanation: 'Nu am găsit o potrivire sigură.' },
  ignored: { label: 'Ignorat', tone: 'neutral', explanation: 'Nu se înregistrează (de ex. comision bancar).' },
  posted: { label: 'Înregistrat', tone: 'brand', explanation: 'Plata sau factura a fost înregistrată.' },
};

export function lineState(state: unknown): LineState {
  return typeof state === 'string' && state in LINE_STATES ? (state as LineState) : 'unmatched';
}

export function confidenceOf(c: unknown): { label: string; tone: Tone } {
  if (c === 'high') return { label: 'Încredere mare', tone: 'ok' };
  if (c === 'medium') return { label: 'Încredere medie', tone: 'warn' };
  if (c === 'low') return { label: 'Încredere mică', tone: 'info' };
  return { label: 'Fără potrivire', tone: 'neutral' };
}

export interface Statement {
  id: string;
  fileName: string;
  status: string;
  format: string;
  lines: number;
  unmatched: number;
  periodStart: string | null;
  periodEnd: string | null;
  uploader: string;
  createdAt: string;
}

export interface Reason { code: string; text: string; points: number }
export interface Allocation { targetType: 'provider_invoice' | 'apartment'; targetId: string; amount: number; label: string }
export interface Candidate {
  type: string;
  label: string;
  score: number;
  confidence: string | null;
  exact: boolean;
  partial: boolean;
  allocations: Allocation[];
  reasons: Reason[];
}
export interface Line {
  id: string;
  lineNo: number;
  valueDate: string;
  bookingDate: string;
  amount: number;
  out: boolean;
  currency: string;
  details: string;
  counterparty: string;
  iban: string;
  cif: string;
  reference: string;
  state: LineState;
  confidence: string | null;
  score: number;
  reasons: Reason[];
  candidates: Candidate[];
  appliedAuto: boolean;
  note: string;
  posted: { targetType: string; amount: number; confirmationId: string | null }[];
}

type Raw = Record<string, unknown>;
const obj = (v: unknown): Raw => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {});
const str = (v: unknown): string => (v == null ? '' : String(v));
const num = (v: unknown): number => {
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : 0;
};
const arr = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

export function toStatement(raw: unknown): Statement {
  const r = obj(raw);
  return {
    id: str(r.id),
    fileName: str(r.file_name).trim() || 'Extras fără nume',
    status: str(r.status),
    format: str(r.format),
    lines: num(r.parsed_lines) || num(r.total_transactions),
    unmatched: num(r.unmatched_count),
    periodStart: str(r.period_start) || null,
    periodEnd: str(r.period_end) || null,
    uploader: str(obj(r.uploader).name),
    createdAt: str(r.created_at),
  };
}

function toReasons(v: unknown): Reason[] {
  return arr(v).map(obj).filter((r) => str(r.text) !== '').map((r) => ({ code: str(r.code), text: str(r.text), points: num(r.points) }));
}

export function toLine(raw: unknown): Line {
  const r = obj(raw);
  return {
    id: str(r.id),
    lineNo: num(r.line_no),
    valueDate: str(r.value_date),
    bookingDate: str(r.booking_date),
    amount: Math.abs(num(r.amount)),
    out: r.direction === 'out',
    currency: str(r.currency) || 'RON',
    details: str(r.details),
    counterparty: str(r.counterparty_name),
    iban: str(r.counterparty_iban),
    cif: str(r.counterparty_cif),
    reference: str(r.bank_reference),
    state: lineState(r.state),
    confidence: r.confidence ? str(r.confidence) : null,
    score: num(r.score),
    reasons: toReasons(r.reasons),
    candidates: arr(r.candidates).map(obj).map((c) => ({
      type: str(c.type),
      label: str(c.label),
      score: Math.round(Math.min(100, Math.max(0, num(c.score)))),
      confidence: c.confidence ? str(c.confidence) : null,
      exact: c.amount_exact === true,
      partial: c.partial === true,
      allocations: arr(c.allocations).map(obj).map((a) => ({
        targetType: a.target_type === 'provider_invoice' ? 'provider_invoice' : 'apartment',
        targetId: str(a.target_id),
        amount: num(a.amount),
        label: str(a.label),
      })),
      reasons: toReasons(c.reasons),
    })),
    appliedAuto: r.applied_mode === 'auto',
    note: str(r.note),
    posted: arr(r.allocations).map(obj).map((a) => ({
      targetType: str(a.target_type),
      amount: num(a.amount),
      confirmationId: a.confirmation_id == null ? null : str(a.confirmation_id),
    })),
  };
}

/** The statements a search keeps: file name, uploader and format (its code and label), folded. */
export function searchStatements(list: Statement[], q: string): Statement[] {
  const needle = foldText(q.trim());
  if (!needle) return list;
  return list.filter((s) => [s.fileName, s.uploader, s.format, formatLabel(s.format)].some((t) => foldText(t).includes(needle)));
}

export interface ProcessStats { format?: unknown; inserted?: unknown; duplicates?: unknown; auto_applied?: unknown }

/** The toast after a statement was processed. */
export function processedToast(stats: ProcessStats | null | undefined): { title: string; detail: string } {
  const s = stats ?? {};
  const label = formatLabel(str(s.format));
  const inserted = num(s.inserted);
  const duplicates = num(s.duplicates);
  const applied = num(obj(s.auto_applied).applied);
  let detail = `${inserted} ${pluralRo(inserted, 'linie nouă', 'linii noi', 'de linii noi')}`;
  if (duplicates > 0) detail += `, ${duplicates} ${pluralRo(duplicates, 'deja importată', 'deja importate', 'de linii deja importate')}`;
  if (applied > 0) detail += `, ${applied} ${pluralRo(applied, 'potrivire exactă aplicată', 'potriviri exacte aplicate', 'de potriviri exacte aplicate')}`;
  return { title: label ? `Extras procesat (${label})` : 'Extras procesat', detail: `${detail}. Verifică restul.` };
}

export interface BalanceCard { value: string; hint: string; tone: Tone }

/** The "Verificare sold" card. */
export function balanceCard(balance: unknown): BalanceCard {
  const b = obj(balance);
  if (b.available !== true || b.opening == null || b.closing == null) return { value: '—', hint: 'Extrasul nu are solduri', tone: 'neutral' };
  const opening = formatMoney(num(b.opening));
  const closing = formatMoney(num(b.closing));
  if (b.ok === true) return { value: 'Corect', hint: `${opening} → ${closing} lei`, tone: 'ok' };
  const diff = num(b.difference);
  return {
    value: `${diff >= 0 ? '+' : '−'}${formatMoney(Math.abs(diff))}`,
    hint: `Sold inițial ${opening} + intrări − ieșiri ≠ sold final ${closing}`,
    tone: 'danger',
  };
}

export type StateFilter = 'todo' | 'all' | LineState;

export const STATE_FILTERS: { value: StateFilter; label: string }[] = [
  { value: 'todo', label: 'De rezolvat' },
  { value: 'all', label: 'Toate liniile' },
  { value: 'matched', label: 'Potrivite automat' },
  { value: 'review', label: 'De verificat' },
  { value: 'unmatched', label: 'Nepotrivite' },
  { value: 'posted', label: 'Înregistrate' },
  { value: 'ignored', label: 'Ignorate' },
];

export interface LineFilters { state: StateFilter; direction: '' | 'in' | 'out'; q: string; sort: 'date' | 'amount' | 'score'; dir: 'asc' | 'desc' }

/** The query of one page of lines. */
export function linesQuery(f: LineFilters, page: number): Record<string, string | number> {
  const q: Record<string, string | number> = { page, per_page: 100, sort: f.sort, dir: f.dir };
  if (f.state === 'todo') q.state = 'matched,review,unmatched';
  else if (f.state !== 'all') q.state = f.state;
  if (f.direction) q.direction = f.direction;
  if (f.q.trim()) q.q = f.q.trim();
  return q;
}

const toBani = (lei: number) => Math.round(lei * 100);
const lei = (bani: number) => formatMoney(bani / 100);

export interface TypedAllocation { key: string; label: string; amountText: string; remaining: number }

/**
 * The first failing check of a hand-typed allocation, or the bank-fee note of an outgoing payment
 * whose rest is at most 2 lei. Amounts are compared in whole bani.
 */
export function allocationCheck(out: boolean, amount: number, rows: TypedAllocation[]): { problem: string | null; note: string | null } {
  if (rows.length === 0) return { problem: 'Alege cel puțin o țintă.', note: null };
  const bani: number[] = [];
  for (const r of rows) {
    const v = parseAmount(r.amountText);
    if (v === null || !(v > 0)) return { problem: 'Completează suma pe fiecare rând.', note: null };
    bani.push(toBani(v));
  }
  const total = toBani(amount);
  const sum = bani.reduce((a, b) => a + b, 0);
  if (!out) {
    if (sum === total) return { problem: null, note: null };
    const diff = Math.abs(total - sum);
    return { problem: `Sumele trebuie să însumeze ${lei(total)} lei (mai ${sum < total ? 'lipsesc' : 'sunt în plus'} ${lei(diff)} lei).`, note: null };
  }
  for (let i = 0; i < rows.length; i++) {
    const remaining = toBani(rows[i].remaining);
    if (remaining > 0 && bani[i] > remaining)
      return { problem: `Suma depășește restul de plată al facturii «${rows[i].label}» (${lei(remaining)} lei).`, note: null };
  }
  if (sum > total) return { problem: `Ai alocat cu ${lei(sum - total)} lei mai mult decât s-a plătit.`, note: null };
  const rest = total - sum;
  if (rest > 200)
    return { problem: `Din suma plătită rămân nealocați ${lei(rest)} lei; alocă-i pe alte facturi (sau ignoră linia ca plată fără factură).`, note: null };
  return { problem: null, note: rest > 0 ? `Diferența de ${lei(rest)} lei se înregistrează ca comision bancar.` : null };
}

/** The amount proposed for a newly added target: the unallocated rest, at most an invoice's remaining. */
export function proposedAmount(amount: number, rows: TypedAllocation[], remaining: number, invoice: boolean): string {
  const used = rows.reduce((s, r) => s + toBani(parseAmount(r.amountText) ?? 0), 0);
  let rest = Math.max(0, toBani(amount) - used);
  if (invoice && toBani(remaining) > 0) rest = Math.min(rest, toBani(remaining));
  return rest > 0 ? formatMoney(rest / 100) : '';
}

/** "Alocat … din … lei" with the rest or the excess. */
export function allocatedText(amount: number, rows: TypedAllocation[]): { allocated: string; rest: string } {
  const used = rows.reduce((s, r) => s + toBani(parseAmount(r.amountText) ?? 0), 0);
  const total = toBani(amount);
  const rest = total - used;
  return {
    allocated: `Alocat ${lei(used)} din ${lei(total)} lei`,
    rest: rest === 0 ? 'Aloc complet' : rest > 0 ? `Rămân ${lei(rest)} lei` : `Peste ${lei(-rest)} lei`,
  };
}

export interface ApplyRound { applied: number; failed: number; remaining: number; errors: string[] }
export interface ApplyProgress { applied: number; failed: number; remaining: number; errors: string[]; done: boolean }

/**
 * Confirms the safe matches a batch at a time: at most 400 rounds, until nothing remains or a round
 * applied and failed nothing (so a service that keeps answering "remaining" cannot spin forever).
 * Keeps the first five error messages. A failing call stops the loop and is thrown to the caller
 * after its progress was reported.
 */
export async function applyLoop(round: () => Promise<ApplyRound>, onProgress: (p: ApplyProgress) => void): Promise<ApplyProgress> {
  const p: ApplyProgress = { applied: 0, failed: 0, remaining: 0, errors: [], done: false };
  for (let i = 0; i < 400; i++) {
    const r = await round();
    p.applied += r.applied;
    p.failed += r.failed;
    p.remaining = r.remaining;
    for (const e of r.errors) if (p.errors.length < 5) p.errors.push(e);
    if (r.remaining <= 0 || r.applied + r.failed === 0) break;
    onProgress({ ...p });
  }
  p.done = true;
  onProgress({ ...p });
  return p;
}

/** "3 înregistrate, 1 trecută în „De verificat” cu motivul · mai sunt 20". */
export function progressText(p: ApplyProgress): string {
  let t = `${p.applied} ${pluralRo(p.applied, 'înregistrată', 'înregistrate', 'de înregistrate')}`;
  if (p.failed > 0) t += `, ${p.failed} ${pluralRo(p.failed, 'trecută', 'trecute', 'de trecute')} în „De verificat” cu motivul`;
  if (!p.done && p.remaining > 0) t += ` · mai sunt ${p.remaining}`;
  return t;
}

export function matchesNoun(n: number): string {
  return countWithDe(n, 'potrivire', 'potriviri');
}

export function linesNoun(n: number): string {
  return countWithDe(n, 'linie', 'linii');
}

// ---------------------------------------------------------------------------------------------- quick import

export interface QuickMatch { apartmentId: string; label: string; score: number; confidence: string | null; exact: boolean }
export interface QuickSuggestion {
  id: string;
  valueDate: string;
  amount: number;
  currency: string;
  text: string;
  state: LineState;
  match: QuickMatch | null;
}
export interface QuickImport {
  statementId: string;
  fileName: string;
  format: string;
  counts: { matched: number; review: number; unmatched: number; incoming: number };
  suggestions: QuickSuggestion[];
}

/** The quick-import answer, or null when it names no statement. */
export function toQuickImport(raw: unknown): QuickImport | null {
  const r = obj(raw);
  if (r.reconciliation_id == null || str(r.reconciliation_id) === '') return null;
  const summary = obj(r.summary);
  return {
    statementId: str(r.reconciliation_id),
    fileName: str(r.file_name).trim() || 'Extras de cont',
    format: str(r.format),
    counts: { matched: num(summary.matched), review: num(summary.review), unmatched: num(summary.unmatched), incoming: num(summary.incoming) },
    suggestions: arr(r.suggestions).map(obj).map((s) => {
      const m = s.match == null ? null : obj(s.match);
      return {
        id: str(s.id),
        valueDate: str(s.value_date),
        amount: Math.abs(num(s.amount)),
        currency: str(s.currency) || 'RON',
        text: str(s.counterparty_name) || str(s.description),
        state: lineState(s.state),
        match: m && m.apartment_id != null && str(m.apartment_id) !== '' ? {
          apartmentId: str(m.apartment_id),
          label: str(m.label),
          score: Math.round(Math.min(100, Math.max(0, num(m.score)))),
          confidence: m.confidence ? str(m.confidence) : null,
          exact: m.amount_exact === true,
        } : null,
      };
    }),
  };
}

/** The suggestions ticked at first: the safe matches that name a unit. */
export function initialTicks(list: QuickSuggestion[]): Set<string> {
  return new Set(list.filter((s) => s.state === 'matched' && s.match).map((s) => s.id));
}

/** "CSV BCR, 3 încasări: 1 potrivită, 1 de verificat, 1 nepotrivită." */
export function quickDescription(q: QuickImport): string {
  const { matched, review, unmatched, incoming } = q.counts;
  return `${formatLabel(q.format) || 'Extras'}, ${countWithDe(incoming, 'încasare', 'încasări')}: `
    + `${matched} ${pluralRo(matched, 'potrivită', 'potrivite', 'de potrivite')}, ${review} de verificat, `
    + `${unmatched} ${pluralRo(unmatched, 'nepotrivită', 'nepotrivite', 'de nepotrivite')}.`;
}

export interface QuickResult { created: number; failed: number; errors: string[] }

export function toQuickResult(raw: unknown): QuickResult {
  const r = obj(raw);
  return {
    created: num(r.payments_created),
    failed: num(r.failed),
    errors: arr(r.errors).map((e) => str(obj(e).message)).filter(Boolean),
  };
}

/** The result line in the dialog: "2 înregistrate · 1 eșuată". */
export function quickResultText(r: QuickResult): string {
  let t = `${r.created} ${pluralRo(r.created, 'înregistrată', 'înregistrate', 'de înregistrate')}`;
  if (r.failed > 0) t += ` · ${r.failed} ${pluralRo(r.failed, 'eșuată', 'eșuate', 'de eșuate')}`;
  return t;
}

/** The toast after confirming: "2 încasări înregistrate, 1 eșuată"; null when nothing was recorded. */
export function quickToast(r: QuickResult): string | null {
  if (r.created === 0) return null;
  let t = `${countWithDe(r.created, 'încasare', 'încasări')} ${pluralRo(r.created, 'înregistrată', 'înregistrate', 'înregistrate')}`;
  if (r.failed > 0) t += `, ${r.failed} ${pluralRo(r.failed, 'eșuată', 'eșuate', 'de eșuate')}`;
  return t;
}
