// The heat screen's decisions: reading configurations and calculations, the engine in use, the
// checks against the methodology, the bodies sent, pasted blocks, the month's state and the texts.
import { countWithDe, formatDecimalPlain, formatLei, formatMoney, parseAmount, pluralRo, round2, toNumber } from '../../core/format';
import type { Tone } from '../../core/toolkit';
import {
  FIELDS, METHODS, legalRef, methodInfo, stateInfo,
  type FieldKey, type MethodCode, type MethodInfo, type RefKey, type StateCode,
} from './heatCatalogue';

export type Engine = 'current' | 'legacy';
export type NumberField = Exclude<FieldKey, 'has_repartitor' | 'radiators'> | 'radiators_total' | 'radiators_connected';

export interface Line {
  apartmentId: string;
  label: string;
  sort: string;
  status: StateCode;
  hasRepartitor: boolean;
  values: Partial<Record<NumberField, number>>;
}

export interface Settings {
  temperatureZone: 'temperate' | 'cold' | null;
  commonPercentMode: 'table' | 'manual';
  commonPercentManual: number | null;
  fixedPercent: number | null;
  fixedBasis: 'useful_area' | 'cota' | 'volume' | 'elements' | 'power' | 'set';
  disconnectedPipesPercent: number | null;
  capMultipleOfAverage: number | null;
  minPercentOfAverage: number | null;
}

export const DEFAULT_SETTINGS: Settings = {
  temperatureZone: null, commonPercentMode: 'table', commonPercentManual: null, fixedPercent: 30,
  fixedBasis: 'useful_area', disconnectedPipesPercent: 0, capMultipleOfAverage: null, minPercentOfAverage: null,
};

export interface HeatConfig {
  id: string;
  name: string;
  method: string;
  totalHeatedArea: number;
  commonAreaSet: number;
  lossPercent: number;
  isActive: boolean;
  settings: Settings | null;
  hasSettings: boolean;
  lines: Line[];
  apartmentsCount: number;
}

type Raw = Record<string, unknown>;
const isObject = (v: unknown): v is Raw => typeof v === 'object' && v !== null && !Array.isArray(v);
const truthy = (v: unknown) => v === true || v === 1 || v === '1';

/** An optional number: empty or missing is none. */
function optNumber(v: unknown): number | null {
  if (v === null || v === undefined || v === '') return null;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : null;
}

const STATE_CODES = new Set<string>(['connected', 'disconnected_pipes', 'disconnected_no_pipes', 'own_boiler', 'partial', 'commercial']);

/** The state of a stored line: its status when known, else `is_connected` (true, 1, "1") or disconnected with pipes. */
export function lineState(raw: Raw): StateCode {
  if (typeof raw.status === 'string' && STATE_CODES.has(raw.status)) return raw.status as StateCode;
  return truthy(raw.is_connected) ? 'connected' : 'disconnected_pipes';
}

const NUMBER_FIELDS: NumberField[] = [
  'useful_area', 'set_value', 'k_factor', 'cota', 'heated_volume', 'radiator_elements', 'installed_power_kw',
  'coefficient', 'radiators_total', 'radiators_connected',
];

export function apartmentLabelOf(number: string, staircase?: string | null): string {
  return staircase ? `Ap. ${number} · sc. ${staircase}` : `Ap. ${number}`;
}

export function readLine(raw: Raw): Line {
  const apartment = isObject(raw.apartment) ? raw.apartment : {};
  const number = String(apartment.number ?? raw.number ?? '');
  const staircase = isObject(apartment.staircase) ? String(apartment.staircase.name ?? '') : (apartment.staircase as string | null | undefined);
  const values: Line['values'] = {};
  for (const f of NUMBER_FIELDS) {
    const n = optNumber(raw[f]);
    if (n !== null) values[f] = n;
  }
  return {
    apartmentId: String(raw.apartment_id ?? apartment.id ?? ''),
    label: typeof raw.label === 'string' && raw.label ? raw.label : number ? apartmentLabelOf(number, staircase) : 'Apartament necunoscut',
    sort: number,
    status: lineState(raw),
    hasRepartitor: truthy(raw.has_repartitor),
    values,
  };
}

