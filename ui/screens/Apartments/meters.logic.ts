// The meters of a unit, without React: reading the service's records, the utility types' order and
// labels, grouping, the card's texts and verification mark, and the four dialogs' defaults, checks and
// bodies (new or edited meter, replacement, taking out of use, one reading).
import { ApiError, errorMessage } from '../../core/api';
import { formatDate, formatDecimal, formatDecimalPlain, monthName, parseAmount, periodIndex, pluralRo } from '../../core/format';

export interface UtilityType {
  id: string;
  label: string;
  unit: string;
  generic: boolean;
}

export interface Meter {
  id: string;
  utilityTypeId: string;
  serial: string;
  initialIndex: number | null;
  installDate: string;
  location: string;
  status: string;
  calibrationDate: string;
  nextCalibrationDate: string;
  notes: string;
  isActive: boolean;
  latest: { index: number | null; year: number; month: number } | null;
  deactivationReason: string;
  deactivatedAt: string;
  finalIndex: number | null;
  replacedById: string;
}

export interface Period {
  year: number;
  month: number;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function num(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/** "Contor", optionally followed by blanks and digits, in any case: a type imported without a name. */
export function isGenericTypeName(name: string): boolean {
  return /^contor\s*\d*$/i.test(name.trim());
}

export function parseUtilityTypes(raw: unknown): UtilityType[] {
  const list = Array.isArray(raw) ? raw : [];
  const out: UtilityType[] = [];
  for (const item of list) {
    if (!item || typeof item !== 'object') continue;
    const r = item as Record<string, unknown>;
    const id = text(r.id);
    if (!id) continue;
    const label = text(r.name).trim() || 'Contor';
    out.push({ id, label, unit: text(r.unit).trim() || 'mc', generic: isGenericTypeName(label) });
  }
  return sortUtilityTypes(out);
}

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** Named types by Romanian collation (numbers compared as numbers, case and accents ignored), generic ones last. */
export function sortUtilityTypes(types: UtilityType[]): UtilityType[] {
  return [...types].sort((a, b) => (a.generic === b.generic ? collator.compare(a.label, b.label) : a.generic ? 1 : -1));
}

export function parseMeter(raw: unknown): Meter | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const id = text(r.id);
  if (!id) return null;
  let latest: Meter['latest'] = null;
  const lr = r.latest_reading as Record<string, unknown> | null | undefined;
  if (lr && typeof lr === 'object') {
    const p = (lr.period ?? {}) as Record<string, unknown>;
    const year = num(p.year);
    const month = num(p.month);
    if (year !== null && month !== null) latest = { index: num(lr.index_value), year, month };
  }
  return {
    id,
    utilityTypeId: text(r.utility_type_id),
    serial: text(r.serial_number).trim(),
    initialIndex: num(r.initial_index),
    installDate: text(r.install_date).slice(0, 10),
    location: text(r.location),
    status: text(r.status) || 'functional',
    calibrationDate: text(r.calibration_date).slice(0, 10),
    nextCalibrationDate: text(r.next_calibration_date).slice(0, 10),
    notes: text(r.notes),
    isActive: r.is_active !== false,
    latest,
    deactivationReason: text(r.deactivation_reason),
    deactivatedAt: text(r.deactivated_at).slice(0, 10),
    finalIndex: num(r.final_index),
    replacedById: text(r.replaced_by_meter_id),
  };
}

export function parseMeters(raw: unknown): Meter[] {
  return (Array.isArray(raw) ? raw : []).map(parseMeter).filter((m): m is Meter => m !== null);
}

export const LOCATION_OPTIONS = [
  { value: 'baie', label: 'Baie' },
  { value: 'baie_2', label: 'Baie 2' },
  { value: 'bucatarie', label: 'Bucătărie' },
  { value: 'bucatarie_2', label: 'Bucătărie 2' },
  { value: 'hol', label: 'Hol' },
  { value: 'altul', label: 'Altul' },
];

export const STATUS_OPTIONS = [
  { value: 'functional', label: 'Funcțional' },
  { value: 'defect', label: 'Defect' },
  { value: 'sigiliu_rupt', label: 'Sigiliu rupt' },
  { value: 'lipsa', label: 'Lipsă' },
];

/** A known location code's label; any other text as it is. */
export function locationLabel(code: string): string {
  return LOCATION_OPTIONS.find((o) => o.value === code)?.label ?? code;
}

export function statusLabel(code: string): string {
  return STATUS_OPTIONS.find((o) => o.value === code)?.label ?? code;
}

export interface MeterGroup {
  type: UtilityType;
  meters: Meter[];
}

/** Active meters under their utility type in the types' order; a type the list does not know comes
 *  last as a plain "Contor". Retired meters apart, in the service's order. */
export function groupMeters(meters: Meter[], types: UtilityType[]): { groups: MeterGroup[]; retired: Meter[] } {
  const groups: MeterGroup[] = [];
  const byType = new Map<string, MeterGroup>();
  for (const type of types) {
    const group = { type, meters: [] as Meter[] };
    byType.set(type.id, group);
    groups.push(group);
  }
  const retired: Meter[] = [];
  for (const m of meters) {
    if (!m.isActive) {
      retired.push(m);
      continue;
    }
    let group = byType.get(m.utilityTypeId);
    if (!group) {
      group = { type: { id: m.utilityTypeId, label: 'Contor', unit: 'mc', generic: true }, meters: [] };
      byType.set(m.utilityTypeId, group);
      groups.push(group);
    }
    group.meters.push(m);
  }
  return { groups: groups.filter((g) => g.meters.length > 0), retired };
}

/** Whole calendar days from `today` to `date` (both "YYYY-MM-DD"). */
function daysBetween(today: string, date: string): number {
  const at = (iso: string) => Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10)));
  return Math.round((at(date) - at(today)) / 86_400_000);
}

