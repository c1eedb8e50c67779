// Consumption conventions as the screens show and send them: the record read from the service, its
// labels (apartment, unit, rule, status, months), the filters of the association's list, the
// creation request with its checks and the footer's state, the edit and end bodies, the error text
// of a refused write and the CSV export.
import { ApiError, errorMessage } from '../../core/api';
import { compareApartmentNumbers, countWithDe, foldText, MONTH_NAMES, parseAmount, pluralRo, toCsv } from '../../core/format';
import type { Tone } from '../../core/toolkit';
import { typeUnit } from '../_meters-shared/utilityTypes';

// ---------------------------------------------------------------- the record

export type RuleType = 'fixed' | 'per_person' | 'average' | 'copy_previous';
export type ConventionStatus = 'active' | 'scheduled' | 'ended';

export interface ApartmentRef {
  id: string | null;
  number: string;
  building: string | null;
  staircase: string | null;
}

export interface Convention {
  id: string;
  apartment: ApartmentRef | null;
  utilityTypeId: string;
  utilityName: string | null;
  utilityUnit: string | null;
  ruleType: string;
  monthlyValue: number | null;
  perPersonValue: number | null;
  averageMonths: number | null;
  isAuto: boolean;
  autoSource: string | null;
  referenceMonth: string | null;
  referenceQuantity: number | null;
  validFrom: string | null;
  validUntil: string | null;
  status: ConventionStatus;
  reason: string | null;
  approvedBy: string | null;
  approvedAt: string | null;
  createdByName: string | null;
}

type Json = Record<string, unknown>;

function obj(v: unknown): Json | null {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Json) : null;
}

function text(v: unknown): string | null {
  if (v === null || v === undefined) return null;
  const t = String(v).trim();
  return t === '' ? null : t;
}

function num(v: unknown): number | null {
  if (v === null || v === undefined || v === '') return null;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : null;
}

function nameOf(v: unknown): string | null {
  const o = obj(v);
  return o ? text(o.name) : text(v);
}

export function readApartmentRef(raw: unknown): ApartmentRef | null {
  const a = obj(raw);
  if (!a || a.number == null) return null;
  return { id: text(a.id), number: String(a.number), building: nameOf(a.building), staircase: nameOf(a.staircase) };
}

export function readStatus(v: unknown): ConventionStatus {
  return v === 'scheduled' || v === 'ended' ? v : 'active';
}

export function readConvention(raw: unknown): Convention {
  const c = obj(raw) ?? {};
  const type = obj(c.utility_type) ?? {};
  return {
    id: String(c.id ?? ''),
    apartment: readApartmentRef(c.apartment),
    utilityTypeId: String(c.utility_type_id ?? type.id ?? ''),
    utilityName: text(type.name),
    utilityUnit: text(type.unit),
    ruleType: String(c.rule_type ?? 'fixed'),
    monthlyValue: num(c.monthly_value),
    perPersonValue: num(c.per_person_value),
    averageMonths: num(c.average_months),
    isAuto: c.is_auto === true,
    autoSource: text(c.auto_source),
    referenceMonth: text(c.reference_month),
    referenceQuantity: num(c.reference_quantity),
    validFrom: text(c.valid_from),
    validUntil: text(c.valid_until),
    status: readStatus(c.status),
    reason: text(c.reason),
    approvedBy: text(c.approved_by),
    approvedAt: text(c.approved_at),
    createdByName: text(c.created_by_name),
  };
}

// ---------------------------------------------------------------- labels

const quantityFormat = new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 3 });
const threeDecimals = new Intl.NumberFormat('ro-RO', { minimumFractionDigits: 3, maximumFractionDigits: 3 });

/** A quantity with at most three decimals, Romanian style: 3.5 → "3,5", 1234.5678 → "1.234,568". */
export function formatValue(v: number | null | undefined): string {
  return v == null || !Number.isFinite(v) ? '—' : quantityFormat.format(v);
}

/** A quantity with exactly three decimals: 6 → "6,000". */
export function formatThree(v: number | null | undefined): string {
  return v == null || !Number.isFinite(v) ? '—' : threeDecimals.format(v);
}

function withWord(word: string, name: string): string {
  return foldText(name).startsWith(foldText(word)) ? name : `${word} ${name}`;
}

