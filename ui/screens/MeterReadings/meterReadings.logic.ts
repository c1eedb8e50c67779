// The readings grid's pure rules: the column model, the rows as the service sends them, typed values
// and their consumption, the footer, the save plan (new readings in slices, retyped ones one by one),
// the retry rule, the save report and the keyboard moves over a grid where not every cell exists.
import { ApiError, errorMessage } from '../../core/api';
import { countWithDe, parseAmount, roundTo } from '../../core/format';
import type { ImportTarget } from '../_meters-import/readingsImport.logic';
import { typeLabel, typeUnit, isGenericType, sortTypes } from '../_meters-shared/utilityTypes';

export const PAGE_SIZE = 100;
export const SLICE_SIZE = 200;
export const UPDATE_WIDTH = 6;
const EPSILON = 0.0005;

// ---------------------------------------------------------------- types and labels

export interface UtilityType {
  id: string;
  name: string;
  unit: string;
  slots: number;
  withSerial: boolean;
  consumption: number;
}

export { typeLabel, typeUnit, isGenericType, sortTypes } from '../_meters-shared/utilityTypes';

function fold(s: string): string {
  return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

/** "A" → "Bloc A"; "Bloc A" stays; same for staircases with "Scara". */
export function prefixed(word: string, name: string): string {
  const n = name.trim();
  return fold(n).startsWith(fold(word)) ? n : `${word} ${n}`;
}

export function buildingLabel(name: string | null | undefined): string {
  const n = (name ?? '').trim();
  return n ? prefixed('Bloc', n) : 'Fără bloc';
}

// ---------------------------------------------------------------- column model

export interface ColumnGroup {
  key: string; // "{type}:{slot}"
  typeId: string;
  slot: number;
  label: string;
  unit: string;
  withSerial: boolean;
  generic: boolean;
  firstOfType: boolean;
}

export function columnModel(types: readonly UtilityType[]): ColumnGroup[] {
  const out: ColumnGroup[] = [];
  for (const t of sortTypes(types)) {
    const label = typeLabel(t.name);
    for (let slot = 0; slot < Math.max(1, t.slots); slot++) {
      out.push({
        key: `${t.id}:${slot}`,
        typeId: t.id,
        slot,
        label: t.slots > 1 ? `${label} · ${slot + 1}` : label,
        unit: typeUnit(t.unit),
        withSerial: t.withSerial,
        generic: isGenericType(t.name),
        firstOfType: slot === 0,
      });
    }
  }
  return out;
}

export const SUB_WIDTHS = { serial: 110, old: 112, index: 116, consumption: 124, apartment: 112 };

export function groupWidth(g: ColumnGroup, factor = 1): number {
  return ((g.withSerial ? SUB_WIDTHS.serial : 0) + SUB_WIDTHS.old + SUB_WIDTHS.index + SUB_WIDTHS.consumption) * factor;
}

/** Every sub-column widened by the same factor when the window is wider than the columns. */
export function widthFactor(groups: readonly ColumnGroup[], available: number): number {
  const needed = SUB_WIDTHS.apartment + groups.reduce((s, g) => s + groupWidth(g), 0);
  return needed > 0 && available > needed ? available / needed : 1;
}

// ---------------------------------------------------------------- rows

export interface GridMeter {
  id: string;
  typeId: string;
  slot: number;
  serial: string | null;
  oldIndex: number;
  readingId: string | null;
  index: number | null;
  consumption: number | null;
  convention: number | null;
  anomaly: boolean;
}

export interface GridRow {
  id: string;
  number: string;
  building: string;
  staircase: string | null;
  meters: GridMeter[];
}

function num(v: unknown): number | null {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
}

function str(v: unknown): string | null {
  return v === null || v === undefined || v === '' ? null : String(v);
}

export function readRow(raw: unknown): GridRow {
  const r = (raw ?? {}) as Record<string, unknown>;
  const meters = Array.isArray(r.meters) ? r.meters : [];
  return {
    id: String(r.id ?? ''),
    number: String(r.number ?? ''),
    building: String(r.building ?? ''),
    staircase: str(r.staircase),
    meters: meters.map((m: Record<string, unknown>) => ({
      id: String(m.id ?? ''),
      typeId: String(m.u ?? ''),
      slot: num(m.slot) ?? 0,
      serial: str(m.serial),
      oldIndex: num(m.old_index) ?? 0,
      readingId: str(m.reading_id),
      index: num(m.index),
      consumption: num(m.consumption),
      convention: m.reading_id == null ? num(m.convention) : null,
      anomaly: m.anomaly === true,
    })),
  };
}

export function cellOf(row: GridRow | undefined, g: ColumnGroup): GridMeter | null {
  if (!row) return null;
  return row.meters.find((m) => m.typeId === g.typeId && m.slot === g.slot) ?? null;
}

export interface Group {
  building: string;
  staircase: string | null;
  count: number;
  missing: number;
}

export function groupTitle(g: Group): string {
  const building = buildingLabel(g.building);
  return g.staircase ? `${building} · ${prefixed('Scara', g.staircase)}` : building;
}

export function groupCounts(g: Group): { rows: string; missing: string | null } {
  return {
    rows: countWithDe(g.count, 'apartament', 'apartamente'),
    missing: g.missing > 0 ? countWithDe(g.missing, 'restant', 'restante') : null,
  };
}

/** The display lines: each group's header followed by its rows' positions. */
export type Line = { kind: 'group'; group: Group } | { kind: 'row'; index: number };

export function layoutLines(groups: readonly Group[], total: number): Line[] {
  const lines: Line[] = [];
  let index = 0;
  for (const g of groups) {
    lines.push({ kind: 'group', group: g });
    for (let i = 0; i < g.count && index < total; i++) lines.push({ kind: 'row', index: index++ });
  }
  while (index < total) lines.push({ kind: 'row', index: index++ });
  return lines;
}

/** The pages holding rows first … last, with one page before and one after. */
export function pagesFor(first: number, last: number, total: number): number[] {
  if (total <= 0) return [0];
  const lastPage = Math.max(0, Math.ceil(total / PAGE_SIZE) - 1);
  const from = Math.max(0, Math.floor(Math.max(0, first) / PAGE_SIZE) - 1);
  const to = Math.min(lastPage, Math.floor(Math.max(0, last) / PAGE_SIZE) + 1);
  const out: number[] = [];
  for (let p = from; p <= to; p++) out.push(p);
  return out;
}

// ---------------------------------------------------------------- typed values

export type Mode = 'index' | 'consumption';

export interface Typed {
  index: number; // always the new index, three decimals
  asConsumption: boolean;
  oldIndex: number;
  submitted: boolean;
  apartment: string;
  typeId: string;
  recorded: number | null; // the recorded consumption of a meter already read
}

/** The input's text when a cell is selected: the typed value in the mode's terms. */
export function inputText(typed: Typed | undefined, mode: Mode): string {
  if (!typed) return '';
  const v = mode === 'consumption' ? roundTo(typed.index - typed.oldIndex, 3) : typed.index;
  return formatPlain(v);
}

export function formatPlain(v: number): string {
  const r = roundTo(v, 3);
  return String(r).replace('.', ',');
}

/** While typing: not empty and not a number of at least 0. */
export function isInvalidText(text: string): boolean {
  if (text.trim() === '') return false;
  const v = parseAmount(text);
  return v === null || v < 0;
}

export type Commit =
  | { kind: 'invalid' }
  | { kind: 'remove' }
  | { kind: 'same' }
  | { kind: 'set'; index: number; asConsumption: boolean };

/** What committing the input does to the meter's typed value. */
export function commitText(text: string, mode: Mode, oldIndex: number, current: Typed | undefined): Commit {
  if (text.trim() === '') return current ? { kind: 'remove' } : { kind: 'same' };
  const v = parseAmount(text);
  if (v === null || v < 0) return { kind: 'invalid' };
  const index = mode === 'index' ? roundTo(v, 3) : roundTo(oldIndex + v, 3);
  if (current && Math.abs(current.index - index) < EPSILON) return { kind: 'same' };
  return { kind: 'set', index, asConsumption: mode === 'consumption' };
}

export function typedConsumption(t: Typed): number {
  return roundTo(t.index - t.oldIndex, 3);
}

/** The footer per type: the saved consumption plus what typed values add or change. */
export function footerTotals(types: readonly UtilityType[], typed: ReadonlyMap<string, Typed>): Map<string, number> {
  const out = new Map<string, number>();
  for (const t of types) out.set(t.id, t.consumption);
  for (const v of typed.values()) {
    const delta = typedConsumption(v) - (v.submitted ? v.recorded ?? 0 : 0);
    out.set(v.typeId, roundTo((out.get(v.typeId) ?? 0) + delta, 3));
  }
  return out;
}

// ---------------------------------------------------------------- saving

export interface BatchRow {
  meter_id: string;
  old_index: number;
  new_index?: number;
  consumption?: number;
  input_consumption?: number;
}

export interface SavePlan {
  batch: { meterId: string; row: BatchRow }[];
  updates: { meterId: string; apartment: string; body: Record<string, number> }[];
}

/** Meters without a reading this month go to the batch; meters already read are updated one by one. */
export function planSave(typed: ReadonlyMap<string, Typed>): SavePlan {
  const plan: SavePlan = { batch: [], updates: [] };
  for (const [meterId, t] of typed) {
    const consumption = typedConsumption(t);
    if (t.submitted) {
      plan.updates.push({
        meterId,
        apartment: t.apartment,
        body: t.asConsumption ? { consumption } : { index_value: t.index },
      });
    } else {
      plan.batch.push({
        meterId,
        row: t.asConsumption
          ? { meter_id: meterId, input_consumption: consumption, old_index: t.oldIndex }
          : { meter_id: meterId, new_index: t.index, old_index: t.oldIndex, consumption },
      });
    }
  }
  return plan;
}

export function slices<T>(items: readonly T[], size = SLICE_SIZE): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

/** Whether another attempt may follow a failure: network (0), 429 and 5xx, at most three attempts. */
export function shouldRetry(error: unknown, attempt: number): boolean {
  if (attempt >= 3) return false;
  if (!(error instanceof ApiError)) return false;
  return error.status === 0 || error.status === 429 || error.status >= 500;
}

export const retryDelay = (attempt: number): number => 400 * 2 ** (attempt - 1);

export async function withRetry<T>(call: () => Promise<T>, wait: (ms: number) => Promise<void>): Promise<T> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await call();
    } catch (error) {
      if (!shouldRetry(error, attempt)) throw error;
      await wait(retryDelay(attempt));
    }
  }
}

