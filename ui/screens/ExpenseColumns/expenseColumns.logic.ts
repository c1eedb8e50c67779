// The expense-columns screen's decisions: reading the service's records, the
// order of the list, the filter, the one-place move, the draft and its checks,
// the request bodies and the texts that depend on counts.
import { foldText, pluralRo } from '../../core/format/text';
import { parseAmount } from '../../core/format/parse';
import {
  COLUMN_METHODS,
  isScopeCode,
  methodLabel,
  methodNeedsMeter,
  type MethodCode,
  type ScopeCode,
} from '../_distribution-shared/methods';

export interface UtilityType {
  id: string;
  name: string;
  unit: string;
}

export interface RawUtilityType {
  id: string | number;
  name?: string | null;
  unit?: string | null;
}

export interface RawColumn {
  id: string | number;
  name?: string | null;
  distribution_method?: string | null;
  utility_type_id?: string | number | null;
  utility_type?: RawUtilityType | null;
  tariff?: number | string | null;
  is_active?: unknown;
  display_order?: unknown;
  staircase_ids?: (string | number)[] | null;
  excluded_apartment_ids?: (string | number)[] | null;
  group_name?: string | null;
  default_scope_type?: string | null;
  is_fund?: unknown;
  penalizable?: unknown;
}

export type Nature = 'repair' | 'rolling' | 'expense';

export interface Column {
  id: string;
  name: string;
  /** The stored code, legacy or unknown codes included. */
  method: string;
  utilityTypeId: string | null;
  utilityType: UtilityType | null;
  tariff: number | null;
  active: boolean;
  order: number;
  staircaseIds: string[];
  excludedApartmentIds: string[];
  group: string;
  scope: string;
  isFund: boolean;
  penalizable: boolean;
  nature: Nature;
  search: string;
}

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** The fund a column lands in when lists are generated, read from its name alone. */
export function natureOf(name: string): Nature {
  const n = name.toLocaleLowerCase('ro');
  if (n.includes('fond repar') || n.includes('fond de repar')) return 'repair';
  if (n.includes('fond rul') || n.includes('fond de rul')) return 'rolling';
  return 'expense';
}

export function natureLabel(nature: Nature): string {
  return nature === 'repair' ? 'Fond reparații' : nature === 'rolling' ? 'Fond rulment' : 'Cheltuială';
}

export function readUtilityType(raw: RawUtilityType): UtilityType {
  return { id: String(raw.id), name: (raw.name ?? '').trim(), unit: (raw.unit ?? '').trim() };
}

/** "Apă rece (mc)", or the name alone without a unit. */
export function utilityLabel(u: UtilityType | null): string {
  if (!u) return '—';
  return u.unit ? `${u.name} (${u.unit})` : u.name;
}

function readTariff(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : null;
}

function readOrder(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return Number.isFinite(n) ? Math.trunc(n) : 0;
}

function ids(list: unknown): string[] {
  return Array.isArray(list) ? list.filter((x) => x !== null && x !== undefined).map(String) : [];
}

export function readColumn(raw: RawColumn): Column {
  const name = raw.name ?? '';
  const method = raw.distribution_method || 'per_apartment';
  const utilityType = raw.utility_type ? readUtilityType(raw.utility_type) : null;
  const utilityTypeId =
    raw.utility_type_id !== null && raw.utility_type_id !== undefined && raw.utility_type_id !== ''
      ? String(raw.utility_type_id)
      : utilityType?.id ?? null;
  return {
    id: String(raw.id),
    name,
    method,
    utilityTypeId,
    utilityType,
    tariff: readTariff(raw.tariff),
    active: raw.is_active !== false,
    order: readOrder(raw.display_order),
    staircaseIds: ids(raw.staircase_ids),
    excludedApartmentIds: ids(raw.excluded_apartment_ids),
    group: (raw.group_name ?? '').trim(),
    scope: raw.default_scope_type || 'association',
    isFund: raw.is_fund === true,
    penalizable: raw.penalizable !== false,
    nature: natureOf(name),
    search: foldText([name, methodLabel(method), utilityType?.name ?? ''].join(' ')),
  };
}

/** By display order, equal orders by name. */
export function sortColumns(columns: Column[]): Column[] {
  return [...columns].sort((a, b) => a.order - b.order || collator.compare(a.name, b.name));
}

export function filterColumns(sorted: Column[], search: string, showHidden: boolean): Column[] {
  const q = foldText(search.trim());
  return sorted.filter((c) => (showHidden || c.active) && (!q || c.search.includes(q)));
}

export function activeFilterCount(search: string, showHidden: boolean): number {
  return (search.trim() ? 1 : 0) + (showHidden ? 0 : 1);
}

export interface OrderChange {
  id: string;
  order: number;
}

/**
 * One place up (−1) or down (+1) in the full sorted list: the new list with
 * orders 1..n, and only the columns whose order changed, in list order.
 */
export function planMove(sorted: Column[], id: string, delta: -1 | 1): { list: Column[]; changes: OrderChange[] } | null {
  const from = sorted.findIndex((c) => c.id === id);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= sorted.length) return null;
  const moved = [...sorted];
  const [column] = moved.splice(from, 1);
  moved.splice(to, 0, column);
  const changes: OrderChange[] = [];
  const list = moved.map((c, i) => {
    if (c.order === i + 1) return c;
    changes.push({ id: c.id, order: i + 1 });
    return { ...c, order: i + 1 };
  });
  if (changes.length === 0) return null;
  return { list, changes };
}