/** "Ap. 12 · Bloc A · Scara 1"; the word is not repeated when the name already starts with it. */
export function apartmentLabel(a: Pick<ApartmentRef, 'number' | 'building' | 'staircase'> | null | undefined): string {
  if (!a) return '—';
  let out = `Ap. ${a.number}`;
  if (a.building) out += ` · ${withWord('Bloc', a.building)}`;
  if (a.staircase) out += ` · ${withWord('Scara', a.staircase)}`;
  return out;
}

export function unitOf(c: Pick<Convention, 'utilityUnit'>): string {
  return typeUnit(c.utilityUnit);
}

export function ruleLabel(c: Pick<Convention, 'isAuto' | 'ruleType'>): string {
  if (c.isAuto) return 'Media automată';
  if (c.ruleType === 'per_person') return 'Pe persoană';
  if (c.ruleType === 'average') return 'Media lunilor';
  return 'Cantitate fixă';
}

export function ruleDescription(c: Convention): string {
  const unit = unitOf(c);
  if (c.isAuto) {
    const n = c.autoSource === 'avg_6m' ? 6 : c.averageMonths ?? 6;
    return `media ultimelor ${n} luni (automat)`;
  }
  if (c.ruleType === 'per_person') return `${formatValue(c.perPersonValue)} ${unit} / persoană / lună`;
  if (c.ruleType === 'average') return `media ultimelor ${c.averageMonths ?? 6} luni cu citire`;
  return `${formatValue(c.monthlyValue)} ${unit} / lună`;
}

export const STATUS_PILLS: Record<ConventionStatus, { label: string; tone: Tone }> = {
  active: { label: 'Activă', tone: 'ok' },
  scheduled: { label: 'Programată', tone: 'info' },
  ended: { label: 'Încheiată', tone: 'neutral' },
};

export function statusPill(status: unknown): { label: string; tone: Tone } {
  return STATUS_PILLS[readStatus(status)];
}

/** "2026-11" or "2026-11-30" → "noi. 2026"; nothing → "nedefinit". */
export function monthText(date: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})/.exec(date ?? '');
  const month = m ? Number(m[2]) : 0;
  if (!m || month < 1 || month > 12) return 'nedefinit';
  return `${MONTH_NAMES[month - 1].toLowerCase().slice(0, 3)}. ${m[1]}`;
}

/** "2026-11-30" → "2026-11"; null stays null. */
export function monthOf(date: string | null | undefined): string | null {
  const m = /^(\d{4}-\d{2})/.exec(date ?? '');
  return m ? m[1] : null;
}

/** The last day of a "YYYY-MM" month: "2026-12" → "2026-12-31", "2028-02" → "2028-02-29". */
export function lastDayOf(month: string): string {
  const [y, m] = month.split('-').map(Number);
  const days = new Date(Date.UTC(y, m, 0)).getUTCDate();
  return `${month}-${String(days).padStart(2, '0')}`;
}

/** "2026-03" from a year and month. */
export function monthKey(year: number, month: number): string {
  return `${year}-${String(month).padStart(2, '0')}`;
}

/** The period as the list shows it: "ian. 2026 – nedefinit", or "… – dec. 2026" without a start. */
export function periodText(c: Pick<Convention, 'validFrom' | 'validUntil'>): string {
  return `${c.validFrom ? monthText(c.validFrom) : '…'} – ${monthText(c.validUntil)}`;
}

/** The reason and approval as the panel shows them. */
export function approvalText(c: Convention): string {
  const parts: string[] = [];
  if (c.approvedBy) parts.push(`Aprobat: ${c.approvedBy}${c.approvedAt ? ` (${c.approvedAt})` : ''}`);
  if (c.createdByName) parts.push(`Introdusă de ${c.createdByName}`);
  return parts.join(' · ');
}

// ---------------------------------------------------------------- the association's list

export type StatusFilter = ConventionStatus;

export interface ListFilters {
  status: StatusFilter;
  utility: string;
  building: string;
  staircase: string;
  q: string;
}

export const NO_FILTERS: ListFilters = { status: 'active', utility: '', building: '', staircase: '', q: '' };

/** A status other than active counts, and each other filter in use. */
export function activeFilterCount(f: ListFilters): number {
  return (f.status !== 'active' ? 1 : 0) + [f.utility, f.building, f.staircase, f.q.trim()].filter((v) => v !== '').length;
}

export function resetLabel(f: ListFilters): string {
  return `Șterge filtrele (${activeFilterCount(f)})`;
}