export interface ImportAnswer {
  imported: number;
  skipped: number;
  skippedRows: number[];
  errors: { row: number; message: string }[];
}

export function readImportAnswer(raw: unknown): ImportAnswer | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (!('imported' in r) && !('skipped' in r) && !('errors' in r)) return null;
  const errors = Array.isArray(r.errors)
    ? r.errors.map((e: Record<string, unknown>) => ({ row: Number(e?.row) || 0, message: String(e?.message ?? '') }))
    : [];
  return {
    imported: Number(r.imported) || 0,
    skipped: Number(r.skipped) || 0,
    skippedRows: Array.isArray(r.skipped_rows) ? r.skipped_rows.map(Number).filter(Number.isFinite) : [],
    errors,
  };
}

export interface SaveOutcome {
  saved: Map<string, { index: number; consumption: number }>;
  skipped: number;
  skippedMeters: string[];
  errors: string[];
}

export interface SaveCalls {
  importConfirm: (rows: BatchRow[]) => Promise<unknown>;
  update: (meterId: string, body: Record<string, number>) => Promise<unknown>;
  wait: (ms: number) => Promise<void>;
  progress?: (done: number, total: number) => void;
}

/**
 * Runs the save: the batch in slices (two failed slices in a row stop it and the updates), then the
 * updates six at a time. Only rows the service neither refused nor skipped count as saved; everything
 * else stays typed.
 */
