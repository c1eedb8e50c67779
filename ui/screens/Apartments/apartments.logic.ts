// The apartments register's decisions: rows derived from the service's records,
// grouping and ordering, filters, form validation and bodies, the creation plan,
// the paged load and the texts that depend on counts. No React, no calls.
import { formatInteger, formatMoney, formatQuantity, roundTo, toNumber } from '../../core/format/numbers';
import { parseAmount } from '../../core/format/parse';
import { compareApartmentNumbers, foldText, pluralRo } from '../../core/format/text';

// ---------------------------------------------------------------------------
// Records as the service sends them

export interface ResidentRecord {
  id?: string | number;
  name?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  is_owner?: boolean | null;
  is_primary_contact?: boolean | null;
  quality?: string | null;
  status?: string | null;
  move_out_date?: string | null;
}

export interface NamedRef {
  id: string | number;
  name?: string | null;
}

export interface ApartmentRecord {
  id: string | number;
  number?: string | number | null;
  type?: string | null;
  staircase?: (NamedRef & { building?: NamedRef | null }) | null;
  building?: (NamedRef & { address?: string | null }) | null;
  floor?: number | string | null;
  rooms?: number | string | null;
  surface_mp?: number | string | null;
  shares?: number | string | null;
  person_count?: number | string | null;
  balance?: number | string | null;
  is_active?: boolean | null;
  is_exempt?: boolean | null;
  exempt_reason?: string | null;
  hot_water_disconnected?: boolean | null;
  heating_disconnected?: boolean | null;
  paperless_slips?: boolean | null;
  residents?: ResidentRecord[] | null;
}

export type ApartmentType = 'apartment' | 'commercial';
export type BalanceState = 'debt' | 'credit' | 'settled';

/** A balance counts as debt or credit only beyond half a ban. */
export const BALANCE_EPSILON = 0.005;

export interface ApartmentRow {
  id: string;
  record: ApartmentRecord;
  number: string;
  type: ApartmentType;
  ownerName: string;
  others: number;
  activeResidents: number;
  buildingId: string | null;
  buildingName: string;
  staircaseId: string | null;
  staircaseName: string;
  floor: number | null;
  floorText: string;
  rooms: number | null;
  roomsText: string;
  surface: number;
  surfaceText: string;
  shares: number;
  sharesText: string;
  persons: number;
  personsText: string;
  balance: number;
  balanceText: string;
  balanceState: BalanceState;
  paperless: boolean;
  searchText: string;
}

export const DASH = '—';

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** Romanian collation with digit runs compared as numbers, case and accents ignored. */
export function collate(a: string, b: string): number {
  return collator.compare(a, b);
}

function idText(id: unknown): string | null {
  if (id === null || id === undefined || id === '') return null;
  return String(id);
}

function intOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? Math.trunc(n) : null;
}

export function residentName(r: ResidentRecord): string {
  const name = (r.name ?? '').trim();
  if (name) return name;
  return [r.last_name, r.first_name].map((p) => (p ?? '').trim()).filter(Boolean).join(' ');
}

/** Not rejected and not moved out by today (a move-out date after today still counts). */
export function isActiveResident(r: ResidentRecord, today: string): boolean {
  if (r.status === 'rejected') return false;
  const out = (r.move_out_date ?? '').slice(0, 10);
  return !out || out > today;
}

/** The owner among the active residents: owner, else primary contact, else quality "owner", else the first. */
export function pickOwner(active: ResidentRecord[]): ResidentRecord | null {
  return (
    active.find((r) => r.is_owner === true) ??
    active.find((r) => r.is_primary_contact === true) ??
    active.find((r) => r.quality === 'owner') ??
    active[0] ??
    null
  );
}

export function floorText(floor: number | null): string {
  if (floor === null) return DASH;
  if (floor === 0) return 'Parter';
  if (floor === -1) return 'Demisol';
  if (floor < -1) return `Subsol ${-floor}`;
  return String(floor);
}

export function balanceState(balance: number): BalanceState {
  if (balance > BALANCE_EPSILON) return 'debt';
  if (balance < -BALANCE_EPSILON) return 'credit';
  return 'settled';
}

export function balanceText(balance: number): string {
  return Math.abs(balance) < BALANCE_EPSILON ? DASH : formatMoney(balance);
}

export function balanceTooltip(balance: number): string {
  const state = balanceState(balance);
  if (state === 'debt') return `Restanță către asociație: ${formatMoney(balance)} lei`;
  if (state === 'credit') return `Credit în favoarea proprietarului: ${formatMoney(-balance)} lei`;
  return 'La zi';
}

