// Pure rules of the readings review: where the cursor goes after a verification, whether a
// correction changed the index, the clean bulk run, the window's days and the count texts.
import { parseAmount } from '../../core/format/parse';
import { countWithDe } from '../../core/format/text';

/** Differences up to this many units are rounding noise, not a correction. */
export const INDEX_EPSILON = 0.0005;
/** The clean bulk run stops after this many rounds whatever is left. */
export const MAX_CLEAN_ROUNDS = 60;
/** Ids sent in one bulk verification call. */
export const BULK_BATCH = 200;

export type SubmissionStatus = 'submitted' | 'in_review' | 'verified' | 'corrected' | 'rejected' | 'withdrawn' | string;

export interface QueueRow {
  id: string;
  status: SubmissionStatus;
}

export const isPending = (status: SubmissionStatus): boolean => status === 'submitted' || status === 'in_review';

/**
 * The pending row the cursor goes to once `id` is verified: the next pending row below it,
 * else the nearest pending row above it, else none.
 */
export function cursorAfterVerify(rows: readonly QueueRow[], id: string): string | null {
  const at = rows.findIndex((r) => r.id === id);
  if (at < 0) return null;
  for (let i = at + 1; i < rows.length; i += 1) if (isPending(rows[i].status)) return rows[i].id;
  for (let i = at - 1; i >= 0; i -= 1) if (isPending(rows[i].status)) return rows[i].id;
  return null;
}

/** Whether two indexes differ by more than rounding noise. */
export function indexChanged(written: number, final: number): boolean {
  return Math.abs(final - written) > INDEX_EPSILON;
}

export interface CorrectionForm {
  finalIndex: string;
  reason: string;
  reset: boolean;
  confirmJump: boolean;
}

export type CorrectionCheck =
  | { ok: true; body: Record<string, unknown>; changed: boolean }
  | { ok: false; field: 'finalIndex' | 'reason'; message: string };

/**
 * Reads the correction dialog: the final index must be a number of at least 0; a changed index
 * needs a reason of 3 characters. `index_value` is sent only when the index really changed.
 */
export function correctionBody(written: number, form: CorrectionForm): CorrectionCheck {
  const value = parseAmount(form.finalIndex);
  if (value === null || value < 0) return { ok: false, field: 'finalIndex', message: 'Scrie un index valid (un număr de cel puțin 0).' };
  const changed = indexChanged(written, value);
  const reason = form.reason.trim();
  if (changed && reason.length < 3) return { ok: false, field: 'reason', message: 'Scrie motivul corecției (cel puțin 3 caractere).' };
  const body: Record<string, unknown> = { confirm_jump: form.confirmJump, reset: form.reset };
  if (changed) body.index_value = value;
  if (reason) body.reason = reason;
  return { ok: true, body, changed };
}

/** Codes after which the verification needs a decision in the correction dialog. */
export const DECISION_CODES = new Set(['jump_large', 'index_lower', 'reset_reason_required', 'exceeds_next', 'reason_required']);
/** Codes meaning the row changed meanwhile: the list reloads. */
export const STALE_CODES = new Set(['not_pending', 'already_verified']);

export interface BulkRound {
  verified: number;
  failed: { id: string; message: string }[];
  remaining: number;
}

export interface BulkOutcome {
  verified: number;
  failed: { id: string; message: string }[];
  rounds: number;
}

/**
 * The clean bulk run: repeats `round` until nothing remains, a round verified none (the rest
 * would fail again forever) or the round limit is reached.
 */
export async function runCleanRounds(round: () => Promise<BulkRound>, onProgress?: (done: number) => void): Promise<BulkOutcome> {
  const outcome: BulkOutcome = { verified: 0, failed: [], rounds: 0 };
  const seen = new Set<string>();
  while (outcome.rounds < MAX_CLEAN_ROUNDS) {
    const answer = await round();
    outcome.rounds += 1;
    outcome.verified += answer.verified;
    for (const f of answer.failed) {
      if (seen.has(f.id)) continue;
      seen.add(f.id);
      outcome.failed.push(f);
    }
    onProgress?.(outcome.verified);
    if (answer.remaining <= 0 || answer.verified === 0) break;
  }
  return outcome;
}

/** Splits ticked ids into calls of at most 200. */
export function batches<T>(ids: readonly T[], size = BULK_BATCH): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < ids.length; i += size) out.push(ids.slice(i, i + size));
  return out;
}

export type WindowMode = 'all' | 'per_type';

export interface WindowRow {
  key: string;
  label: string;
  start: string;
  end: string;
}

/** A day of the month typed as text: a whole number 1–31, else null. */
export function readDay(text: string): number | null {
  const s = text.trim();
  if (!/^\d{1,2}$/.test(s)) return null;
  const n = Number(s);
  return n >= 1 && n <= 31 ? n : null;
}

export interface WindowForm {
  mode: WindowMode;
  rows: WindowRow[];
  autoAccept: boolean;
  tolerance: string;
  reminders: boolean;
  reminderDays: string;
}