function readSettings(raw: unknown): Settings | null {
  if (!isObject(raw)) return null;
  const zone = raw.temperature_zone === 'cold' || raw.temperature_zone === 'temperate' ? raw.temperature_zone : null;
  const basis = ['useful_area', 'cota', 'volume', 'elements', 'power', 'set'].includes(String(raw.fixed_basis)) ? raw.fixed_basis as Settings['fixedBasis'] : 'useful_area';
  return {
    temperatureZone: zone,
    commonPercentMode: raw.common_percent_mode === 'manual' ? 'manual' : 'table',
    commonPercentManual: optNumber(raw.common_percent_manual),
    fixedPercent: optNumber(raw.fixed_percent) ?? 30,
    fixedBasis: basis,
    disconnectedPipesPercent: optNumber(raw.disconnected_pipes_percent) ?? 0,
    capMultipleOfAverage: optNumber(raw.cap_multiple_of_average),
    minPercentOfAverage: optNumber(raw.min_percent_of_average),
  };
}

export function readConfig(raw: Raw): HeatConfig {
  const lines = Array.isArray(raw.apartments) ? raw.apartments.filter(isObject).map(readLine) : [];
  return {
    id: String(raw.id ?? ''),
    name: String(raw.name ?? ''),
    method: String(raw.method ?? ''),
    totalHeatedArea: toNumber(raw.total_heated_area),
    commonAreaSet: toNumber(raw.common_area_set),
    lossPercent: toNumber(raw.substation_loss_percent),
    isActive: raw.is_active === undefined ? true : truthy(raw.is_active),
    settings: readSettings(raw.settings),
    hasSettings: 'settings' in raw && raw.settings != null,
    lines,
    apartmentsCount: optNumber(raw.apartments_count) ?? lines.length,
  };
}

/**
 * The engine the service runs: the announced version when there is one; else, with configurations,
 * current when any carries settings; with none, the empty preview probe — a 404 or 405 means the route
 * is missing (legacy), any other answer that it exists.
 */
export function detectEngine(engineVersion: unknown, configs: readonly HeatConfig[], probeStatus: number | null): Engine {
  const version = optNumber(engineVersion);
  if (version !== null) return version >= 2 ? 'current' : 'legacy';
  if (configs.length > 0) return configs.some((c) => c.hasSettings) ? 'current' : 'legacy';
  return probeStatus === 404 || probeStatus === 405 ? 'legacy' : 'current';
}

export const LEGACY_ENGINE_MESSAGE =
  'Serverul nu e actualizat încă: sunt disponibile doar metodele vechi (SET / Repartitoare). Metodele din Ordinul ANRE 7/2024 și Ordinul 483/2008 apar după actualizare.';

/** The methods the dialog offers: the old formulas on the legacy engine; the current ones otherwise, plus an existing configuration's own. */
export function offeredMethods(engine: Engine, existing?: string | null): MethodInfo[] {
  if (engine === 'legacy') return METHODS.filter((m) => m.legacy);
  return METHODS.filter((m) => !m.legacy || (existing != null && methodInfo(existing)?.value === m.value));
}

export const isDisconnected = (s: StateCode) => stateInfo(s).disconnected;
const withPipes = (s: StateCode) => stateInfo(s).pipes;

/** The method's numeric grid columns (the radiator pair gives two). */
export function gridColumns(method: MethodInfo): NumberField[] {
  const out: NumberField[] = [];
  for (const f of method.fields) {
    if (f === 'has_repartitor') continue;
    if (f === 'radiators') out.push('radiators_connected', 'radiators_total');
    else out.push(f);
  }
  return out;
}

export interface Building {
  totalSet: string;
  commonSet: string;
  loss: string;
}

export type Severity = 'error' | 'warn' | 'info';
export interface Check {
  severity: Severity;
  text: string;
  ref?: RefKey;
}

export const SEVERITY_LABEL: Record<Severity, string> = { error: 'Atenție', warn: 'Abatere', info: 'Notă' };
const SEVERITY_ORDER: Record<Severity, number> = { error: 0, warn: 1, info: 2 };