export function balanceTone(balance: number): 'danger' | 'ok' | 'neutral' {
  const state = balanceState(balance);
  return state === 'debt' ? 'danger' : state === 'credit' ? 'ok' : 'neutral';
}

export function deriveRow(record: ApartmentRecord, today: string): ApartmentRow {
  const residents = record.residents ?? [];
  const active = residents.filter((r) => isActiveResident(r, today));
  const owner = pickOwner(active);
  const ownerName = owner ? residentName(owner) || DASH : DASH;
  const staircase = record.staircase ?? null;
  const building = staircase?.building ?? record.building ?? null;
  const floor = intOrNull(record.floor);
  const rooms = intOrNull(record.rooms);
  const surface = toNumber(record.surface_mp);
  const shares = toNumber(record.shares);
  const persons = toNumber(record.person_count);
  const balance = toNumber(record.balance);
  const number = record.number === null || record.number === undefined ? '' : String(record.number);
  const searchParts = [number, ...residents.map(residentName)];
  return {
    id: String(record.id),
    record,
    number,
    type: record.type === 'commercial' ? 'commercial' : 'apartment',
    ownerName,
    others: Math.max(0, active.length - 1),
    activeResidents: active.length,
    buildingId: idText(building?.id),
    buildingName: (building?.name ?? '').trim() || DASH,
    staircaseId: idText(staircase?.id),
    staircaseName: (staircase?.name ?? '').trim() || DASH,
    floor,
    floorText: floorText(floor),
    rooms,
    roomsText: rooms === null ? DASH : formatInteger(rooms),
    surface,
    surfaceText: surface === 0 ? DASH : formatQuantity(surface),
    shares,
    sharesText: shares === 0 ? DASH : `${formatQuantity(shares)}%`,
    persons,
    personsText: formatInteger(persons),
    balance,
    balanceText: balanceText(balance),
    balanceState: balanceState(balance),
    paperless: record.paperless_slips === true,
    searchText: foldText(searchParts.join(' ')),
  };
}

export function deriveRows(records: ApartmentRecord[], today: string): ApartmentRow[] {
  return records.map((r) => deriveRow(r, today));
}

// ---------------------------------------------------------------------------
// Places and group headers

function startsWithWord(name: string, word: string): boolean {
  return foldText(name).startsWith(word);
}

/** "Bloc 3 · Scara B" wording: the words are not repeated when the name already carries them. */
export function placeHeader(buildingName: string, staircaseName: string): string {
  if (buildingName === DASH || !buildingName) return 'Fără bloc';
  let text = startsWithWord(buildingName, 'bloc') ? buildingName : `Bloc ${buildingName}`;
  if (staircaseName && staircaseName !== DASH) {
    text += startsWithWord(staircaseName, 'scara') ? ` · ${staircaseName}` : ` · Scara ${staircaseName}`;
  }
  return text;
}

const PLACE_PREFIX = /^(?:bloc|scar[aă]|sc\.|sc)(?:\s+|$)|^sc\./i;

function stripPlacePrefix(name: string): string {
  const stripped = name.replace(PLACE_PREFIX, '').trim();
  return stripped || name;
}

/** The compact "Loc" cell: "3 · B" for Bloc 3, Scara B. */
export function placeShort(buildingName: string, staircaseName: string): string {
  const building = buildingName === DASH ? '' : stripPlacePrefix(buildingName);
  const staircase = staircaseName === DASH ? '' : stripPlacePrefix(staircaseName);
  const parts = [building];
  if (staircase && foldText(staircase) !== foldText(building)) parts.push(staircase);
  const text = parts.filter(Boolean).join(' · ');
  return text || DASH;
}

// ---------------------------------------------------------------------------
// Order, sort and groups

function compareNames(a: string, b: string): number {
  const aMissing = a === DASH || !a;
  const bMissing = b === DASH || !b;
  if (aMissing || bMissing) return aMissing === bMissing ? 0 : aMissing ? 1 : -1;
  return collate(a, b);
}

/** Building, then staircase (missing names last), then the apartment number. */
export function compareDefault(a: ApartmentRow, b: ApartmentRow): number {
  return (
    compareNames(a.buildingName, b.buildingName) ||
    compareNames(a.staircaseName, b.staircaseName) ||
    compareApartmentNumbers(a.number, b.number)
  );
}

export type SortKey = 'number' | 'owner' | 'floor' | 'rooms' | 'surface' | 'shares' | 'persons' | 'balance';
export type SortDir = 'asc' | 'desc';
export interface SortState {
  key: SortKey;
  dir: SortDir;
}

export const DESC_FIRST: ReadonlySet<SortKey> = new Set<SortKey>(['balance', 'persons', 'surface', 'shares']);

