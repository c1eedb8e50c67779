// The readings import without React: which meter each row of a file means, what its value does to that
// meter (a new reading, a reset, an unusual consumption, a reading already there), which rows name the
// same meter twice, and the anomaly rule the consumptions screen shares.
import { foldText } from '../../core/format';
import {
  apartmentKey,
  buildingKey,
  normHeader,
  readValue,
  serialKey,
  staircaseKey,
  utilityKind,
  type RawRow,
} from './sheetReading';

/** One meter a reading may be written for. */
export interface ImportTarget {
  meterId: string;
  serial: string | null;
  apartmentId: string;
  apartment: string;
  building: string;  // "Fără bloc" when none
  staircase: string | null;
  utilityId: string;
  utility: string;
  unit: string;
  oldIndex: number;
  hasReading: boolean;
  soleOfPair: boolean;
  history: (number | null)[];
  kind?: 'distributor';
}

export const NO_BUILDING = 'Fără bloc';

/** "Ap. 12 (Bloc A, sc. B) · Apă rece · AR-12"; distributor targets without "Ap. ". */
export function targetLabel(t: ImportTarget): string {
  let out = t.kind === 'distributor' ? t.apartment : `Ap. ${t.apartment}`;
  if (t.building && t.building !== NO_BUILDING) out += ` (${t.building}${t.staircase ? `, sc. ${t.staircase}` : ''})`;
  out += ` · ${t.utility}`;
  if (t.serial) out += ` · ${t.serial}`;
  return out;
}

export interface TargetIndex {
  byId: Map<string, ImportTarget>;
  bySerial: Map<string, ImportTarget[]>;
  byApartment: Map<string, ImportTarget[]>;
  all: ImportTarget[];
}

export function indexTargets(targets: ImportTarget[]): TargetIndex {
  const index: TargetIndex = { byId: new Map(), bySerial: new Map(), byApartment: new Map(), all: targets };
  const push = (map: Map<string, ImportTarget[]>, key: string, t: ImportTarget) => {
    if (key === '') return;
    const list = map.get(key);
    if (list) list.push(t);
    else map.set(key, [t]);
  };
  for (const t of targets) {
    index.byId.set(t.meterId, t);
    if (t.serial) push(index.bySerial, serialKey(t.serial), t);
    push(index.byApartment, apartmentKey(t.apartment), t);
  }
  return index;
}

// ---------------------------------------------------------------------------------------------------
// Matching

export type MatchKind = 'serial' | 'apartment' | 'manual';

export type Match =
  | { ok: true; target: ImportTarget; kind: MatchKind; fuzzy: boolean }
  | { ok: false; status: 'notfound' | 'ambiguous'; message: string; candidates: ImportTarget[] };

/** Keeps the targets a narrowing leaves, unless it would leave none. */
function narrow(list: ImportTarget[], keep: (t: ImportTarget) => boolean): ImportTarget[] {
  const left = list.filter(keep);
  return left.length > 0 ? left : list;
}

function byPlace(list: ImportTarget[], building: string, staircase: string): ImportTarget[] {
  let out = list;
  const b = buildingKey(building);
  if (b) out = narrow(out, (t) => buildingKey(t.building === NO_BUILDING ? '' : t.building) === b);
  const s = staircaseKey(staircase);
  if (s) out = narrow(out, (t) => staircaseKey(t.staircase ?? '') === s);
  return out;
}

function byUtility(list: ImportTarget[], utility: string): ImportTarget[] {
  const text = normHeader(utility);
  if (text === '') return list;
  const kind = utilityKind(utility);
  if (kind) return list.filter((t) => utilityKind(t.utility) === kind);
  return list.filter((t) => {
    const label = normHeader(t.utility);
    return label === text || label.includes(text);
  });
}