const positive = (v: number | undefined) => v !== undefined && v > 0;
const count = (lines: readonly Line[], test: (l: Line) => boolean) => lines.filter(test).length;

/** Σ SET of the lines that carry heat (all but the disconnected without pipes) plus the common SET. */
export function setComponents(lines: readonly Line[], commonSet: number): number {
  return lines.filter((l) => l.status !== 'disconnected_no_pipes').reduce((s, l) => s + (l.values.set_value ?? 0), 0) + commonSet;
}

/** The checks of the methodology, errors first. */
export function configChecks(methodCode: string, lines: readonly Line[], building: Building, settings: Settings): Check[] {
  const m = methodInfo(methodCode);
  if (lines.length === 0) return [{ severity: 'error', text: 'Configurarea nu are apartamente: calculul n-ar avea pe cine să împartă costul.' }];
  if (!m) return [];
  const out: Check[] = [];
  const add = (severity: Severity, text: string, ref?: RefKey) => out.push({ severity, text, ref });
  if (m.legacy) add('info', 'Formulă veche, simplificată: nu folosește citiri, suprafață utilă sau starea detaliată. Pentru un calcul conform, alege una dintre metodele noi.');
  if (m.legal === 'free') add('warn', 'Metodă liberă, decisă de AGA: nu e metodă reglementată. Dacă blocul are repartitoare sau apartamente debranșate, reglementările impun alte reguli.', 'null decision');
  if (m.legal === 'draft') add('info', 'Regulamentul pentru distribuția orizontală e încă proiect ANRE; tratează cifrele ca orientative.', 'draft');
  if (!m.legacy) {
    const n = count(lines, (l) => !positive(l.values.useful_area));
    if (n > 0) {
      const strict = ['suprafata_utila', 'ordin483_set', 'ordin7_repartitoare'].includes(m.value);
      add(strict ? 'error' : 'warn', `${n} ${pluralRo(n, 'apartament nu are', 'apartamente nu au', 'de apartamente nu au')} suprafață utilă. Ea dă cota indiviză, deci partea comună a tuturor.`, 'common');
    }
  }
  const connected = (l: Line) => !isDisconnected(l.status) && l.status !== 'commercial';
  if (m.value === 'ordin7_repartitoare') {
    if (!settings.temperatureZone) add('warn', 'Zona de temperatură nu e aleasă (se folosește „caldă și temperată”). Schimbă procentul comun cu 5–10 puncte.', 'zone');
    if (settings.commonPercentMode === 'manual') add('warn', 'Procentul comun e introdus manual. Ordinul 7/2024 impune valoarea din tabel (anexa 2).', 'common');
    if (settings.capMultipleOfAverage != null || settings.minPercentOfAverage != null) add('warn', 'Plafonul / minimul la consum nu există în Ordinul 7/2024.', 'individual');
    const noAllocator = count(lines, (l) => connected(l) && !l.hasRepartitor);
    if (noAllocator > 0) add('info', `${noAllocator} ${pluralRo(noAllocator, 'apartament conectat e marcat', 'apartamente conectate sunt marcate', 'de apartamente conectate sunt marcate')} fără repartitor: unitățile se calculează cu 1,1 × R_max × SET (sau 2 × R_max × suprafață, dacă SET lipsește).`, 'no allocator');
    const off = count(lines, (l) => isDisconnected(l.status));
    if (off > 0) add('info', `${off} ${pluralRo(off, 'apartament debranșat plătește', 'apartamente debranșate plătesc', 'de apartamente debranșate plătesc')} doar cota din consumul comun, chiar dacă au țevi prin casă.`, 'disconnected');
  }
  if (m.value === 'ordin483_set') {
    const commonSet = parseAmount(building.commonSet) ?? 0;
    const s = setComponents(lines, commonSet);
    if (s <= 0) add('error', 'Metoda SET are nevoie de SET-urile din tabelul centralizator (apartamente și spații comune).', 'SET');
    if (commonSet <= 0) add('warn', 'SET-ul spațiilor comune e 0: consumul comun nu primește nimic. Include coloanele care traversează spațiile comune și corpurile din casa scării.', 'SET');
    const pipesZero = count(lines, (l) => withPipes(l.status) && !positive(l.values.set_value));
    if (pipesZero > 0) add('warn', `${pipesZero} ${pluralRo(pipesZero, 'apartament debranșat cu țevi are', 'apartamente debranșate cu țevi au', 'de apartamente debranșate cu țevi au')} SET 0: plătesc doar spațiile comune. Completează SET-ul coloanelor.`, 'SET pipes');
    const t = parseAmount(building.totalSet) ?? 0;
    if (t > 0 && s > 0 && Math.abs(t - s) / t > 0.01) add('info', 'SET-ul asociației diferă de suma componentelor. Diferența se alocă apartamentelor branșate.', 'SET');
  }
  if (m.value === 'contoare_individuale' && !lines.some((l) => isDisconnected(l.status))) {
    add('info', 'Fără citiri de contor pentru o lună, calculul nu se poate face. Le introduci la „Calculează luna”.');
  }
  if (m.pipes) {
    const pipes = count(lines, (l) => withPipes(l.status));
    if (pipes > 0 && !((settings.disconnectedPipesPercent ?? 0) > 0)) {
      add('warn', `${pipes} ${pluralRo(pipes, 'apartament debranșat cu țevi plătește', 'apartamente debranșate cu țevi plătesc', 'de apartamente debranșate cu țevi plătesc')} doar cota comună (pondere 0%). Legea nu dă un procent aici; metoda SET calculează din suprafața coloanelor.`, 'SET pipes');
    }
  }
  const ownField: Partial<Record<MethodCode, NumberField>> = { volum: 'heated_volume', elemente: 'radiator_elements', putere_instalata: 'installed_power_kw', cota_indiviza: 'cota' };
  const field = ownField[m.value];
  if (field) {
    const n = count(lines, (l) => connected(l) && !positive(l.values[field]) && !(field === 'cota' && positive(l.values.useful_area)));
    if (n > 0) add('error', `${n} ${pluralRo(n, 'apartament conectat nu are', 'apartamente conectate nu au', 'de apartamente conectate nu au')} ${FIELDS[field as FieldKey].label.toLowerCase()}.`);
  }
  if (!m.legacy) {
    const n = count(lines, (l) => l.status === 'partial' && !radiatorsValid(l));
    if (n > 0) add('info', `${n} ${pluralRo(n, 'apartament „parțial” nu are', 'apartamente „parțiale” nu au', 'de apartamente „parțiale” nu au')} numărul de calorifere (rămase / total); se socotește ca branșat întreg.`);
    const loss = parseAmount(building.loss) ?? 0;
    if (loss > 0) {
      add('info', `Pierderile la punctul termic (${String(loss).replace('.', ',')}%) se împart ca consum comun, pe suprafața utilă a tuturor. Ordinele nu prevăd un procent expres: stabilește-l cu contabilul.`);
      if (m.value === 'contoare_individuale') add('info', 'La contoare individuale, pierderile sunt deja în consumul comun; procentul nu se mai aplică.');
    }
  }
  return out.sort((a, b) => SEVERITY_ORDER[a.severity] - SEVERITY_ORDER[b.severity]);
}