export function filterConventions(list: readonly Convention[], f: ListFilters): Convention[] {
  const q = foldText(f.q.trim());
  return list
    .filter((c) => c.status === f.status)
    .filter((c) => !f.utility || c.utilityTypeId === f.utility)
    .filter((c) => !f.building || c.apartment?.building === f.building)
    .filter((c) => !f.staircase || c.apartment?.staircase === f.staircase)
    .filter((c) => !q || foldText([c.apartment?.number, c.reason, c.approvedBy].filter(Boolean).join(' ')).includes(q))
    .sort((a, b) => compareApartmentNumbers(a.apartment?.number, b.apartment?.number));
}

export interface Option {
  value: string;
  label: string;
}

const collator = new Intl.Collator('ro', { sensitivity: 'base', numeric: true });
const byLabel = (a: Option, b: Option) => collator.compare(a.label, b.label);

/** The utilities, buildings and (of the chosen building) staircases present in the list. */
export function listOptions(list: readonly Convention[], building: string): { utilities: Option[]; buildings: Option[]; staircases: Option[] } {
  const utilities = new Map<string, string>();
  const buildings = new Set<string>();
  const staircases = new Set<string>();
  for (const c of list) {
    if (c.utilityTypeId) utilities.set(c.utilityTypeId, c.utilityName ?? 'Utilitate');
    const b = c.apartment?.building;
    if (b) buildings.add(b);
    if (c.apartment?.staircase && (!building || b === building)) staircases.add(c.apartment.staircase);
  }
  return {
    utilities: [...utilities].map(([value, label]) => ({ value, label })).sort(byLabel),
    buildings: [...buildings].map((b) => ({ value: b, label: withWord('Bloc', b) })).sort(byLabel),
    staircases: building ? [...staircases].map((s) => ({ value: s, label: withWord('Scara', s) })).sort(byLabel) : [],
  };
}

/** The panel's order: newest start first. */
export function newestFirst(list: readonly Convention[]): Convention[] {
  return [...list].sort((a, b) => (b.validFrom ?? '').localeCompare(a.validFrom ?? ''));
}

// ---------------------------------------------------------------- CSV

export const CSV_HEADER = [
  'Apartament', 'Utilitate', 'Regulă', 'Cantitate', 'Unitate', 'Luna referință', 'Cantitate luna referință',
  'De la', 'Până la', 'Stare', 'Motiv', 'Aprobat de', 'Data aprobării', 'Creat de',
];

/** Three decimals at most with a decimal comma and no grouping: 1234.5678 → "1234,568". */
function csvNumber(v: number | null): string {
  if (v == null) return '';
  return String(Math.round(v * 1000) / 1000).replace('.', ',');
}

function ruleValue(c: Convention): { value: number | null; unit: string } {
  const unit = unitOf(c);
  if (c.ruleType === 'per_person') return { value: c.perPersonValue, unit: `${unit}/persoană/lună` };
  if (c.ruleType === 'average' || c.isAuto) return { value: c.isAuto && c.averageMonths == null ? 6 : c.averageMonths, unit: 'luni' };
  return { value: c.monthlyValue, unit: `${unit}/lună` };
}

/** Header and one row per convention; the shared writer neutralises formula-looking cells. */
export function csvRows(list: readonly Convention[]): string[][] {
  return [
    CSV_HEADER,
    ...list.map((c) => {
      const rule = ruleValue(c);
      return [
        apartmentLabel(c.apartment),
        c.utilityName ?? '',
        ruleLabel(c),
        csvNumber(rule.value),
        rule.unit,
        c.referenceMonth ?? '',
        csvNumber(c.referenceQuantity),
        monthOf(c.validFrom) ?? '',
        monthOf(c.validUntil) ?? 'nedefinit',
        STATUS_PILLS[c.status].label,
        c.reason ?? '',
        c.approvedBy ?? '',
        c.approvedAt ?? '',
        c.isAuto ? 'sistem' : c.createdByName ?? '',
      ];
    }),
  ];
}

export function conventionsCsv(list: readonly Convention[]): string {
  return toCsv(csvRows(list));
}

export function csvFileName(today: string): string {
  return `conventii-consum-${today}.csv`;
}

export function exportedText(n: number): string {
  return `${n} ${pluralRo(n, 'convenție', 'convenții', 'de convenții')}`;
}

// ---------------------------------------------------------------- errors