/** Three clicks: first direction, the other direction, then no sort. */
export function nextSort(current: SortState | null, key: SortKey): SortState | null {
  const first: SortDir = DESC_FIRST.has(key) ? 'desc' : 'asc';
  if (!current || current.key !== key) return { key, dir: first };
  if (current.dir === first) return { key, dir: first === 'asc' ? 'desc' : 'asc' };
  return null;
}

type SortValue = string | number | null;

function sortValue(row: ApartmentRow, key: SortKey): SortValue {
  switch (key) {
    case 'number':
      return row.number || null;
    case 'owner':
      return row.ownerName === DASH ? null : row.ownerName;
    case 'floor':
      return row.floor;
    case 'rooms':
      return row.rooms;
    case 'surface':
      return row.surface;
    case 'shares':
      return row.shares;
    case 'persons':
      return row.persons;
    case 'balance':
      return row.balance;
  }
}

/** Sorted copy; without a sort the default order. Empty values go last in both directions. */
export function sortRows(rows: ApartmentRow[], sort: SortState | null): ApartmentRow[] {
  const base = [...rows].sort(compareDefault);
  if (!sort) return base;
  const sign = sort.dir === 'asc' ? 1 : -1;
  const index = new Map(base.map((r, i) => [r, i]));
  return base.sort((a, b) => {
    const va = sortValue(a, sort.key);
    const vb = sortValue(b, sort.key);
    const aEmpty = va === null || va === '';
    const bEmpty = vb === null || vb === '';
    if (aEmpty || bEmpty) {
      if (aEmpty !== bEmpty) return aEmpty ? 1 : -1;
      return index.get(a)! - index.get(b)!;
    }
    let c: number;
    if (sort.key === 'number') c = compareApartmentNumbers(String(va), String(vb));
    else if (typeof va === 'number' && typeof vb === 'number') c = va - vb;
    else c = collate(String(va), String(vb));
    return c * sign || index.get(a)! - index.get(b)!;
  });
}

export interface RowGroup {
  key: string;
  header: string;
  buildingName: string;
  staircaseName: string;
  rows: ApartmentRow[];
  balance: number;
}

/** Consecutive rows of the same building and staircase (the rows must already be in default order). */
export function groupRows(rows: ApartmentRow[]): RowGroup[] {
  const groups: RowGroup[] = [];
  for (const row of rows) {
    const key = `${row.buildingName}\u0000${row.staircaseName}`;
    const last = groups[groups.length - 1];
    if (last && last.key === key) {
      last.rows.push(row);
      last.balance += row.balance;
    } else {
      groups.push({
        key,
        header: placeHeader(row.buildingName, row.staircaseName),
        buildingName: row.buildingName,
        staircaseName: row.staircaseName,
        rows: [row],
        balance: row.balance,
      });
    }
  }
  for (const g of groups) g.balance = roundTo(g.balance, 2);
  return groups;
}

export function apartmentsNoun(n: number): string {
  return pluralRo(n, 'apartament', 'apartamente', 'de apartamente');
}

export function countApartments(n: number): string {
  return `${formatInteger(n)} ${apartmentsNoun(n)}`;
}

export interface Totals {
  surface: number;
  shares: number;
  persons: number;
  balance: number;
}

export function totals(rows: ApartmentRow[]): Totals {
  const t = { surface: 0, shares: 0, persons: 0, balance: 0 };
  for (const r of rows) {
    t.surface += r.surface;
    t.shares += r.shares;
    t.persons += r.persons;
    t.balance += r.balance;
  }
  return {
    surface: roundTo(t.surface, 3),
    shares: roundTo(t.shares, 4),
    persons: t.persons,
    balance: roundTo(t.balance, 2),
  };
}

// ---------------------------------------------------------------------------
// Filters

export type Situation = '' | 'debt' | 'credit' | 'no_owner';

export interface Filters {
  search: string;
  building: string;
  staircase: string;
  type: '' | ApartmentType;
  situation: Situation;
}

export const EMPTY_FILTERS: Filters = { search: '', building: '', staircase: '', type: '', situation: '' };

export function activeFilterCount(f: Filters): number {
  return [f.search.trim(), f.building, f.staircase, f.type, f.situation].filter(Boolean).length;
}

export function filterRows(rows: ApartmentRow[], f: Filters): ApartmentRow[] {
  const query = foldText(f.search.trim());
  return rows.filter((r) => {
    if (query && !r.searchText.includes(query)) return false;
    if (f.building && r.buildingName !== f.building) return false;
    if (f.staircase && r.staircaseName !== f.staircase) return false;
    if (f.type && r.type !== f.type) return false;
    if (f.situation === 'debt' && r.balanceState !== 'debt') return false;
    if (f.situation === 'credit' && r.balanceState !== 'credit') return false;
    if (f.situation === 'no_owner' && r.ownerName !== DASH) return false;
    return true;
  });
}