export function radiatorsValid(l: Line): boolean {
  const total = l.values.radiators_total;
  const on = l.values.radiators_connected;
  return total !== undefined && total > 0 && on !== undefined && on <= total;
}

/** A check as shown: its text and the short form of its reference. */
export function checkText(c: Check): string {
  return c.ref ? `${c.text} · ${legalRef(c.ref).short}` : c.text;
}

/** "Fără abateri de la metodologie" or "{n} problemă/probleme · {n} abatere/abateri · vezi pasul „Verificare”". */
export function checksFooter(checks: readonly Check[]): string {
  const problems = checks.filter((c) => c.severity === 'error').length;
  const deviations = checks.filter((c) => c.severity === 'warn').length;
  if (problems === 0 && deviations === 0) return 'Fără abateri de la metodologie';
  const parts: string[] = [];
  if (problems > 0) parts.push(`${problems} ${pluralRo(problems, 'problemă', 'probleme', 'de probleme')}`);
  if (deviations > 0) parts.push(`${deviations} ${pluralRo(deviations, 'abatere', 'abateri', 'de abateri')}`);
  return `${parts.join(' · ')} · vezi pasul „Verificare”`;
}

/** The cells a check needs, marked in the grid. */
export function cellNeedsAttention(methodCode: string, line: Line, field: NumberField): boolean {
  const m = methodInfo(methodCode);
  if (!m) return false;
  if (field === 'useful_area') return ['ordin7_repartitoare', 'ordin483_set', 'suprafata_utila'].includes(m.value) && !positive(line.values.useful_area);
  if (field === 'radiators_total' || field === 'radiators_connected') return line.status === 'partial' && !radiatorsValid(line);
  const own: Partial<Record<MethodCode, NumberField>> = { volum: 'heated_volume', elemente: 'radiator_elements', putere_instalata: 'installed_power_kw' };
  return own[m.value] === field && !isDisconnected(line.status) && !positive(line.values[field]);
}