export async function runSave(typed: ReadonlyMap<string, Typed>, calls: SaveCalls): Promise<SaveOutcome> {
  const plan = planSave(typed);
  const total = plan.batch.length + plan.updates.length;
  const out: SaveOutcome = { saved: new Map(), skipped: 0, skippedMeters: [], errors: [] };
  let done = 0;
  const markSaved = (meterId: string) => {
    const t = typed.get(meterId);
    if (t) out.saved.set(meterId, { index: t.index, consumption: typedConsumption(t) });
  };
  let failedInRow = 0;
  let stopped = false;
  for (const slice of slices(plan.batch)) {
    let answer: ImportAnswer | null = null;
    try {
      answer = readImportAnswer(await withRetry(() => calls.importConfirm(slice.map((s) => s.row)), calls.wait));
    } catch (error) {
      const body = error instanceof ApiError ? (error.body as Record<string, unknown> | null) : null;
      answer = readImportAnswer(body && typeof body === 'object' ? body.data : null);
      if (!answer) {
        out.errors.push(`${countWithDe(slice.length, 'citire', 'citiri')} nesalvate: ${errorMessage(error, 'salvarea a eșuat')}`);
        failedInRow += 1;
        done += slice.length;
        calls.progress?.(done, total);
        if (failedInRow >= 2) {
          stopped = true;
          break;
        }
        continue;
      }
    }
    failedInRow = 0;
    const refused = new Set((answer?.errors ?? []).map((e) => e.row));
    const skipped = new Set(answer?.skippedRows ?? []);
    slice.forEach((s, i) => {
      if (refused.has(i + 1)) return;
      if (skipped.has(i + 1)) out.skippedMeters.push(s.meterId);
      else markSaved(s.meterId);
    });
    out.skipped += answer?.skipped ?? 0;
    for (const e of answer?.errors ?? []) out.errors.push(e.message);
    done += slice.length;
    calls.progress?.(done, total);
  }
  if (stopped) return out;
  let next = 0;
  const worker = async () => {
    while (next < plan.updates.length) {
      const u = plan.updates[next++];
      try {
        await withRetry(() => calls.update(u.meterId, u.body), calls.wait);
        markSaved(u.meterId);
      } catch (error) {
        out.errors.push(`Ap. ${u.apartment}: ${errorMessage(error, 'salvarea a eșuat')}`);
      }
      done += 1;
      calls.progress?.(done, total);
    }
  };
  await Promise.all(Array.from({ length: Math.min(UPDATE_WIDTH, plan.updates.length) }, worker));
  return out;
}