export function buildingOptions(rows: ApartmentRow[]): string[] {
  const names = new Set(rows.map((r) => r.buildingName).filter((n) => n !== DASH));
  return [...names].sort(collate);
}

export function staircaseOptions(rows: ApartmentRow[], building: string): string[] {
  const names = new Set(
    rows.filter((r) => !building || r.buildingName === building).map((r) => r.staircaseName).filter((n) => n !== DASH),
  );
  return [...names].sort(collate);
}

/** Choosing a building that lacks the chosen staircase clears the staircase. */
export function withBuilding(rows: ApartmentRow[], f: Filters, building: string): Filters {
  const keep = !f.staircase || staircaseOptions(rows, building).includes(f.staircase);
  return { ...f, building, staircase: keep ? f.staircase : '' };
}

// ---------------------------------------------------------------------------
// Building and staircase structure for the form's pickers

export interface StaircaseOption {
  id: string;
  name: string;
  buildingId: string | null;
}

export interface BuildingOption {
  id: string;
  name: string;
  address: string | null;
  staircases: StaircaseOption[];
}

export interface MessageStaircase {
  id: string | number;
  name?: string | null;
  building_name?: string | null;
}

export function deriveStructure(records: ApartmentRecord[], extra: MessageStaircase[] = []): BuildingOption[] {
  const buildings = new Map<string, BuildingOption>();
  const staircaseIds = new Set<string>();
  const ensureBuilding = (b: { id: string | number; name?: string | null; address?: string | null }) => {
    const id = String(b.id);
    let entry = buildings.get(id);
    if (!entry) {
      entry = { id, name: (b.name ?? '').trim() || id, address: b.address ?? null, staircases: [] };
      buildings.set(id, entry);
    } else if (!entry.address && b.address) {
      entry.address = b.address;
    }
    return entry;
  };
  for (const r of records) {
    const sc = r.staircase;
    const b = sc?.building ?? r.building ?? null;
    const entry = b && idText(b.id) ? ensureBuilding({ ...b, address: r.building?.address ?? null }) : null;
    if (sc && idText(sc.id) && !staircaseIds.has(String(sc.id))) {
      staircaseIds.add(String(sc.id));
      const option = { id: String(sc.id), name: (sc.name ?? '').trim() || String(sc.id), buildingId: entry?.id ?? null };
      if (entry) entry.staircases.push(option);
    }
  }
  for (const s of extra) {
    const id = idText(s.id);
    if (!id || staircaseIds.has(id)) continue;
    const building = [...buildings.values()].find((b) => b.name === (s.building_name ?? '').trim());
    if (!building) continue;
    staircaseIds.add(id);
    building.staircases.push({ id, name: (s.name ?? '').trim() || id, buildingId: building.id });
  }
  const list = [...buildings.values()].sort((a, b) => collate(a.name, b.name));
  for (const b of list) b.staircases.sort((x, y) => collate(x.name, y.name));
  return list;
}

export function findStaircase(structure: BuildingOption[], id: string): StaircaseOption | null {
  for (const b of structure) {
    const s = b.staircases.find((x) => x.id === id);
    if (s) return s;
  }
  return null;
}

// ---------------------------------------------------------------------------
// The form

export interface ApartmentForm {
  number: string;
  buildingId: string;
  staircaseId: string;
  type: ApartmentType;
  floor: string;
  rooms: string;
  surface: string;
  share: string;
  persons: string;
  isExempt: boolean;
  exemptReason: string;
  hotWaterDisconnected: boolean;
  heatingDisconnected: boolean;
  ownerLastName: string;
  ownerFirstName: string;
  createAccount: boolean;
  ownerEmail: string;
}

export type FormField =
  | 'number'
  | 'building'
  | 'staircase'
  | 'type'
  | 'floor'
  | 'rooms'
  | 'surface'
  | 'share'
  | 'persons'
  | 'reason'
  | 'ownerLastName'
  | 'ownerFirstName'
  | 'ownerEmail';

export type FieldErrors = Partial<Record<FormField, string>>;

export const EMPTY_FORM: ApartmentForm = {
  number: '',
  buildingId: '',
  staircaseId: '',
  type: 'apartment',
  floor: '',
  rooms: '',
  surface: '',
  share: '',
  persons: '',
  isExempt: false,
  exemptReason: '',
  hotWaterDisconnected: false,
  heatingDisconnected: false,
  ownerLastName: '',
  ownerFirstName: '',
  createAccount: false,
  ownerEmail: '',
};