/** The message, then " Conflicte: " with at most four "apartment (conflict)" joined by "; " and a full stop. */
export function conventionErrorText(error: unknown): string {
  const body = error instanceof ApiError ? obj(error.body) : null;
  const message = error instanceof ApiError || error instanceof Error ? errorMessage(error, 'Acțiunea nu a reușit.') : 'Acțiunea nu a reușit.';
  const conflicts = Array.isArray(body?.conflicts) ? (body!.conflicts as unknown[]) : [];
  if (conflicts.length === 0) return message;
  const parts = conflicts.slice(0, 4).map((raw) => {
    const c = obj(raw) ?? {};
    const who = text(c.apartment) ?? (c.apartment_id != null ? `Ap. #${c.apartment_id}` : 'Apartament');
    const what = text(c.conflict);
    return what ? `${who} (${what})` : who;
  });
  return `${message} Conflicte: ${parts.join('; ')}.`;
}

// ---------------------------------------------------------------- creation

export interface RuleOption {
  value: RuleType;
  label: string;
  hint: string;
}

export const RULES: readonly RuleOption[] = [
  { value: 'fixed', label: 'Cantitate fixă', hint: 'Aceeași cantitate în fiecare lună (de ex. 4 mc / lună)' },
  { value: 'per_person', label: 'Pe persoană', hint: 'Cantitate pe persoana declarată, pe lună (de ex. 3 mc × persoane)' },
  { value: 'average', label: 'Media lunilor', hint: 'Media consumului din ultimele luni cu citire reală' },
  { value: 'copy_previous', label: 'Ca luna trecută', hint: 'Copiază consumul lunii dinainte ca cantitate fixă' },
];

export const VALUE_PROBLEM = 'Introdu un număr, 0 sau mai mare.';
export const MONTHS_PROBLEM = 'Între 1 și 24 de luni.';
export const REASON_PROBLEM = 'Motivul e obligatoriu (cel puțin 3 caractere).';
export const END_PROBLEM = 'Luna de sfârșit e înaintea celei de început.';

export interface CreationDraft {
  utilityTypeId: string;
  apartmentIds: readonly string[];
  ruleType: RuleType;
  /** The typed value: quantity for fixed and per person, months for the average. */
  value: string;
  fromMonth: string;
  openEnded: boolean;
  toMonth: string;
  reason: string;
  approvedBy: string;
  approvedAt: string;
}

/** A typed quantity: a number of 0 or more, else null. */
export function readQuantity(typed: string): number | null {
  const v = parseAmount(typed);
  return v != null && v >= 0 ? v : null;
}

/** A typed number of months: a whole number from 1 to 24, else null. */
export function readMonths(typed: string): number | null {
  const t = typed.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return n >= 1 && n <= 24 ? n : null;
}

/** What is wrong with the rule's value and the period; empty when they are usable. */
export function ruleProblems(d: Pick<CreationDraft, 'ruleType' | 'value' | 'fromMonth' | 'openEnded' | 'toMonth'>): Record<string, string> {
  const out: Record<string, string> = {};
  if ((d.ruleType === 'fixed' || d.ruleType === 'per_person') && readQuantity(d.value) == null) out.value = VALUE_PROBLEM;
  if (d.ruleType === 'average' && readMonths(d.value) == null) out.value = MONTHS_PROBLEM;
  if (!d.openEnded && d.toMonth < d.fromMonth) out.toMonth = END_PROBLEM;
  return out;
}

export function reasonProblem(reason: string): string | null {
  return [...reason.trim()].length >= 3 ? null : REASON_PROBLEM;
}

/** The request previewed and created, or null while it is incomplete or holds a bad value. */
export function creationRequest(d: CreationDraft): Record<string, unknown> | null {
  if (!d.utilityTypeId || d.apartmentIds.length === 0 || !d.fromMonth) return null;
  if (Object.keys(ruleProblems(d)).length > 0) return null;
  const body: Record<string, unknown> = {
    utility_type_id: idValue(d.utilityTypeId),
    apartment_ids: d.apartmentIds.map(idValue),
    rule_type: d.ruleType,
    from_month: d.fromMonth,
  };
  if (!d.openEnded) body.to_month = d.toMonth;
  if (d.ruleType === 'fixed') body.monthly_value = readQuantity(d.value);
  if (d.ruleType === 'per_person') body.per_person_value = readQuantity(d.value);
  if (d.ruleType === 'average') body.average_months = readMonths(d.value);
  return body;
}