export type MarkTone = 'ok' | 'warn' | 'danger';

/** Past: expired; within 60 days: expiring; later: verified until; no date, no mark. */
export function verificationMark(next: string, today: string): { text: string; tone: MarkTone } | null {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(next)) return null;
  const days = daysBetween(today, next);
  if (days < 0) return { text: `Verificare expirată (${formatDate(next)})`, tone: 'danger' };
  if (days <= 60) return { text: `Verificare expiră în ${days} ${pluralRo(days, 'zi', 'zile', 'de zile')}`, tone: 'warn' };
  return { text: `Verificat până la ${formatDate(next)}`, tone: 'ok' };
}

/** An index with up to three decimals, Romanian form. */
export function indexText(value: number): string {
  return formatDecimal(value, 3);
}

export function lastReadingText(m: Meter, unit: string): string {
  if (m.latest && m.latest.index !== null) {
    return `Ultimul index ${indexText(m.latest.index)} ${unit} · ${monthName(m.latest.month)} ${m.latest.year}`;
  }
  return `Nicio citire încă${m.initialIndex !== null ? ` · pornește de la ${indexText(m.initialIndex)}` : ''}`;
}

/** What the card says of a meter taken out of use. */
export function retiredText(m: Meter, successor: Meter | undefined): string {
  let out = m.deactivationReason.trim() || 'Scos din uz';
  if (m.deactivatedAt) out += ` · ${formatDate(m.deactivatedAt)}`;
  if (m.finalIndex !== null) out += ` · index final ${indexText(m.finalIndex)}`;
  if (m.replacedById) out += ` · înlocuit cu ${successor?.serial || 'alt contor'}`;
  return out;
}

export function currentPeriod(today: string): Period {
  return { year: Number(today.slice(0, 4)), month: Number(today.slice(5, 7)) };
}

/** Next year, this year and the two before. */
export function yearOptions(today: string): number[] {
  const y = Number(today.slice(0, 4));
  return [y + 1, y, y - 1, y - 2];
}

/** A quantity in the form's own writing: decimal comma, no grouping. */
function typed(value: number | null): string {
  return value === null ? '' : formatDecimalPlain(value, 3);
}