/** A typed grid cell: blank removes the value; a negative or unreadable one is refused with a message. */
export function readCell(text: string): { ok: true; value: number | null } | { ok: false; message: string } {
  if (text.trim() === '') return { ok: true, value: null };
  const n = parseAmount(text);
  if (n === null) return { ok: false, message: 'Scrie un număr (de exemplu 54,30).' };
  if (n < 0) return { ok: false, message: 'Valoarea nu poate fi negativă.' };
  return { ok: true, value: n };
}

/** Rows and cells of a block pasted from a spreadsheet; a trailing empty line is ignored. */
export function parseBlock(text: string): string[][] {
  const rows = text.replace(/\r\n?/g, '\n').split('\n');
  if (rows.length > 1 && rows[rows.length - 1] === '') rows.pop();
  return rows.map((r) => r.split('\t'));
}

/** Fills the grid from the focused cell rightwards over `columns` and downwards over `order` (line indexes as shown). */
export function pasteIntoLines(lines: readonly Line[], order: readonly number[], columns: readonly NumberField[], startRow: number, startColumn: number, block: string[][]): Line[] {
  const next = lines.map((l) => ({ ...l, values: { ...l.values } }));
  block.forEach((cells, r) => {
    const position = startRow + r;
    if (position >= order.length) return;
    const line = next[order[position]];
    cells.forEach((cell, c) => {
      const field = columns[startColumn + c];
      if (!field) return;
      const read = readCell(cell);
      if (!read.ok) return;
      if (read.value === null) delete line.values[field];
      else line.values[field] = read.value;
    });
  });
  return next;
}

export interface RegisterApartment {
  id: string;
  number: string;
  staircase: string | null;
  surface: number;
  shares: number;
  heatingDisconnected: boolean;
}

export function readRegisterApartment(raw: Raw): RegisterApartment {
  const st = isObject(raw.staircase) ? String(raw.staircase.name ?? '') : null;
  return {
    id: String(raw.id ?? ''),
    number: String(raw.number ?? ''),
    staircase: st || null,
    surface: toNumber(raw.surface_mp),
    shares: toNumber(raw.shares),
    heatingDisconnected: truthy(raw.heating_disconnected),
  };
}

/** The lines of a new configuration, one per apartment of the register. */
export function newLines(apartments: readonly RegisterApartment[], method: MethodInfo | null): Line[] {
  return apartments.map((a) => {
    const status: StateCode = a.heatingDisconnected ? 'disconnected_pipes' : 'connected';
    const values: Line['values'] = {};
    if (a.surface > 0) {
      values.useful_area = a.surface;
      values.set_value = a.surface;
    }
    if (a.shares > 0) values.cota = a.shares;
    return {
      apartmentId: a.id,
      label: apartmentLabelOf(a.number, a.staircase),
      sort: a.number,
      status,
      hasRepartitor: !!method?.fields.includes('has_repartitor') && status === 'connected',
      values,
    };
  });
}