/** The bulk body: the request plus reason, approval and the skip, each left out when empty or false. */
export function bulkBody(request: Record<string, unknown>, d: CreationDraft, skipConflicts: boolean): Record<string, unknown> {
  const body = { ...request, reason: d.reason.trim() };
  if (d.approvedBy.trim()) Object.assign(body, { approved_by: d.approvedBy.trim() });
  if (d.approvedAt) Object.assign(body, { approved_at: d.approvedAt });
  if (skipConflicts) Object.assign(body, { skip_conflicts: true });
  return body;
}

/** The service numbers its records; the screens key them as text. */
function idValue(id: string): string | number {
  return /^\d+$/.test(id) ? Number(id) : id;
}

export interface PreviewRow {
  apartment: ApartmentRef | null;
  persons: number | null;
  quantity: number;
  conflict: string | null;
  hasReading: boolean;
  note: string | null;
}

export interface Preview {
  rows: PreviewRow[];
  count: number;
  withReading: number;
  conflicts: number;
  totalQuantity: number;
}

export function readPreview(raw: unknown): Preview {
  const p = obj(raw) ?? {};
  const rows = (Array.isArray(p.rows) ? p.rows : []).map((r) => {
    const o = obj(r) ?? {};
    return {
      apartment: readApartmentRef(o.apartment),
      persons: num(o.persons),
      quantity: num(o.quantity) ?? 0,
      conflict: text(o.conflict),
      hasReading: o.has_reading === true,
      note: text(o.note),
    };
  });
  return {
    rows,
    count: num(p.count) ?? rows.length,
    withReading: num(p.with_reading) ?? rows.filter((r) => r.hasReading).length,
    conflicts: num(p.conflicts) ?? rows.filter((r) => r.conflict).length,
    totalQuantity: num(p.total_quantity) ?? 0,
  };
}

/** k = preview count − conflicts; "Creează 7 convenții", or just "Creează" at 0. */
export function createLabel(k: number): string {
  return k > 0 ? `Creează ${k} ${pluralRo(k, 'convenție', 'convenții', 'de convenții')}` : 'Creează';
}

export function creatableCount(preview: Preview | null): number {
  return preview ? Math.max(0, preview.count - preview.conflicts) : 0;
}

export interface FooterState {
  complete: boolean;
  reasonOk: boolean;
  preview: Preview | null;
  previewFailed: boolean;
  previewLoading: boolean;
  skipConflicts: boolean;
}

/** Create is offered only for a complete request with a reason, a loaded preview, something to create,
 *  and conflicts either absent or skipped. */
export function canCreate(s: FooterState): boolean {
  if (!s.complete || !s.reasonOk || !s.preview || s.previewFailed || s.previewLoading) return false;
  if (creatableCount(s.preview) <= 0) return false;
  return s.preview.conflicts === 0 || s.skipConflicts;
}

export function chosenText(n: number): string {
  return n === 0 ? 'Niciun apartament ales' : `${countWithDe(n, 'apartament', 'apartamente')} ${pluralRo(n, 'ales', 'alese', 'alese')}`;
}

export function conflictSentence(n: number): string {
  return `${n} ${pluralRo(n, 'apartament are', 'apartamente au', 'de apartamente au')} deja o convenție pe aceeași utilitate în perioada aleasă. Încheie-o mai întâi din lista de convenții sau sari peste ele.`;
}

export function previewSummary(p: Preview): string {
  const head = countWithDe(p.count, 'apartament', 'apartamente');
  return p.withReading > 0 ? `${head} · ${p.withReading} cu citire în lună` : head;
}

export function createdToast(created: number, skipped: number): { title: string; description?: string } {
  const title = `${countWithDe(created, 'convenție creată', 'convenții create')}`;
  return skipped > 0 ? { title, description: `${skipped} sărite (conflicte)` } : { title };
}

// ---------------------------------------------------------------- the sheet's apartments

export type ApartmentState = 'reading' | 'convention' | 'missing' | 'nometer';

export const STATE_PILLS: Record<ApartmentState, { label: string; tone: Tone }> = {
  reading: { label: 'are citire', tone: 'ok' },
  convention: { label: 'are convenție', tone: 'info' },
  missing: { label: 'fără citire', tone: 'warn' },
  nometer: { label: 'fără contor', tone: 'warn' },
};