/** New-form defaults: the only building, else the one filtered on; its only staircase. */
export function newFormDefaults(structure: BuildingOption[], filterBuilding: string): ApartmentForm {
  const building =
    structure.length === 1 ? structure[0] : (filterBuilding && structure.find((b) => b.name === filterBuilding)) || null;
  const staircase = building && building.staircases.length === 1 ? building.staircases[0] : null;
  return { ...EMPTY_FORM, buildingId: building?.id ?? '', staircaseId: staircase?.id ?? '' };
}

function shareText(shares: number): string {
  return String(roundTo(shares, 4)).replace('.', ',');
}

/** The edit form as it opens on a row. */
export function formFromRow(row: ApartmentRow, structure: BuildingOption[]): ApartmentForm {
  const rec = row.record;
  const buildingId =
    idText(rec.staircase?.building?.id) ??
    idText(rec.building?.id) ??
    structure.find((b) => b.name === row.buildingName)?.id ??
    '';
  return {
    ...EMPTY_FORM,
    number: row.number,
    buildingId,
    staircaseId: row.staircaseId ?? '',
    type: row.type,
    floor: row.floor === null ? '' : String(row.floor),
    rooms: row.rooms === null ? '' : String(row.rooms),
    surface: row.surface > 0 ? String(row.surface).replace('.', ',') : '',
    share: row.shares > 0 ? shareText(row.shares) : '',
    persons: rec.person_count === null || rec.person_count === undefined ? '' : String(row.persons),
    isExempt: rec.is_exempt === true,
    exemptReason: rec.exempt_reason ?? '',
    hotWaterDisconnected: rec.hot_water_disconnected === true,
    heatingDisconnected: rec.heating_disconnected === true,
  };
}

/** Choosing a building clears a staircase of another building. */
export function formWithBuilding(form: ApartmentForm, structure: BuildingOption[], buildingId: string): ApartmentForm {
  const staircase = form.staircaseId ? findStaircase(structure, form.staircaseId) : null;
  const keep = staircase && staircase.buildingId === buildingId;
  return { ...form, buildingId, staircaseId: keep ? form.staircaseId : '' };
}

/** Choosing a staircase while no building is chosen selects its building. */
export function formWithStaircase(form: ApartmentForm, structure: BuildingOption[], staircaseId: string): ApartmentForm {
  if (form.buildingId || !staircaseId) return { ...form, staircaseId };
  const staircase = findStaircase(structure, staircaseId);
  return { ...form, staircaseId, buildingId: staircase?.buildingId ?? '' };
}

const INTEGER = /^-?\d+$/;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** A whole number, or null when empty; undefined when the text is not one. */
function readInteger(text: string): number | null | undefined {
  const t = text.trim().replace(/^−/, '-');
  if (!t) return null;
  return INTEGER.test(t) ? Number(t) : undefined;
}

/** The surface typed in the form: null when empty, undefined when unreadable. */
function readSurface(text: string): number | null | undefined {
  if (!text.trim()) return null;
  const n = parseAmount(text);
  return n === null ? undefined : n;
}

export interface DuplicateContext {
  rows: ApartmentRow[];
  /** The unit being edited, which never counts as its own duplicate. */
  selfId?: string | null;
}

/** Another loaded unit with the same number on the same staircase (or building, or anywhere). */
export function findDuplicate(form: ApartmentForm, ctx: DuplicateContext): ApartmentRow | null {
  const number = form.number.trim().toLocaleLowerCase('ro');
  if (!number) return null;
  return (
    ctx.rows.find((r) => {
      if (ctx.selfId && r.id === ctx.selfId) return false;
      if (r.number.trim().toLocaleLowerCase('ro') !== number) return false;
      if (form.staircaseId || r.staircaseId) return (r.staircaseId ?? '') === form.staircaseId;
      if (form.buildingId) return r.buildingId === form.buildingId;
      return true;
    }) ?? null
  );
}

export interface ValidationContext extends DuplicateContext {
  adding: boolean;
  hasBuildings: boolean;
}