/** Choosing a method on a new configuration sets "Repartitor" where the method uses it (never on disconnected or commercial lines). */
export function applyMethodToLines(lines: readonly Line[], method: MethodInfo): Line[] {
  const uses = method.fields.includes('has_repartitor');
  return lines.map((l) => ({ ...l, hasRepartitor: uses && !isDisconnected(l.status) && l.status !== 'commercial' }));
}

/** The name after choosing a method: renamed when empty or still the previous method's label. */
export function nameAfterMethod(name: string, previous: string | null, next: MethodInfo, saveAttempted: boolean): string {
  if (saveAttempted) return name;
  if (name.trim() === '' || (previous != null && name === methodInfo(previous)?.label)) return next.label;
  return name;
}

function settingsSent(m: MethodInfo, s: Settings): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (m.zone) {
    out.temperature_zone = s.temperatureZone;
    out.common_percent_mode = s.commonPercentMode;
    if (s.commonPercentMode === 'manual' && s.commonPercentManual != null) out.common_percent_manual = s.commonPercentManual;
    if (s.capMultipleOfAverage != null) out.cap_multiple_of_average = s.capMultipleOfAverage;
    if (s.minPercentOfAverage != null) out.min_percent_of_average = s.minPercentOfAverage;
  }
  if ((m.value === 'contoare_individuale' || m.pipes) && s.commonPercentManual != null) out.common_percent_manual = s.commonPercentManual;
  if (m.fixedPart) {
    out.fixed_percent = s.fixedPercent ?? 30;
    out.fixed_basis = s.fixedBasis;
  }
  if (m.pipes) out.disconnected_pipes_percent = s.disconnectedPipesPercent ?? 0;
  return out;
}

/** A line as sent for the engine. */
export function lineSent(m: MethodInfo, l: Line, engine: Engine, withLabel = false): Record<string, unknown> {
  if (engine === 'legacy') {
    return { apartment_id: l.apartmentId, set_value: l.values.set_value ?? 0, is_connected: !isDisconnected(l.status), has_repartitor: l.hasRepartitor };
  }
  const out: Record<string, unknown> = {
    apartment_id: l.apartmentId, status: l.status, has_repartitor: l.hasRepartitor,
    set_value: l.values.set_value ?? 0, useful_area: l.values.useful_area ?? null, coefficient: l.values.coefficient ?? null,
  };
  if (m.fields.includes('cota') || m.value === 'cota_indiviza' || m.value === 'mixt') out.cota = l.values.cota ?? null;
  for (const f of ['heated_volume', 'radiator_elements', 'installed_power_kw', 'k_factor'] as const) {
    if (m.fields.includes(f)) out[f] = l.values[f] ?? null;
  }
  if (m.fields.includes('radiators') || l.status === 'partial') {
    out.radiators_total = l.values.radiators_total ?? null;
    out.radiators_connected = l.values.radiators_connected ?? null;
  }
  if (withLabel) out.label = l.label;
  return out;
}

export type SaveCheck = { ok: true } | { ok: false; step: 1 | 2; message: string };

/** The checks of a save, in order: the name, then the building numbers. */
export function saveCheck(name: string, building: Building): SaveCheck {
  if (name.trim() === '') return { ok: false, step: 1, message: 'Dă un nume configurării.' };
  if (building.totalSet.trim() !== '' && !((parseAmount(building.totalSet) ?? -1) >= 0)) return { ok: false, step: 2, message: 'Suprafața termică trebuie să fie un număr pozitiv.' };
  if (building.commonSet.trim() !== '' && !((parseAmount(building.commonSet) ?? -1) >= 0)) return { ok: false, step: 2, message: 'SET-ul spațiilor comune trebuie să fie un număr pozitiv.' };
  const loss = building.loss.trim() === '' ? 0 : parseAmount(building.loss);
  if (loss === null || loss < 0 || loss > 100) return { ok: false, step: 2, message: 'Pierderea la punctul termic e un procent între 0 și 100.' };
  return { ok: true };
}

/**
 * The association's SET sent: the typed value; when blank, the sum of its components — the lines'
 * SET plus the common spaces' on the current methods (so the connected are not charged too little),
 * the apartments' alone on the old formulas; 0 when there is none.
 */