export interface SaveReport {
  tone: 'ok' | 'error';
  title: string;
  detail: string;
  banner: string | null;
}

export function saveReport(o: SaveOutcome): SaveReport {
  const banner = o.errors.length ? o.errors.slice(0, 3).join(' · ') : null;
  if (o.saved.size === 0 && o.errors.length) {
    return { tone: 'error', title: 'Nicio citire nu a fost salvată', detail: o.errors[0], banner };
  }
  const details: string[] = [];
  if (o.skippedMeters.length || o.skipped) {
    details.push(`${countWithDe(Math.max(o.skipped, o.skippedMeters.length), 'citire sărită', 'citiri sărite')} (existau deja)`);
  }
  if (o.errors.length) details.push(countWithDe(o.errors.length, 'eroare', 'erori'));
  return { tone: 'ok', title: countWithDe(o.saved.size, 'citire salvată', 'citiri salvate'), detail: details.join(' · '), banner };
}

// ---------------------------------------------------------------- wording

export function monthChangeQuestion(n: number): string {
  return `Ai ${countWithDe(n, 'citire necompletată', 'citiri necompletate')} nesalvate. Schimbarea lunii le pierde. Continui?`;
}

export function discardQuestion(n: number): string {
  return `Renunți la ${countWithDe(n, 'citire tastată', 'citiri tastate')}?`;
}

export interface Summary {
  utilityOptions: { id: string; name: string; unit: string }[];
  utilities: UtilityType[];
  buildings: { id: string; name: string; staircases: { id: string; name: string }[] }[];
  apartments: number;
  apartmentsComplete: number;
  apartmentsCovered: number;
  meters: number;
  metersMissing: number;
  metersConvention: number;
  anomalies: number;
}