const orNull = (value: string): string | null => (value.trim() === '' ? null : value.trim());

// ---------------------------------------------------------------------------
// New or edited meter

export interface MeterForm {
  utilityTypeId: string;
  serial: string;
  initialIndex: string;
  installDate: string;
  location: string;
  calibrationDate: string;
  nextCalibrationDate: string;
  status: string;
  notes: string;
}

export type FormErrors<F> = Partial<Record<keyof F | 'general', string>>;

export function newMeterForm(today: string, types: UtilityType[]): MeterForm {
  return {
    utilityTypeId: types.length === 1 ? types[0].id : '',
    serial: '', initialIndex: '', installDate: today, location: '', calibrationDate: '', nextCalibrationDate: '',
    status: 'functional', notes: '',
  };
}

export function formFromMeter(m: Meter): MeterForm {
  return {
    utilityTypeId: m.utilityTypeId, serial: m.serial, initialIndex: typed(m.initialIndex), installDate: m.installDate,
    location: m.location, calibrationDate: m.calibrationDate, nextCalibrationDate: m.nextCalibrationDate,
    status: m.status || 'functional', notes: m.notes,
  };
}

function nonNegative(value: string): boolean {
  const n = parseAmount(value);
  return n !== null && n >= 0;
}

export function validateMeterForm(form: MeterForm, adding: boolean): FormErrors<MeterForm> {
  const errors: FormErrors<MeterForm> = {};
  if (adding && !form.utilityTypeId) errors.utilityTypeId = 'Alege utilitatea.';
  if (!form.serial.trim()) errors.serial = 'Seria contorului este obligatorie.';
  if (form.initialIndex.trim() && !nonNegative(form.initialIndex)) {
    errors.initialIndex = 'Indexul inițial trebuie să fie un număr, 0 sau mai mare.';
  }
  if (form.calibrationDate && form.nextCalibrationDate && form.nextCalibrationDate < form.calibrationDate) {
    errors.nextCalibrationDate = 'Următoarea verificare nu poate fi înaintea celei curente.';
  }
  return errors;
}

export function meterBody(form: MeterForm, apartmentId: string | null): Record<string, unknown> {
  const body: Record<string, unknown> = {
    utility_type_id: form.utilityTypeId,
    serial_number: orNull(form.serial),
    location: orNull(form.location),
    status: form.status || 'functional',
    install_date: orNull(form.installDate),
    calibration_date: orNull(form.calibrationDate),
    next_calibration_date: orNull(form.nextCalibrationDate),
    notes: orNull(form.notes),
    initial_index: form.initialIndex.trim() ? parseAmount(form.initialIndex) : null,
  };
  if (apartmentId !== null) body.apartment_id = apartmentId;
  return body;
}

// ---------------------------------------------------------------------------
// Replacement

export interface ReplaceForm {
  finalIndex: string;
  year: string;
  month: string;
  serial: string;
  initialIndex: string;
  installDate: string;
  reason: string;
}

/** The final reading in the current month, or in the last reading's month when that comes later. */
export function replaceDefaults(m: Meter, today: string): ReplaceForm {
  const now = currentPeriod(today);
  let period = now;
  if (m.latest && periodIndex(m.latest.year, m.latest.month) > periodIndex(now.year, now.month)) {
    period = { year: m.latest.year, month: m.latest.month };
  }
  return {
    finalIndex: typed(m.latest?.index ?? null),
    year: String(period.year),
    month: String(period.month),
    serial: '',
    initialIndex: '0',
    installDate: today,
    reason: 'Contor înlocuit',
  };
}

const REASON_MESSAGE = 'Motivul e obligatoriu (cel puțin 3 caractere).';