/** Every message the form can show under its fields; an empty object means the form may be sent. */
export function validateForm(form: ApartmentForm, ctx: ValidationContext): FieldErrors {
  const errors: FieldErrors = {};
  const number = form.number.trim();
  if (!number) errors.number = 'Scrie numărul apartamentului.';
  else if (number.length > 20) errors.number = 'Numărul nu poate depăși 20 de caractere.';
  else if (findDuplicate(form, ctx)) errors.number = `Există deja apartamentul ${number} pe această scară.`;

  if (ctx.adding && ctx.hasBuildings && !form.buildingId) errors.building = 'Alege blocul.';

  const floor = readInteger(form.floor);
  if (floor === undefined) errors.floor = 'Etajul e un număr întreg (0 = parter, −1 = demisol).';
  else if (floor !== null && (floor < -5 || floor > 100)) errors.floor = 'Etajul trebuie să fie între −5 și 100.';

  const rooms = readInteger(form.rooms);
  if (rooms === undefined) errors.rooms = 'Numărul de camere e un număr întreg.';
  else if (rooms !== null && (rooms < 1 || rooms > 20)) errors.rooms = 'Camerele: între 1 și 20.';

  const surface = readSurface(form.surface);
  if (surface === undefined || (surface !== null && (surface <= 0 || surface > 9999.99))) {
    errors.surface = 'Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi).';
  }

  if (form.share.trim()) {
    const share = parseAmount(form.share);
    if (share === null) errors.share = 'Cota-parte nu pare un număr.';
    else if (share < 0 || share > 100) errors.share = 'Cota-parte trebuie să fie între 0 și 100%.';
  }

  const persons = readInteger(form.persons);
  if (persons === undefined) errors.persons = 'Persoanele declarate: un număr întreg.';
  else if (persons !== null && (persons < 0 || persons > 50)) errors.persons = 'Persoanele declarate: între 0 și 50.';

  if (form.isExempt && form.exemptReason.length > 500) errors.reason = 'Motivul nu poate depăși 500 de caractere.';

  if (ctx.adding) {
    const last = form.ownerLastName.trim();
    const first = form.ownerFirstName.trim();
    if ((last || first) && !first) errors.ownerFirstName = 'Scrie prenumele proprietarului.';
    if (form.createAccount) {
      if (!last && !first) errors.ownerFirstName = 'Contul de acces are nevoie de numele proprietarului.';
      if (!EMAIL.test(form.ownerEmail.trim())) errors.ownerEmail = 'Adresa de e-mail nu pare corectă.';
    }
    if (last.length > 100) errors.ownerLastName = 'Numele nu poate depăși 100 de caractere.';
    if (first.length > 100 && !errors.ownerFirstName) errors.ownerFirstName = 'Prenumele nu poate depăși 100 de caractere.';
  }
  return errors;
}

export function hasErrors(errors: FieldErrors): boolean {
  return Object.values(errors).some(Boolean);
}

export function formsEqual(a: ApartmentForm, b: ApartmentForm): boolean {
  return (Object.keys(a) as (keyof ApartmentForm)[]).every((k) => a[k] === b[k]);
}

export interface ApartmentBody {
  number: string;
  staircase_id: string | null;
  floor: number | null;
  rooms: number | null;
  surface_mp: number | null;
  shares: number | null;
  building_id?: string;
}

export interface ApartmentUpdateBody extends ApartmentBody {
  type: ApartmentType;
  is_exempt: boolean;
  exempt_reason: string | null;
  hot_water_disconnected: boolean;
  heating_disconnected: boolean;
}

/** The body of POST /apartments (the form must be valid). */
export function createBody(form: ApartmentForm): ApartmentBody {
  const share = form.share.trim() ? parseAmount(form.share) : null;
  const body: ApartmentBody = {
    number: form.number.trim(),
    staircase_id: form.staircaseId || null,
    floor: readInteger(form.floor) ?? null,
    rooms: readInteger(form.rooms) ?? null,
    surface_mp: readSurface(form.surface) ?? null,
    shares: share === null ? null : roundTo(share, 4),
  };
  if (form.buildingId) body.building_id = form.buildingId;
  return body;
}

/** The body of PUT /apartments/{id} from the edit form. */
export function updateBody(form: ApartmentForm): ApartmentUpdateBody {
  const reason = form.exemptReason.trim();
  return {
    ...createBody(form),
    type: form.type,
    is_exempt: form.isExempt,
    exempt_reason: form.isExempt && reason ? reason : null,
    hot_water_disconnected: form.hotWaterDisconnected,
    heating_disconnected: form.heatingDisconnected,
  };
}

export function personsCount(form: ApartmentForm): number | null {
  return readInteger(form.persons) ?? null;
}

const SERVICE_FIELDS: Record<string, FormField> = {
  number: 'number',
  building_id: 'building',
  staircase_id: 'staircase',
  type: 'type',
  floor: 'floor',
  rooms: 'rooms',
  surface_mp: 'surface',
  shares: 'share',
  persons_count: 'persons',
  exempt_reason: 'reason',
};