export function matchRow(row: RawRow, index: TargetIndex): Match {
  const f = row.fields;
  if (row.origin === 'ocr' && row.meterHint) {
    const hinted = index.byId.get(row.meterHint);
    // The recognised serial may differ from the meter's by a character the reader got wrong: that
    // match is fuzzy and asks for a look at the document.
    if (hinted)
      return { ok: true, target: hinted, kind: 'serial', fuzzy: (hinted.serial ?? '').trim().toLowerCase() !== f.serial.trim().toLowerCase() };
  }
  const apartmentTargets = f.apartment ? (index.byApartment.get(apartmentKey(f.apartment)) ?? []) : [];
  if (f.serial) {
    const same = index.bySerial.get(serialKey(f.serial)) ?? [];
    const fuzzyOf = (t: ImportTarget) => (t.serial ?? '').trim().toLowerCase() !== f.serial.trim().toLowerCase();
    if (same.length === 1) return { ok: true, target: same[0], kind: 'serial', fuzzy: fuzzyOf(same[0]) };
    if (same.length > 1) {
      let left = same;
      if (f.apartment) left = narrow(left, (t) => apartmentKey(t.apartment) === apartmentKey(f.apartment));
      left = byPlace(left, f.building, f.staircase);
      const byKind = byUtility(left, f.utility);
      if (byKind.length > 0) left = byKind;
      if (left.length === 1) return { ok: true, target: left[0], kind: 'serial', fuzzy: true };
      return {
        ok: false,
        status: 'ambiguous',
        message: `Seria „${f.serial}” apare la ${same.length} contoare. Alege-l pe cel corect.`,
        candidates: same,
      };
    }
    return {
      ok: false,
      status: 'notfound',
      message: `Nu există niciun contor cu seria „${f.serial}”.`,
      candidates: apartmentTargets,
    };
  }
  if (!f.apartment) return { ok: false, status: 'notfound', message: 'Rândul n-are nici serie, nici apartament.', candidates: [] };
  if (apartmentTargets.length === 0)
    return { ok: false, status: 'notfound', message: `Apartamentul „${f.apartment}” nu are contoare în asociație.`, candidates: [] };
  const placed = byPlace(apartmentTargets, f.building, f.staircase);
  const left = byUtility(placed, f.utility);
  if (left.length === 1) return { ok: true, target: left[0], kind: 'apartment', fuzzy: false };
  if (left.length === 0)
    return {
      ok: false,
      status: 'notfound',
      message: `Apartamentul „${f.apartment}” nu are contor de tip „${f.utility}”.`,
      candidates: placed,
    };
  return {
    ok: false,
    status: 'ambiguous',
    message: f.utility
      ? `Apartamentul are ${left.length} contoare de acest tip. Alege contorul.`
      : `Apartamentul are ${left.length} contoare și rândul nu spune care. Alege contorul.`,
    candidates: left,
  };
}

// ---------------------------------------------------------------------------------------------------
// The anomaly rule

const qty = new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 3 });
const ratioFormat = new Intl.NumberFormat('ro-RO', { minimumFractionDigits: 1, maximumFractionDigits: 1 });

function withUnit(value: number, unit: string): string {
  return unit ? `${qty.format(value)} ${unit}` : qty.format(value);
}

export interface Anomaly {
  kind: 'decrease' | 'spike' | 'zero';
  message: string;
}