export function validateReplace(form: ReplaceForm): FormErrors<ReplaceForm> {
  const errors: FormErrors<ReplaceForm> = {};
  if (!form.serial.trim()) errors.serial = 'Seria contorului nou este obligatorie.';
  if (!nonNegative(form.finalIndex)) errors.finalIndex = 'Indexul final al contorului vechi trebuie să fie un număr, 0 sau mai mare.';
  if (!nonNegative(form.initialIndex)) errors.initialIndex = 'Indexul inițial al contorului nou trebuie să fie un număr, 0 sau mai mare.';
  if (Array.from(form.reason.trim()).length < 3) errors.reason = REASON_MESSAGE;
  return errors;
}

export function replaceBody(form: ReplaceForm, m: Meter, confirmJump: boolean): Record<string, unknown> {
  return {
    serial_number: form.serial.trim(),
    final_index: parseAmount(form.finalIndex),
    initial_index: parseAmount(form.initialIndex),
    year: Number(form.year),
    month: Number(form.month),
    reason: form.reason.trim(),
    install_date: orNull(form.installDate),
    location: m.location || null,
    confirm_jump: confirmJump,
  };
}

// ---------------------------------------------------------------------------
// Taking out of use

export interface DeactivateForm {
  reason: string;
  finalIndex: string;
}

export function validateDeactivate(form: DeactivateForm): FormErrors<DeactivateForm> {
  const errors: FormErrors<DeactivateForm> = {};
  if (Array.from(form.reason.trim()).length < 3) errors.reason = REASON_MESSAGE;
  if (form.finalIndex.trim() && !nonNegative(form.finalIndex)) errors.finalIndex = 'Indexul final trebuie să fie un număr, 0 sau mai mare.';
  return errors;
}

export function deactivateBody(form: DeactivateForm, today: string): Record<string, unknown> {
  const body: Record<string, unknown> = { reason: form.reason.trim() };
  if (form.finalIndex.trim()) {
    const now = currentPeriod(today);
    body.final_index = parseAmount(form.finalIndex);
    body.year = now.year;
    body.month = now.month;
  }
  return body;
}

// ---------------------------------------------------------------------------
// One reading

export type ReadingMode = 'index' | 'consumption';

export interface ReadingForm {
  year: string;
  month: string;
  mode: ReadingMode;
  value: string;
}

export function newReadingForm(today: string): ReadingForm {
  const now = currentPeriod(today);
  return { year: String(now.year), month: String(now.month), mode: 'index', value: '' };
}

export function validateReading(form: ReadingForm): FormErrors<ReadingForm> {
  if (nonNegative(form.value)) return {};
  return { value: form.mode === 'index' ? 'Introdu indexul (0 sau mai mare).' : 'Introdu consumul (0 sau mai mare).' };
}

export function readingBody(form: ReadingForm, confirmJump: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = { year: Number(form.year), month: Number(form.month) };
  body[form.mode === 'index' ? 'index_value' : 'consumption'] = parseAmount(form.value);
  if (confirmJump) body.confirm_jump = true;
  return body;
}

// ---------------------------------------------------------------------------
// Refusals

/** The first message of the first field in `errors`, else the body's message, else the fallback. */
export function failureText(error: unknown, fallback: string): string {
  if (error instanceof ApiError && error.body && typeof error.body === 'object') {
    const body = error.body as { errors?: unknown; message?: unknown };
    if (body.errors && typeof body.errors === 'object') {
      for (const value of Object.values(body.errors as Record<string, unknown>)) {
        const first = Array.isArray(value) ? value[0] : value;
        if (typeof first === 'string' && first.trim()) return first;
        break;
      }
    }
    if (typeof body.message === 'string' && body.message.trim()) return body.message;
    return fallback;
  }
  return errorMessage(error, fallback);
}

/** A reading refused as a large jump may be sent again with the confirmation. */
export function isJumpRefusal(error: unknown): boolean {
  return error instanceof ApiError && !!error.body && typeof error.body === 'object' && (error.body as { code?: unknown }).code === 'jump_large';
}

/** The replacement's final index refused as too far from the last one. */
export function asksFinalConfirmation(message: string): boolean {
  return /depășește semnificativ|verifică indexul/i.test(message);
}