export interface SheetApartment {
  id: string;
  number: string;
  building: string | null;
  staircase: string | null;
  active: boolean;
}

export function stateOf(states: ReadonlyMap<string, string>, id: string): ApartmentState {
  const s = states.get(id);
  return s === 'reading' || s === 'convention' || s === 'missing' ? s : 'nometer';
}

/** Active apartments ordered by building and staircase names, then number. */
export function orderApartments(list: readonly SheetApartment[]): SheetApartment[] {
  return list
    .filter((a) => a.active)
    .sort(
      (a, b) =>
        collator.compare(a.building ?? '', b.building ?? '') ||
        collator.compare(a.staircase ?? '', b.staircase ?? '') ||
        compareApartmentNumbers(a.number, b.number),
    );
}

export function shownApartments(list: readonly SheetApartment[], f: { building: string; staircase: string; q: string }): SheetApartment[] {
  const q = foldText(f.q.trim());
  return list.filter(
    (a) =>
      (!f.building || a.building === f.building) &&
      (!f.staircase || a.staircase === f.staircase) &&
      (!q || foldText(a.number).includes(q)),
  );
}

/** The shown apartments with neither a reading nor a convention in the month (those without a meter too). */
export function withoutReading(shown: readonly SheetApartment[], states: ReadonlyMap<string, string>): string[] {
  return shown.filter((a) => {
    const s = stateOf(states, a.id);
    return s === 'missing' || s === 'nometer';
  }).map((a) => a.id);
}

// ---------------------------------------------------------------- edit and end

export interface EditDraft {
  value: string;
  openEnded: boolean;
  toMonth: string;
  reason: string;
  approvedBy: string;
  approvedAt: string;
}

/** The value shown for editing, with a decimal comma. */
export function valueText(c: Convention): string {
  const v = c.ruleType === 'per_person' ? c.perPersonValue : c.ruleType === 'average' ? c.averageMonths : c.monthlyValue;
  return v == null ? '' : String(v).replace('.', ',');
}

export function editDraft(c: Convention, currentMonth: string): EditDraft {
  return {
    value: c.isAuto ? '' : valueText(c),
    openEnded: c.validUntil == null,
    toMonth: monthOf(c.validUntil) ?? currentMonth,
    reason: c.reason ?? '',
    approvedBy: c.approvedBy ?? '',
    approvedAt: c.approvedAt ?? '',
  };
}

/** The PUT body, or the problems under the fields. Automatic conventions carry no value field. */
export function editBody(c: Convention, d: EditDraft): { body: Record<string, unknown> | null; problems: Record<string, string> } {
  const problems: Record<string, string> = {};
  const body: Record<string, unknown> = {
    reason: d.reason.trim(),
    approved_by: d.approvedBy.trim() || null,
    approved_at: d.approvedAt || null,
    valid_until: d.openEnded ? null : lastDayOf(d.toMonth),
  };
  if (!c.isAuto) {
    if (c.ruleType === 'average') {
      const v = parseAmount(d.value);
      if (v == null || v < 0) problems.value = VALUE_PROBLEM;
      else if (Math.round(v) < 1 || Math.round(v) > 24) problems.value = MONTHS_PROBLEM;
      else body.average_months = Math.round(v);
    } else {
      const v = readQuantity(d.value);
      if (v == null) problems.value = VALUE_PROBLEM;
      else body[c.ruleType === 'per_person' ? 'per_person_value' : 'monthly_value'] = v;
    }
  }
  const reason = reasonProblem(d.reason);
  if (reason) problems.reason = reason;
  const from = monthOf(c.validFrom);
  if (!d.openEnded && from && d.toMonth < from) problems.toMonth = END_PROBLEM;
  return { body: Object.keys(problems).length ? null : body, problems };
}

/** The end dialog's default: the later of the convention's start month and the current month. */
export function defaultEndMonth(c: Convention, currentMonth: string): string {
  const from = monthOf(c.validFrom);
  return from && from > currentMonth ? from : currentMonth;
}

/** The years offered by a month picker: three back to one ahead, plus the chosen one. */
export function yearsAround(current: number, chosen: number | null): number[] {
  const years = new Set<number>([current - 3, current - 2, current - 1, current, current + 1]);
  if (chosen != null && Number.isFinite(chosen)) years.add(chosen);
  return [...years].sort((a, b) => a - b);
}