function median(values: number[]): number {
  const s = [...values].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 === 1 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

/** What is unusual about a consumption against the index before it and the apartment's history. */
export function anomalyOf(input: {
  consumption: number;
  current?: number | null;
  previous?: number | null;
  history: (number | null)[];
  unit: string;
}): Anomaly | null {
  const { consumption, current, previous, unit } = input;
  if (current != null && previous != null && current < previous - 1e-6)
    return {
      kind: 'decrease',
      message: `Indexul a scăzut: ${withUnit(current, unit)} după ${withUnit(previous, unit)}. Contor schimbat sau citire greșită.`,
    };
  const positive = input.history.filter((v): v is number => v != null && Number.isFinite(v) && v > 0);
  if (positive.length < 3) return null;
  const m = median(positive);
  if (consumption > 3 * m && consumption - m > 2)
    return {
      kind: 'spike',
      message: `Consum de ${withUnit(consumption, unit)}, de ${ratioFormat.format(consumption / m)} ori peste obișnuitul apartamentului (${withUnit(m, unit)}).`,
    };
  if (consumption === 0 && m > 1)
    return { kind: 'zero', message: `Consum zero, deși apartamentul consumă de obicei ${withUnit(m, unit)} pe lună.` };
  return null;
}

// ---------------------------------------------------------------------------------------------------
// Evaluating a row

export type RowStatus =
  | 'ready' | 'unchanged' | 'decrease' | 'spike' | 'review' | 'notfound' | 'ambiguous' | 'duplicate' | 'invalid' | 'exists' | 'empty' | 'excluded';

export interface RowEdits {
  excluded?: boolean;
  valueText?: string;
  meterId?: string;
  ack?: boolean;
  replace?: boolean;
}

export interface EvaluatedRow {
  row: RawRow;
  status: RowStatus;
  message: string;
  target: ImportTarget | null;
  matchKind: MatchKind | null;
  candidates: ImportTarget[];
  newIndex: number | null;
  oldIndex: number | null;
  consumption: number | null;
  inputConsumption: number | null;
  apply: boolean;
  mode: 'new' | 'replace';
  needsAck: boolean;
  acked: boolean;
  dupGroup: string | null;
  fileOldDiffers: boolean;
}

const round3 = (v: number) => Math.round(v * 1000) / 1000;
const fmt3 = (v: number) => qty.format(v);

/** The history of an apartment and utility: the position-by-position sum of its meters' histories. */
export function apartmentHistory(index: TargetIndex, target: ImportTarget): (number | null)[] {
  const out: (number | null)[] = [];
  for (const t of index.byApartment.get(apartmentKey(target.apartment)) ?? []) {
    if (t.utilityId !== target.utilityId || t.apartmentId !== target.apartmentId) continue;
    t.history.forEach((v, i) => {
      if (v == null || !Number.isFinite(v)) return;
      out[i] = (out[i] ?? 0) + v;
    });
  }
  return Array.from(out, (v) => v ?? null);
}

export function evaluateRow(
  row: RawRow,
  edits: RowEdits,
  index: TargetIndex,
  historyOf: (t: ImportTarget) => (number | null)[] = (t) => apartmentHistory(index, t),
): EvaluatedRow {
  const base: EvaluatedRow = {
    row,
    status: 'ready',
    message: '',
    target: null,
    matchKind: null,
    candidates: [],
    newIndex: null,
    oldIndex: null,
    consumption: null,
    inputConsumption: null,
    apply: false,
    mode: 'new',
    needsAck: false,
    acked: Boolean(edits.ack),
    dupGroup: null,
    fileOldDiffers: false,
  };
  if (edits.excluded) return { ...base, status: 'excluded', message: 'Rândul a fost exclus din import.' };

  // The value: what the user typed in the review, else the file's new index, else its consumption.
  let value: number | null = null;
  let raw: number | undefined;
  let inputConsumption: number | null = null;
  const typed = edits.valueText !== undefined ? edits.valueText : row.fields.newIndex;
  const reading = readValue(typed);
  if (reading.kind === 'invalid') return { ...base, status: 'invalid', message: reading.message };
  if (reading.kind === 'value') {
    value = reading.value;
    raw = reading.rawValue;
  } else {
    const c = readValue(row.fields.consumption);
    if (c.kind === 'invalid') return { ...base, status: 'invalid', message: c.message.replace('Indexul', 'Consumul') };
    if (c.kind === 'empty') return { ...base, status: 'empty', message: 'Nu are index nou și nici consum: rândul nu se salvează.' };
    inputConsumption = c.value;
    raw = c.rawValue;
  }

  // The meter: chosen by hand, else matched.
  let target: ImportTarget | null = null;
  let matchKind: MatchKind | null = null;
  let fuzzy = false;
  let candidates: ImportTarget[] = [];
  const manual = edits.meterId ? index.byId.get(edits.meterId) : undefined;
  if (manual) {
    target = manual;
    matchKind = 'manual';
  } else {
    const m = matchRow(row, index);
    if (!m.ok) return { ...base, status: m.status, message: m.message, candidates: m.candidates, inputConsumption };
    target = m.target;
    matchKind = m.kind;
    fuzzy = m.fuzzy;
  }

  const oldIndex = target.oldIndex;
  const newIndex = inputConsumption !== null ? round3(oldIndex + inputConsumption) : (value as number);
  const consumption = round3(newIndex - oldIndex);
  let note = '';
  if (inputConsumption !== null)
    note += ` Consum introdus direct: index calculat ${fmt3(newIndex)} (${fmt3(oldIndex)} + ${fmt3(inputConsumption)}).`;
  if (raw !== undefined) note += ` Rotunjit la 3 zecimale (era ${String(raw).replace('.', ',')}).`;
  const fileOld = readValue(row.fields.oldIndex);
  const evaluated: EvaluatedRow = {
    ...base,
    target,
    matchKind,
    candidates,
    newIndex,
    oldIndex,
    consumption,
    inputConsumption,
    mode: target.hasReading ? 'replace' : 'new',
    fileOldDiffers: fileOld.kind === 'value' && Math.abs(fileOld.value - oldIndex) > 0.0005,
  };
  const acked = Boolean(edits.ack);

  if (target.hasReading && !edits.replace)
    return {
      ...evaluated,
      status: 'exists',
      message: 'Contorul are deja o citire în luna aleasă. Rămâne cum e, dacă nu alegi „Înlocuiește”.',
    };

  if (newIndex < oldIndex - 0.0005) {
    if (!acked)
      return {
        ...evaluated,
        status: 'decrease',
        needsAck: true,
        message: `Indexul scade: ${fmt3(newIndex)} după ${fmt3(oldIndex)}. E un contor schimbat/resetat sau o greșeală de citire?${note}`,
      };
    // A reset meter counts from zero: what it shows now is the month's consumption.
    return {
      ...evaluated,
      status: 'decrease',
      apply: true,
      consumption: newIndex,
      message: `Contor resetat sau înlocuit (confirmat): ${fmt3(newIndex)} după ${fmt3(oldIndex)}. Consumul se socotește ${fmt3(newIndex)}.`,
    };
  }

  if (row.origin === 'ocr' && fuzzy && matchKind !== 'manual' && !acked)
    return {
      ...evaluated,
      status: 'review',
      needsAck: true,
      message: `Seria citită „${row.fields.serial}” seamănă cu „${target.serial ?? ''}”, dar nu e identică. Verifică pe document și confirmă.${note}`,
    };

  if (target.soleOfPair) {
    const history = historyOf(target);
    const anomaly = anomalyOf({ consumption, history, unit: target.unit });
    let spike: string | null = anomaly ? anomaly.message : null;
    if (!anomaly) {
      const positive = history.filter((v): v is number => v != null && v > 0);
      if (positive.length >= 1 && positive.length <= 2) {
        const max = Math.max(...positive);
        if (consumption > 10 * max && consumption - max > 2)
          spike = `Consum de ${withUnit(consumption, target.unit)}, de peste 10 ori cât consumul recent al contorului (${withUnit(max, target.unit)}).`;
      }
    }
    if (spike !== null) {
      // A file typed by people is saved flagged; a reading the OCR made waits for a confirmation.
      const needsAck = row.origin === 'ocr';
      return { ...evaluated, status: 'spike', needsAck: needsAck && !acked, apply: !needsAck || acked, message: spike + note };
    }
  }

  if (Math.abs(consumption) < 0.0005)
    return { ...evaluated, status: 'unchanged', apply: true, message: `Indexul nu s-a schimbat față de ${fmt3(oldIndex)}: consum 0.${note}` };

  return { ...evaluated, status: 'ready', apply: true, message: note.trim() };
}

/** Rows naming the same meter twice or more become duplicates until one of them is kept. */
export function markDuplicates(rows: EvaluatedRow[]): EvaluatedRow[] {
  const groups = new Map<string, EvaluatedRow[]>();
  for (const r of rows) {
    if (!r.target || r.status === 'excluded' || r.status === 'empty' || r.status === 'invalid') continue;
    const list = groups.get(r.target.meterId);
    if (list) list.push(r);
    else groups.set(r.target.meterId, [r]);
  }
  const duplicate = new Map<EvaluatedRow, { message: string; group: string }>();
  for (const [meterId, list] of groups) {
    if (list.length < 2) continue;
    const srcs = list.map((r) => r.row.src).join(', ');
    const message = `Contorul apare de ${list.length} ori (rândurile ${srcs}). Păstrează un singur rând.`;
    for (const r of list) duplicate.set(r, { message, group: meterId });
  }
  return rows.map((r) => {
    const d = duplicate.get(r);
    return d ? { ...r, status: 'duplicate', message: d.message, apply: false, needsAck: false, dupGroup: d.group } : r;
  });
}

/** "Doar acesta": the other rows of the group are excluded. */
export function keepOnly(rows: EvaluatedRow[], kept: EvaluatedRow, edits: Map<number, RowEdits>): Map<number, RowEdits> {
  const next = new Map(edits);
  for (const r of rows) {
    if (r === kept || r.dupGroup === null || r.dupGroup !== kept.dupGroup) continue;
    next.set(r.row.id, { ...(next.get(r.row.id) ?? {}), excluded: true });
  }
  return next;
}

/** A folded search over what a row says and the meter it matched. */
export function rowMatchesSearch(r: EvaluatedRow, query: string): boolean {
  const q = foldText(query).trim();
  if (q === '') return true;
  const f = r.row.fields;
  return [f.apartment, f.serial, f.building, f.staircase, f.utility, r.target ? targetLabel(r.target) : '']
    .some((text) => foldText(text).includes(q));
}

// ---------------------------------------------------------------------------------------------------
// The review step's cards and filters

export const STATUS_LABELS: Record<RowStatus, string> = {
  ready: 'Gata',
  unchanged: 'Neschimbat',
  decrease: 'Index mai mic decât cel anterior',
  spike: 'Consum neobișnuit',
  review: 'De verificat',
  notfound: 'Contor negăsit',
  ambiguous: 'Ambiguu',
  duplicate: 'Duplicat în fișier',
  invalid: 'Valoare invalidă',
  exists: 'Există deja',
  empty: 'Necompletat',
  excluded: 'Exclus',
};

const CONFIRMED_LABELS: Partial<Record<RowStatus, string>> = { decrease: 'Contor resetat', spike: 'Consum confirmat', review: 'Verificat' };

export type BadgeTone = 'ok' | 'neutral' | 'warn' | 'info' | 'danger';

/** A row's badge: its label (a confirmed warning says so) and tone. */
export function statusBadge(r: EvaluatedRow): { label: string; tone: BadgeTone } {
  const warn = r.status === 'decrease' || r.status === 'spike' || r.status === 'review';
  if (warn && r.acked && CONFIRMED_LABELS[r.status]) return { label: CONFIRMED_LABELS[r.status]!, tone: 'info' };
  if (r.status === 'exists' && r.mode === 'replace' && r.apply) return { label: 'Înlocuiește', tone: 'info' };
  const tone: BadgeTone =
    r.status === 'ready' ? 'ok'
      : warn ? 'warn'
        : r.status === 'notfound' || r.status === 'ambiguous' || r.status === 'duplicate' || r.status === 'invalid' ? 'danger'
          : r.status === 'exists' ? 'info'
            : 'neutral';
  return { label: STATUS_LABELS[r.status], tone };
}

export type ReviewFilter = 'filled' | 'all' | 'apply' | 'check' | 'problems' | 'skipped' | `status:${RowStatus}`;

const PROBLEMS: RowStatus[] = ['notfound', 'ambiguous', 'duplicate', 'invalid'];
const SKIPPED: RowStatus[] = ['exists', 'empty', 'excluded'];

export function needsCheck(r: EvaluatedRow): boolean {
  return r.needsAck && !r.acked && (r.status === 'decrease' || r.status === 'spike' || r.status === 'review');
}

export function inFilter(r: EvaluatedRow, filter: ReviewFilter): boolean {
  switch (filter) {
    case 'filled': return r.status !== 'empty';
    case 'all': return true;
    case 'apply': return r.apply;
    case 'check': return needsCheck(r);
    case 'problems': return PROBLEMS.includes(r.status);
    case 'skipped': return SKIPPED.includes(r.status);
    default: return r.status === filter.slice('status:'.length);
  }
}

export interface ReviewCounts {
  total: number;
  filled: number;
  apply: number;
  replacements: number;
  check: number;
  problems: number;
  skipped: number;
}

export function reviewCounts(rows: EvaluatedRow[]): ReviewCounts {
  const c: ReviewCounts = { total: rows.length, filled: 0, apply: 0, replacements: 0, check: 0, problems: 0, skipped: 0 };
  for (const r of rows) {
    if (r.status !== 'empty') c.filled++;
    if (r.apply) {
      c.apply++;
      if (r.mode === 'replace') c.replacements++;
    }
    if (needsCheck(r)) c.check++;
    if (PROBLEMS.includes(r.status)) c.problems++;
    if (SKIPPED.includes(r.status)) c.skipped++;
  }
  return c;
}

/** The review goes straight on when the titles give a value column and a way to find the meter. */
export function headerGoodEnough(mapping: Partial<Record<string, number>>, score: number): boolean {
  const value = mapping.newIndex !== undefined || mapping.consumption !== undefined;
  const meter = mapping.serial !== undefined || mapping.apartment !== undefined;
  return value && meter && score >= 5;
}

/** Spreadsheet column letters: 0 → A, 25 → Z, 26 → AA. */
export function columnLetter(index: number): string {
  let n = index + 1;
  let out = '';
  while (n > 0) {
    const rem = (n - 1) % 26;
    out = String.fromCharCode(65 + rem) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}