export interface MappedErrors {
  fields: FieldErrors;
  general: string | null;
}

/** A 422 refusal spread over the form: the first message of each known field, the first unknown one as the general error. */
export function mapServiceErrors(errors: unknown, message: string): MappedErrors {
  const fields: FieldErrors = {};
  let general: string | null = null;
  if (errors && typeof errors === 'object') {
    for (const [key, value] of Object.entries(errors as Record<string, unknown>)) {
      const first = Array.isArray(value) ? value.find((v) => typeof v === 'string') : typeof value === 'string' ? value : undefined;
      if (typeof first !== 'string') continue;
      const field = SERVICE_FIELDS[key];
      if (field) {
        if (!fields[field]) fields[field] = first;
      } else if (general === null) {
        general = first;
      }
    }
  }
  if (general === null && !hasErrors(fields)) general = message;
  return { fields, general };
}

// ---------------------------------------------------------------------------
// Creation in four steps

export interface CreationCalls {
  create(body: ApartmentBody): Promise<{ id: string | number }>;
  setType(id: string, type: ApartmentType): Promise<unknown>;
  declarePersons(id: string, count: number): Promise<unknown>;
  addOwner(id: string, body: OwnerBody): Promise<unknown>;
}

export interface OwnerBody {
  first_name: string;
  last_name: string | null;
  is_owner: true;
  is_primary_contact: true;
  quality: 'owner';
  move_in_date: string;
  create_account?: true;
  email?: string;
}

export type CreationStepWord = 'tipul' | 'persoanele declarate' | 'proprietarul';

export interface CreationResult {
  id: string;
  failed: CreationStepWord[];
}

export function ownerBody(form: ApartmentForm, today: string): OwnerBody | null {
  const first = form.ownerFirstName.trim();
  const last = form.ownerLastName.trim();
  if (!first && !last) return null;
  const body: OwnerBody = {
    first_name: first,
    last_name: last || null,
    is_owner: true,
    is_primary_contact: true,
    quality: 'owner',
    move_in_date: today,
  };
  if (form.createAccount) {
    body.create_account = true;
    body.email = form.ownerEmail.trim();
  }
  return body;
}

/**
 * Creates the unit, then sets its type, declares its persons and adds its owner.
 * The first call failing throws (nothing was created); a later step failing is
 * recorded by its word and does not stop the others.
 */
export async function runCreation(calls: CreationCalls, form: ApartmentForm, today: string): Promise<CreationResult> {
  const created = await calls.create(createBody(form));
  const id = String(created.id);
  const failed: CreationStepWord[] = [];
  if (form.type !== 'apartment') {
    await calls.setType(id, form.type).catch(() => failed.push('tipul'));
  }
  const persons = personsCount(form);
  if (persons !== null) {
    await calls.declarePersons(id, persons).catch(() => failed.push('persoanele declarate'));
  }
  const owner = ownerBody(form, today);
  if (owner) {
    await calls.addOwner(id, owner).catch(() => failed.push('proprietarul'));
  }
  return { id, failed };
}

export function creationMessage(number: string, failed: CreationStepWord[]): { tone: 'ok' | 'warn'; text: string } {
  if (failed.length === 0) return { tone: 'ok', text: `Apartamentul ${number} a fost adăugat.` };
  return {
    tone: 'warn',
    text: `Apartamentul ${number} a fost creat, dar nu s-au salvat: ${failed.join(', ')}. Completează-le din fișa lui.`,
  };
}

/** Index at which a new row goes: before the first row whose number compares greater. */
export function insertionIndex(rows: ApartmentRow[], number: string): number {
  const i = rows.findIndex((r) => compareApartmentNumbers(r.number, number) > 0);
  return i < 0 ? rows.length : i;
}

// ---------------------------------------------------------------------------
// Deactivation dialog

export function deleteConfirmMatches(typed: string, number: string): boolean {
  return typed.trim() === number.trim() && number.trim() !== '';
}