export type WindowCheck =
  | { ok: true; body: Record<string, unknown> }
  | { ok: false; errors: Record<string, string> };

/** Whether every shown row has valid days ("Salvează" stays disabled otherwise). */
export function windowRowsValid(rows: readonly WindowRow[]): boolean {
  return rows.every((r) => readDay(r.start) !== null && readDay(r.end) !== null);
}

/**
 * The PUT body of the window. An unreadable tolerance or day count is refused under its field
 * rather than quietly saved as 0.
 */
export function windowBody(form: WindowForm): WindowCheck {
  const errors: Record<string, string> = {};
  for (const r of form.rows) {
    if (readDay(r.start) === null) errors[`${r.key}.start`] = 'Ziua trebuie să fie între 1 și 31.';
    if (readDay(r.end) === null) errors[`${r.key}.end`] = 'Ziua trebuie să fie între 1 și 31.';
  }
  let tolerance = 0;
  if (form.autoAccept) {
    const t = parseAmount(form.tolerance);
    if (t === null || t < 0) errors.tolerance = 'Scrie toleranța ca număr de cel puțin 0.';
    else tolerance = t;
  }
  let days = 0;
  if (form.reminders) {
    const d = form.reminderDays.trim();
    if (!/^\d{1,2}$/.test(d) || Number(d) > 31) errors.reminderDays = 'Scrie un număr de zile între 0 și 31.';
    else days = Number(d);
  }
  if (Object.keys(errors).length > 0) return { ok: false, errors };
  const periods: Record<string, { start_day: number; end_day: number }> = {};
  for (const r of form.rows) periods[r.key] = { start_day: readDay(r.start)!, end_day: readDay(r.end)! };
  if (form.mode === 'per_type' && !periods.all) periods.all = { start_day: 1, end_day: 31 };
  return {
    ok: true,
    body: {
      mode: form.mode,
      periods,
      portal: {
        auto_accept_within_tolerance: form.autoAccept,
        auto_accept_tolerance: tolerance,
        reminders_enabled: form.reminders,
        reminder_days_before_close: days,
      },
    },
  };
}

export const readingsCount = (n: number) => countWithDe(n, 'citire', 'citiri');
export const apartmentsCount = (n: number) => countWithDe(n, 'apartament', 'apartamente');
export const conventionsCount = (n: number) => countWithDe(n, 'convenție', 'convenții');

export const verifiedToast = (n: number) => `${readingsCount(n)} ${n === 1 ? 'verificată' : 'verificate'}`;
export const rejectedToast = (n: number) => `${readingsCount(n)} ${n === 1 ? 'respinsă' : 'respinse'}`;
export const rejectTitle = (n: number) => (n === 1 ? 'Respinge citirea' : `Respinge ${readingsCount(n)}`);
export const remindQuestion = (n: number) => `Trimiți memento la ${apartmentsCount(n)}?`;

/** Quantities with up to three decimals and a decimal comma; "—" when absent. */
export function formatIndex(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '—';
  return value.toLocaleString('ro-RO', { maximumFractionDigits: 3, useGrouping: false });
}

/** Whether the OCR value differs from the written index enough to be shown as a warning. */
export function ocrDiffers(written: number, ocr: number | null | undefined): boolean {
  return ocr !== null && ocr !== undefined && Math.abs(ocr - written) > INDEX_EPSILON;
}

/** Month choices: next month and the fourteen before it, newest first. */
export function monthChoices(today: Date): { year: number; month: number }[] {
  const out: { year: number; month: number }[] = [];
  let y = today.getFullYear();
  let m = today.getMonth() + 2;
  if (m > 12) { m -= 12; y += 1; }
  for (let i = 0; i < 15; i += 1) {
    out.push({ year: y, month: m });
    m -= 1;
    if (m === 0) { m = 12; y -= 1; }
  }
  return out;
}

/** Rows asked per page of the queue. */
export const QUEUE_PAGE = 60;
/** The next page is asked for when the cursor comes this close to the last loaded row. */
export const LOAD_AHEAD = 15;

export type QueueSort = 'anomaly' | 'apartment' | 'received';

export interface QueueFilters {
  status: string; // 'pending' (default), '' for every status, or one status
  anomaly: string; // '', '1', '0'
  buildingId: string;
  staircaseId: string;
  utilityId: string;
  sort: QueueSort;
  q: string;
}

export const DEFAULT_QUEUE_FILTERS: QueueFilters = { status: 'pending', anomaly: '', buildingId: '', staircaseId: '', utilityId: '', sort: 'anomaly', q: '' };

/** How many filters differ from the defaults (a status other than pending counts; the sort does not). */
export function activeQueueFilters(f: QueueFilters): number {
  return [f.status !== 'pending', f.anomaly !== '', f.buildingId !== '', f.staircaseId !== '', f.utilityId !== '', f.q.trim() !== ''].filter(Boolean).length;
}