export function totalSetSent(m: MethodInfo, lines: readonly Line[], building: Building): number {
  const typed = parseAmount(building.totalSet);
  if (building.totalSet.trim() !== '' && typed !== null) return typed;
  const lineSum = lines.reduce((s, l) => s + (l.values.set_value ?? 0), 0);
  const sum = m.legacy ? lineSum : setComponents(lines, parseAmount(building.commonSet) ?? 0);
  return sum > 0 ? round2(sum) : 0;
}

export function configBody(m: MethodInfo, name: string, lines: readonly Line[], building: Building, settings: Settings, engine: Engine, isActive?: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: name.trim(),
    method: m.value,
    total_heated_area: totalSetSent(m, lines, building),
    common_area_set: parseAmount(building.commonSet) ?? 0,
    substation_loss_percent: parseAmount(building.loss) ?? 0,
    apartments: lines.map((l) => lineSent(m, l, engine)),
  };
  if (engine === 'current') body.settings = m.legacy ? {} : settingsSent(m, settings);
  if (isActive !== undefined) body.is_active = isActive;
  return body;
}

export function previewBody(m: MethodInfo, lines: readonly Line[], building: Building, settings: Settings, invoice: { year: number; month: number; energy: number; cost: number }, readings: Record<string, number>): Record<string, unknown> {
  return {
    method: m.value,
    total_heated_area: totalSetSent(m, lines, building),
    common_area_set: parseAmount(building.commonSet) ?? 0,
    substation_loss_percent: parseAmount(building.loss) ?? 0,
    settings: settingsSent(m, settings),
    apartments: lines.map((l) => lineSent(m, l, 'current', true)),
    period_year: invoice.year,
    period_month: invoice.month,
    total_energy: invoice.energy,
    total_cost: invoice.cost,
    readings: readingsSent(readings),
  };
}

export function readingsSent(readings: Record<string, number>): { apartment_id: string; units: number }[] {
  return Object.entries(readings).map(([id, units]) => ({ apartment_id: id, units }));
}

/** An amount field of the month: blank, unreadable or negative counts as empty. */
export function amountOf(text: string): number | null {
  const n = parseAmount(text);
  return n === null || n < 0 ? null : n;
}

/** "Preț rezultat: {price} pe Gcal" when both are positive. */
export function priceText(energy: number | null, cost: number | null): string | null {
  if (!energy || !cost || energy <= 0 || cost <= 0) return null;
  return `Preț rezultat: ${formatLei(cost / energy)} pe Gcal`;
}

export interface Calculation {
  id: string;
  year: number;
  month: number;
  totalEnergy: number;
  totalCost: number;
  pricePerGcal: number;
  energyCommon: number;
  energyConnected: number;
  energyDisconnected: number;
  costCommon: number;
  costConnected: number;
  costDisconnected: number;
  calculatedAt: string;
  data: Raw;
  current: boolean;
}

export function readCalculation(raw: Raw): Calculation {
  const energy = toNumber(raw.total_energy);
  const cost = toNumber(raw.total_cost);
  const data = isObject(raw.calculation_data) ? raw.calculation_data : {};
  return {
    id: String(raw.id ?? ''),
    year: Math.trunc(toNumber(raw.period_year)),
    month: Math.trunc(toNumber(raw.period_month)),
    totalEnergy: energy,
    totalCost: cost,
    pricePerGcal: energy > 0 ? cost / energy : 0,
    energyCommon: toNumber(raw.energy_common),
    energyConnected: toNumber(raw.energy_connected),
    energyDisconnected: toNumber(raw.energy_disconnected),
    costCommon: toNumber(raw.cost_common),
    costConnected: toNumber(raw.cost_connected),
    costDisconnected: toNumber(raw.cost_disconnected),
    calculatedAt: String(raw.calculated_at ?? '').slice(0, 10),
    data,
    current: data.engine === 'v2',
  };
}

export function sortCalculations(list: readonly Calculation[]): Calculation[] {
  return [...list].sort((a, b) => b.year * 12 + b.month - (a.year * 12 + a.month));
}

export interface MonthState {
  exists: boolean;
  refused: string | null;
  note: string | null;
  button: string;
}