/**
 * Sends the order changes one after another; the first failure stops the run
 * and is returned (the caller reloads the list).
 */
export async function sendOrderChanges(
  changes: OrderChange[],
  send: (change: OrderChange) => Promise<unknown>,
): Promise<unknown | null> {
  for (const change of changes) {
    try {
      await send(change);
    } catch (error) {
      return error ?? new Error('failed');
    }
  }
  return null;
}

/** The order a new column gets: one past the last column of the sorted list, 1 for the first. */
export function nextOrder(sorted: Column[]): number {
  return sorted.length === 0 ? 1 : sorted[sorted.length - 1].order + 1;
}

// ---------------------------------------------------------------------------
// Draft

export interface Draft {
  name: string;
  method: MethodCode;
  scope: ScopeCode;
  utilityTypeId: string;
  tariff: string;
  isFund: boolean;
  penalizable: boolean;
  active: boolean;
  group: string;
  staircaseIds: string[];
  excludedApartmentIds: string[];
}

export const NEW_DRAFT: Draft = {
  name: '',
  method: 'per_apartment',
  scope: 'association',
  utilityTypeId: '',
  tariff: '',
  isFund: false,
  penalizable: true,
  active: true,
  group: '',
  staircaseIds: [],
  excludedApartmentIds: [],
};

export function draftFromColumn(c: Column): Draft {
  return {
    name: c.name,
    method: (COLUMN_METHODS as readonly string[]).includes(c.method) ? (c.method as MethodCode) : 'per_apartment',
    scope: isScopeCode(c.scope) ? c.scope : 'association',
    utilityTypeId: c.utilityTypeId ?? '',
    tariff: c.tariff === null ? '' : String(c.tariff).replace('.', ','),
    isFund: c.isFund,
    penalizable: c.penalizable,
    active: c.active,
    group: c.group,
    staircaseIds: [...c.staircaseIds],
    excludedApartmentIds: [...c.excludedApartmentIds],
  };
}

export const TARIFF_MESSAGE =
  'Tariful trebuie să fie un număr pozitiv (de exemplu 12,50). Lasă-l gol dacă nu se folosește.';

/**
 * The typed tariff: null when empty, a number of zero or more, or undefined
 * when it cannot be read as one. Read like every typed amount, so "1.234,50"
 * is 1234.5 instead of being refused or misread.
 */
export function parseTariff(text: string): number | null | undefined {
  if (!text.trim()) return null;
  const n = parseAmount(text);
  if (n === null || !Number.isFinite(n) || n < 0) return undefined;
  return n;
}

export interface ColumnBody {
  name: string;
  distribution_method: MethodCode;
  default_scope_type: ScopeCode;
  utility_type_id: string | null;
  group_name: string | null;
  is_fund: boolean;
  penalizable: boolean;
  is_active: boolean;
  tariff: number | null;
  display_order?: number;
  staircase_ids?: string[];
  excluded_apartment_ids?: string[];
}

/** The first message that stops the save, in the order of the checks; null when the draft may be sent. */
export function validateDraft(draft: Draft): string | null {
  if (!draft.name.trim()) return 'Scrie denumirea coloanei — așa apare pe lista de plată.';
  if (parseTariff(draft.tariff) === undefined) return TARIFF_MESSAGE;
  if (methodNeedsMeter(draft.method) && !draft.utilityTypeId) {
    return 'Alege tipul de contor — fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi.';
  }
  return null;
}

/** The body of the save (the draft must be valid). Area lists go only when the catalogue is ready. */
export function columnBody(draft: Draft, catalogueReady: boolean, displayOrder?: number): ColumnBody {
  const group = draft.group.trim();
  const body: ColumnBody = {
    name: draft.name.trim(),
    distribution_method: draft.method,
    default_scope_type: draft.scope,
    utility_type_id: draft.utilityTypeId || null,
    group_name: group || null,
    is_fund: draft.isFund,
    penalizable: draft.penalizable,
    is_active: draft.active,
    tariff: parseTariff(draft.tariff) ?? null,
  };
  if (displayOrder !== undefined) body.display_order = displayOrder;
  if (catalogueReady) {
    body.staircase_ids = [...new Set(draft.staircaseIds)];
    body.excluded_apartment_ids = [...new Set(draft.excludedApartmentIds)];
  }
  return body;
}

// ---------------------------------------------------------------------------
// Texts

export function columnsSummary(columns: Column[]): string {
  const shown = columns.filter((c) => c.active).length;
  const funds = columns.filter((c) => c.nature !== 'expense').length;
  return `${shown} se afișează · ${funds} sunt fonduri`;
}

export function areaHint(staircaseCount: number): string {
  if (staircaseCount === 0) return 'Fără nicio scară aleasă, categoria se aplică pe toată asociația.';
  if (staircaseCount === 1) return 'Categoria se aplică pe 1 scară.';
  return `Categoria se aplică pe ${staircaseCount} ${pluralRo(staircaseCount, 'scară', 'scări', 'de scări')}.`;
}

export function columnsNoun(n: number): string {
  return pluralRo(n, 'coloană', 'coloane', 'de coloane');
}

const COLUMN_WRITERS = new Set(['admin', 'president', 'secretary', 'accountant']);

/** Roles that change the columns; the other staff roles see them read-only. */
export function canWriteColumns(role: string | null | undefined, isPlatformAdmin: boolean): boolean {
  return isPlatformAdmin || (!!role && COLUMN_WRITERS.has(role));
}