export function readSummary(raw: unknown): Summary {
  const r = (raw ?? {}) as Record<string, unknown>;
  const list = (v: unknown) => (Array.isArray(v) ? (v as Record<string, unknown>[]) : []);
  return {
    utilityOptions: list(r.utility_options).map((t) => ({ id: String(t.id), name: typeLabel(t.name), unit: typeUnit(t.unit) })),
    utilities: list(r.utilities).map((t) => ({
      id: String(t.id),
      name: typeLabel(t.name),
      unit: typeUnit(t.unit),
      slots: num(t.slots) ?? 1,
      withSerial: t.with_serial === true,
      consumption: num(t.consumption) ?? 0,
    })),
    buildings: list(r.buildings).map((b) => ({
      id: String(b.id),
      name: String(b.name ?? ''),
      staircases: list(b.staircases).map((s) => ({ id: String(s.id), name: String(s.name ?? '') })),
    })),
    apartments: num(r.apartments) ?? 0,
    apartmentsComplete: num(r.apartments_complete) ?? 0,
    apartmentsCovered: num(r.apartments_covered) ?? 0,
    meters: num(r.meters) ?? 0,
    metersMissing: num(r.meters_missing) ?? 0,
    metersConvention: num(r.meters_convention) ?? 0,
    anomalies: num(r.anomalies) ?? 0,
  };
}

// ---------------------------------------------------------------- keyboard

export interface Pos {
  row: number;
  col: number; // index into the column groups
}

/** Whether the row at `row` has a meter in column `col`; undefined rows (not loaded) count as none. */
export type HasCell = (row: number, col: number) => boolean;

/** Tab order: across columns, then rows; null past either end. */
export function stepReading(pos: Pos, dir: 1 | -1, rows: number, cols: number, has: HasCell): Pos | null {
  let { row, col } = pos;
  for (let guard = rows * cols + 1; guard > 0; guard--) {
    col += dir;
    if (col >= cols) { col = 0; row += 1; }
    if (col < 0) { col = cols - 1; row -= 1; }
    if (row < 0 || row >= rows) return null;
    if (has(row, col)) return { row, col };
  }
  return null;
}

/** Up or down the same column to the next row with a meter there. */
export function stepColumn(pos: Pos, dir: 1 | -1, rows: number, has: HasCell): Pos | null {
  for (let row = pos.row + dir; row >= 0 && row < rows; row += dir) if (has(row, pos.col)) return { row, col: pos.col };
  return null;
}

/** Left or right in the same row to the next existing cell. */
export function stepRow(pos: Pos, dir: 1 | -1, cols: number, has: HasCell): Pos | null {
  for (let col = pos.col + dir; col >= 0 && col < cols; col += dir) if (has(pos.row, col)) return { row: pos.row, col };
  return null;
}

/** A page away: aim `span` rows off, then search back towards the current row for a meter. */
export function stepPage(pos: Pos, dir: 1 | -1, span: number, rows: number, has: HasCell): Pos | null {
  const target = Math.min(rows - 1, Math.max(0, pos.row + dir * Math.max(1, span)));
  for (let row = target; dir > 0 ? row > pos.row : row < pos.row; row -= dir) if (has(row, pos.col)) return { row, col: pos.col };
  return null;
}

/** The first or last row with a meter in the column. */
export function edgeOfColumn(col: number, dir: 1 | -1, rows: number, has: HasCell): Pos | null {
  const start = dir < 0 ? 0 : rows - 1;
  for (let row = start; row >= 0 && row < rows; row -= dir) if (has(row, col)) return { row, col };
  return null;
}

export function firstCell(rows: number, cols: number, has: HasCell): Pos | null {
  for (let row = 0; row < Math.min(rows, PAGE_SIZE); row++) for (let col = 0; col < cols; col++) if (has(row, col)) return { row, col };
  return null;
}

export function reasonProblem(text: string, what: 'corecției' | 'ștergerii'): string | null {
  return text.trim().length >= 3 ? null : `Motivul ${what} este obligatoriu (cel puțin 3 caractere).`;
}

export interface CorrectionDraft {
  index: string;
  reason: string;
  reset: boolean;
  resetReason: string;
  resetStart: string;
  existing: boolean;
}

/**
 * Field → message for the correction dialog. An unreadable starting index of a reset is refused
 * rather than taken as 0, so a typing slip never saves a wrong consumption.
 */