/** The filters after one of them changed: a new building clears the staircase. */
export function withFilter(f: QueueFilters, key: keyof QueueFilters, value: string): QueueFilters {
  const next = { ...f, [key]: value } as QueueFilters;
  if (key === 'buildingId' && value !== f.buildingId) next.staircaseId = '';
  return next;
}

/** The query of the queue's list; empty filters are left out. */
export function queueQuery(month: { year?: number; month?: number }, f: QueueFilters, page: number): Record<string, string | number | undefined> {
  return {
    ...month,
    status: f.status || undefined,
    anomaly: f.anomaly || undefined,
    building_id: f.buildingId || undefined,
    staircase_id: f.staircaseId || undefined,
    utility_type_id: f.utilityId || undefined,
    sort: f.sort,
    q: f.q.trim() || undefined,
    per_page: QUEUE_PAGE,
    page,
  };
}

/** The filters a bulk verification carries along with the month. */
export function bulkFilters(month: { year?: number; month?: number }, f: QueueFilters): Record<string, unknown> {
  const out: Record<string, unknown> = { ...month };
  if (f.buildingId) out.building_id = Number(f.buildingId);
  if (f.staircaseId) out.staircase_id = Number(f.staircaseId);
  if (f.utilityId) out.utility_type_id = Number(f.utilityId);
  if (f.q.trim()) out.q = f.q.trim();
  return out;
}

/** Whether the cursor at `at` is close enough to the end of the loaded rows to ask for the next page. */
export function wantsNextPage(at: number, loaded: number, page: number, lastPage: number): boolean {
  return page < lastPage && at >= loaded - LOAD_AHEAD;
}

/** Appends a later page, leaving out rows already shown (the queue may have shifted meanwhile). */
export function appendPage<T extends { id?: unknown }>(rows: readonly T[], next: readonly T[]): T[] {
  const seen = new Set(rows.map((r) => String(r.id)));
  return [...rows, ...next.filter((r) => !seen.has(String(r.id)))];
}

/** The cursor's row after J (+1) or K (−1), kept within the loaded rows. */
export function stepCursor(ids: readonly string[], cursor: string | null, step: 1 | -1): string | null {
  if (ids.length === 0) return null;
  const at = cursor === null ? -1 : ids.indexOf(cursor);
  if (at < 0) return ids[0];
  return ids[Math.min(ids.length - 1, Math.max(0, at + step))];
}

/** The photo view's line: "Index scris: {index}", the OCR reading and its confidence when known. */
export function photoCaption(index: number | null, ocr: number | null | undefined, confidence: number | null | undefined): string {
  let text = `Index scris: ${formatIndex(index)}`;
  if (ocr !== null && ocr !== undefined && Number.isFinite(ocr)) {
    text += ` · citit din poză: ${formatIndex(ocr)}`;
    if (confidence !== null && confidence !== undefined && Number.isFinite(confidence)) text += ` (încredere ${Math.round(confidence)}%)`;
  }
  return text;
}

/** The signals cell: the badge, the line under it and the tooltip. */
export function signalsOf(status: string, flags: readonly string[], rejection: string | null | undefined): { badge: string | null; tone: 'danger' | 'warn' | null; line: string; tooltip: string } {
  const tooltip = [...flags, ...(rejection ? [`Respins: ${rejection}`] : [])].join('\n');
  if (status === 'rejected') return { badge: 'respins', tone: 'danger', line: rejection ?? '', tooltip };
  if (flags.length === 0) return { badge: null, tone: null, line: '—', tooltip };
  return { badge: flags.length === 1 ? '1 semnal' : `${flags.length} semnale`, tone: 'warn', line: flags[0], tooltip };
}

export const PROPOSAL_STATUS: Record<string, { label: string; tone: 'info' | 'ok' | 'danger' | 'neutral' }> = {
  pending: { label: 'În așteptare', tone: 'info' },
  approved: { label: 'Aprobată', tone: 'ok' },
  rejected: { label: 'Respinsă', tone: 'danger' },
  withdrawn: { label: 'Retrasă', tone: 'neutral' },
};

export function proposalStatus(status: unknown): { label: string; tone: 'info' | 'ok' | 'danger' | 'neutral' } {
  return PROPOSAL_STATUS[String(status)] ?? { label: String(status ?? '—'), tone: 'neutral' };
}

/** A proposal's rule as the resident wrote it: per person, the automatic average, else a monthly quantity. */
export function proposalRule(p: { rule_type?: unknown; monthly_value?: unknown; per_person_value?: unknown; average_months?: unknown; unit?: unknown }): string {
  const unit = typeof p.unit === 'string' && p.unit ? ` ${p.unit}` : '';
  const value = (v: unknown) => formatIndex(typeof v === 'number' ? v : v === null || v === undefined || v === '' ? null : Number(v));
  if (p.rule_type === 'per_person') return `${value(p.per_person_value)}${unit} / persoană / lună`;
  if (p.rule_type === 'average') {
    const n = typeof p.average_months === 'number' && p.average_months > 0 ? p.average_months : 6;
    return `Automat: media ultimelor ${n} luni`;
  }
  return `${value(p.monthly_value)}${unit} / lună`;
}