export function monthState(engine: Engine, calculations: readonly Calculation[], year: number, month: number): MonthState {
  const exists = calculations.some((c) => c.year === year && c.month === month);
  if (!exists) return { exists, refused: null, note: null, button: 'Calculează' };
  if (engine === 'legacy') {
    return { exists, refused: 'Luna aleasă are deja un calcul pentru această configurare. Serverul nu permite recalcularea aceleiași luni; alege altă lună.', note: null, button: 'Calculează' };
  }
  return { exists, refused: null, note: 'Luna aleasă are deja un calcul: se va înlocui cu cel nou.', button: 'Recalculează luna' };
}

/** Lines that are not disconnected and have no reading: they are estimated. */
export function missingReadings(lines: readonly Line[], readings: Record<string, number>): number {
  return lines.filter((l) => !isDisconnected(l.status) && readings[l.apartmentId] === undefined).length;
}

export function missingReadingNote(method: string): string {
  return methodInfo(method)?.value === 'ordin7_repartitoare' ? 'estimat: media din bloc (art. 8)' : 'estimat';
}

export function calculateChecks(energy: number | null, cost: number | null): string | null {
  if (!energy || energy <= 0) return 'Scrie energia totală în Gcal (număr pozitiv).';
  if (!cost || cost <= 0) return 'Scrie costul total din factură (număr pozitiv).';
  return null;
}

export const PREVIEW_MISSING_ROUTE =
  'Previzualizarea necesită serverul actualizat (ruta /heat-distribution/preview lipsește). Configurarea se poate salva, dar cifrele apar abia la „Calculează luna”.';

/** What a failed preview shows; a 404 or 405 is the missing route and never blocks the calculation. */
export function previewFailure(status: number, message: string): { missingRoute: boolean; text: string } {
  if (status === 404 || status === 405) return { missingRoute: true, text: PREVIEW_MISSING_ROUTE };
  return { missingRoute: false, text: filterError(message, 'Nu am putut calcula previzualizarea.') };
}

/** An error text as shown: the fallback when it is empty or looks like a raw database error. */
export function filterError(message: string | null | undefined, fallback: string): string {
  const text = String(message ?? '').trim();
  if (text === '' || /sqlstate|connection:|insert into/i.test(text)) return fallback;
  return text;
}

/** The reconciliation line: exact in whole bani, otherwise a difference in danger colour. */
export function reconciliationView(totalCost: number, differenceCost: number): { tone: Tone; text: string } {
  if (Math.round(differenceCost * 100) === 0) return { tone: 'ok', text: `Suma apartamentelor = totalul facturii (${formatMoney(totalCost)} lei), la ban.` };
  return { tone: 'danger', text: `Diferență față de factură: ${formatMoney(differenceCost)} lei.` };
}

/** The tab of a configuration: its name (else the method's short label), its position and whether it is inactive. */
export function tabLabel(c: HeatConfig, index: number, shortLabel: string): string {
  return `${c.name || shortLabel} #${index + 1}${c.isActive ? '' : ' · inactivă'}`;
}

export function apartmentsHint(lines: readonly Line[]): string {
  const a = count(lines, (l) => ['connected', 'partial', 'commercial'].includes(l.status));
  const b = lines.length - a;
  const c = count(lines, (l) => l.hasRepartitor);
  return `${a} branșate · ${b} debranșate${c > 0 ? ` · ${c} cu repartitor` : ''}`;
}

export function calculationsSubtitle(n: number): string {
  return `${n} ${pluralRo(n, 'calcul salvat', 'calcule salvate', 'de calcule salvate')} · deschide un rând pentru repartizarea pe apartamente`;
}

export function apartmentsCount(n: number): string {
  return countWithDe(n, 'apartament', 'apartamente');
}

/** Percentages with up to two decimals, a decimal comma. */
export function percentChip(v: number): string {
  return `${formatDecimalPlain(Math.round(v * 100) / 100, 2)}%`;
}

/** The share of one apartment in a component, with up to three decimals. */
export function shareOf(part: number, total: number): string {
  const share = total > 0 ? part / total : 0;
  return formatDecimalPlain(Math.round(share * 100000) / 1000, 3);
}