export function correctionProblems(d: CorrectionDraft): Record<string, string> {
  const out: Record<string, string> = {};
  const valid = (t: string) => { const v = parseAmount(t); return v !== null && v >= 0; };
  if (!valid(d.index)) out.index = 'Scrie un index valid (număr, cel puțin 0).';
  if (d.reset && d.resetReason.trim().length < 3) out.resetReason = 'La „Contor resetat” scrie motivul (cel puțin 3 caractere).';
  if (d.reset && d.resetStart.trim() !== '' && !valid(d.resetStart)) out.resetStart = 'Scrie un index valid (număr, cel puțin 0).';
  if (d.existing) {
    const problem = reasonProblem(d.reason, 'corecției');
    if (problem) out.reason = problem;
  }
  return out;
}

// ---------------------------------------------------------------- moves over rows not loaded yet

/** Whether a row has a meter in the column once loaded; null when the row could not be loaded in time. */
export type LoadedCell = (row: number, col: number) => Promise<boolean | null>;

/**
 * Searches the rows from `from` towards `to` (both included) for the first with a meter in the column,
 * loading rows as it goes; a row that cannot be loaded ends the search without a move.
 */
export async function seekRow(from: number, to: number, col: number, cell: LoadedCell): Promise<Pos | null> {
  const dir = to >= from ? 1 : -1;
  for (let row = from; dir > 0 ? row <= to : row >= to; row += dir) {
    const hit = await cell(row, col);
    if (hit === null) return null;
    if (hit) return { row, col };
  }
  return null;
}

/** The rows Ctrl+arrow searches: from the far end of the column back towards the current row. */
export function edgeRange(pos: Pos, dir: 1 | -1, rows: number): { from: number; to: number } | null {
  if (dir > 0) return pos.row + 1 <= rows - 1 ? { from: rows - 1, to: pos.row + 1 } : null;
  return pos.row - 1 >= 0 ? { from: 0, to: pos.row - 1 } : null;
}

/** The rows Page Down / Up searches: from `span` rows away (bounded) back towards the current row. */
export function pageRange(pos: Pos, dir: 1 | -1, span: number, rows: number): { from: number; to: number } | null {
  const target = Math.min(rows - 1, Math.max(0, pos.row + dir * Math.max(1, span)));
  if (target === pos.row) return null;
  return { from: target, to: pos.row + dir };
}

// ---------------------------------------------------------------- the readings import's targets


export const IMPORT_PAGE_SIZE = 300;
export const IMPORT_MAX_PAGES = 400;

/** Every meter of the rows as the readings import's target, with its type's label and unit and whether it is the apartment's only one of its type. */
export function importTargets(raws: unknown[], types: { id: string; name: string; unit: string }[]): ImportTarget[] {
  const byId = new Map(types.map((t) => [t.id, t]));
  const out: ImportTarget[] = [];
  for (const raw of raws) {
    const r = (raw ?? {}) as Record<string, unknown>;
    const meters = Array.isArray(r.meters) ? (r.meters as Record<string, unknown>[]) : [];
    const perType = new Map<string, number>();
    for (const m of meters) perType.set(String(m.u ?? ''), (perType.get(String(m.u ?? '')) ?? 0) + 1);
    for (const m of meters) {
      const typeId = String(m.u ?? '');
      const type = byId.get(typeId);
      const serial = typeof m.serial === 'string' && m.serial.trim() ? m.serial.trim() : null;
      const staircase = typeof r.staircase === 'string' && r.staircase.trim() ? r.staircase.trim() : null;
      out.push({
        meterId: String(m.id ?? ''),
        serial,
        apartmentId: String(r.id ?? ''),
        apartment: String(r.number ?? ''),
        building: String(r.building ?? '').trim() || 'Fără bloc',
        staircase,
        utilityId: typeId,
        utility: typeLabel(type?.name ?? ''),
        unit: typeUnit(type?.unit ?? ''),
        oldIndex: num(m.old_index) ?? 0,
        hasReading: m.reading_id !== undefined && m.reading_id !== null,
        soleOfPair: perType.get(typeId) === 1,
        history: Array.isArray(m.hist) ? (m.hist as unknown[]).map((v) => num(v)) : [],
      });
    }
  }
  return out;
}