export function deleteWarnings(row: ApartmentRow): string[] {
  const lines: string[] = [];
  if (row.balanceState === 'debt') lines.push(`Are o restanță de ${formatMoney(row.balance)} lei care rămâne neîncasată.`);
  else if (row.balanceState === 'credit') lines.push(`Are un credit de ${formatMoney(-row.balance)} lei care rămâne nerestituit.`);
  const n = row.activeResidents;
  if (n > 0) {
    const noun = pluralRo(n, 'locatar activ rămâne', 'locatari activi rămân', 'de locatari activi rămân');
    lines.push(`${n} ${noun} fără apartament vizibil.`);
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Paged loading

export interface Page<T> {
  data: T[];
  current_page?: number;
  last_page?: number;
  meta?: { current_page?: number; last_page?: number };
}

export const PAGE_SIZE = 200;

// ---------------------------------------------------------------------------
// Account sheet (ledger)

export interface LedgerEntry {
  date?: string | null;
  description?: string | null;
  debit?: number | string | null;
  credit?: number | string | null;
  balance?: number | string | null;
}

export const LEDGER_STEP = 40;

/** The last `shown` entries, oldest first, and what the "more" button says. */
export function ledgerView(entries: LedgerEntry[], shown: number): { visible: LedgerEntry[]; rest: number; moreLabel: string | null } {
  const count = Math.min(shown, entries.length);
  const visible = entries.slice(entries.length - count);
  const rest = entries.length - count;
  if (rest <= 0) return { visible, rest: 0, moreLabel: null };
  const noun = pluralRo(rest, 'intrare mai veche', 'intrări mai vechi', 'de intrări mai vechi');
  return { visible, rest, moreLabel: `Arată încă ${Math.min(rest, LEDGER_STEP)} din ${rest} ${noun}` };
}

export function amountIfAny(value: unknown): string {
  const n = toNumber(value);
  return n > BALANCE_EPSILON ? formatMoney(n) : '';
}

// ---------------------------------------------------------------------------
// Texts

export function othersTooltip(n: number): string {
  return `Încă ${n} ${pluralRo(n, 'locatar', 'locatari', 'de locatari')} în apartament`;
}

export function typeLabel(type: ApartmentType): string {
  return type === 'commercial' ? 'Spațiu comercial' : 'Apartament';
}

export function paperlessSummaryText(paperless: number, total: number): string {
  return `${paperless} din ${total} au trecut pe online`;
}

// ---------------------------------------------------------------------------
// Access and layout

const WRITER_ROLES = new Set(['admin', 'president', 'administrator']);

/** Who may change the register: these association roles, or a platform administrator. */
export function canWriteApartments(role: string | null | undefined, isPlatformAdmin: boolean): boolean {
  return isPlatformAdmin || (!!role && WRITER_ROLES.has(role));
}

export type Priority = 'essential' | 'high' | 'normal' | 'low';

export interface FitColumn {
  key: string;
  width: number;
  priority: Priority;
  /** The narrowest the column may become when even the essential columns do not fit; none: fixed. */
  min?: number;
}

const RANK: Record<Priority, number> = { essential: 0, high: 1, normal: 2, low: 3 };

/** Keys of the columns that fit: the lowest-priority non-essential column goes first, the rightmost among equals. */
export function fitColumns(columns: FitColumn[], available: number): Set<string> {
  const shown = [...columns];
  const sum = () => shown.reduce((s, c) => s + c.width, 0);
  while (sum() > available) {
    let drop = -1;
    for (let i = 0; i < shown.length; i++) {
      const rank = RANK[shown[i].priority];
      if (rank === 0) continue;
      if (drop < 0 || rank >= RANK[shown[drop].priority]) drop = i;
    }
    if (drop < 0) break;
    shown.splice(drop, 1);
  }
  return new Set(shown.map((c) => c.key));
}

/** Widths of the shown columns. When even they do not fit (the essential ones alone can outgrow a small
 *  window), every column with a minimum gives up width in proportion to what it can spare, so the balance
 *  stays in view instead of being pushed off to the right; below the sum of the minimums the table scrolls. */
export function squeezeWidths(columns: FitColumn[], available: number): Map<string, number> {
  const total = columns.reduce((s, c) => s + c.width, 0);
  const spare = columns.reduce((s, c) => s + Math.max(0, c.width - (c.min ?? c.width)), 0);
  const deficit = total - Math.max(0, available);
  const share = deficit <= 0 || spare === 0 ? 0 : Math.min(1, deficit / spare);
  return new Map(
    columns.map((c) => [c.key, c.width - Math.ceil(Math.max(0, c.width - (c.min ?? c.width)) * share)]),
  );
}

/** The cursor after a navigation key over `count` rows, `page` rows to a page; null for other keys. */
export function moveCursor(key: string, cursor: number, count: number, page: number): number | null {
  if (count === 0) return null;
  const step = Math.max(1, page);
  const at = cursor < 0 ? -1 : cursor;
  switch (key) {
    case 'ArrowDown':
      return at < 0 ? 0 : Math.min(count - 1, at + 1);
    case 'ArrowUp':
      return at < 0 ? 0 : Math.max(0, at - 1);
    case 'PageDown':
      return Math.min(count - 1, Math.max(0, at) + step);
    case 'PageUp':
      return Math.max(0, at - step);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
