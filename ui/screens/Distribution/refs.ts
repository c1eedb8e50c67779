// The reference lists the distribution screen and its editors read: columns,
// apartments with their building, staircases, sections and groups, meter types.
import { foldText } from '../../core/format';
import { areaLabel, type RawApartment, type RawStaircase } from '../_distribution-shared/catalogue';
import { methodOrDefault, type MethodCode } from '../_distribution-shared/methods';
import type { RawColumnRef, RawGroup, RawUtility } from './distribution.data';
import { countWithDe, pluralRo } from '../../core/format';
import { PARAMETERS, SCOPE_LABELS, type Line, type LineScope } from './distribution.logic';
import { methodLabel } from '../_distribution-shared/methods';

export interface ColumnRef {
  id: string;
  name: string;
  method: MethodCode;
  storedMethod: string;
  utilityTypeId: string;
  active: boolean;
}
export interface ApartmentRef {
  id: string;
  number: string;
  staircaseId: string;
  buildingId: string;
  buildingName: string;
  area: string;
  search: string;
}
export interface StaircaseRef {
  id: string;
  label: string;
}
export interface GroupRef {
  id: string;
  name: string;
  kind: 'section' | 'group';
  apartmentIds: string[];
}
export interface UtilityRef {
  id: string;
  name: string;
  unit: string;
}

const t = (v: unknown) => (v === null || v === undefined ? '' : String(v));
const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

export const readColumn = (c: RawColumnRef): ColumnRef => ({
  id: t(c.id),
  name: t(c.name) || 'Fără denumire',
  method: methodOrDefault(c.distribution_method),
  storedMethod: t(c.distribution_method),
  utilityTypeId: t(c.utility_type_id),
  active: c.is_active !== false,
});

/** Apartments that pay: the exempt and the inactive ones never enter a spread. */
export function readApartments(raw: RawApartment[]): ApartmentRef[] {
  return raw
    .filter((a) => (a as { is_exempt?: unknown }).is_exempt !== true && (a as { is_active?: unknown }).is_active !== false)
    .map((a) => {
      const r = a as RawApartment & { building_id?: unknown; staircase_id?: unknown; staircase?: { building_id?: unknown } };
      const number = t(a.number) || '—';
      const buildingName = a.staircase?.building?.name ?? a.building?.name ?? '';
      const area = areaLabel(buildingName, a.staircase?.name) || 'Fără scară';
      return {
        id: t(a.id),
        number,
        staircaseId: t(a.staircase?.id ?? r.staircase_id),
        buildingId: t(a.staircase?.building?.id ?? a.building?.id ?? r.building_id),
        buildingName: t(buildingName),
        area,
        search: foldText(`${number} ${area}`),
      };
    })
    .sort((x, y) => collator.compare(x.number, y.number));
}

export const readStaircases = (raw: RawStaircase[]): StaircaseRef[] =>
  raw.map((s) => ({ id: t(s.id), label: areaLabel(s.building_name, s.name) || 'Scară' }));

export const readGroups = (raw: RawGroup[]): GroupRef[] =>
  raw
    .map((g) => ({
      id: t(g.id),
      name: t(g.name) || 'Fără denumire',
      kind: (g.kind === 'section' ? 'section' : 'group') as 'section' | 'group',
      order: Math.trunc(Number(g.sort_order) || 0),
      apartmentIds: (g.apartments ?? []).map((a) => t(a.id)),
    }))
    .sort((a, b) => a.order - b.order)
    .map(({ order: _order, ...g }) => g);

export const readUtilities = (raw: RawUtility[]): UtilityRef[] =>
  raw.map((u) => ({ id: t(u.id), name: t(u.name).trim() || 'Contor', unit: t(u.unit).trim() }));

export interface Refs {
  columns: ColumnRef[];
  apartments: ApartmentRef[];
  staircases: StaircaseRef[] | null;
  groups: GroupRef[] | null;
  utilities: UtilityRef[];
}

/** The area a line falls on, as the grid and the panel name it. */
export function lineAreaLabel(line: Pick<Line, 'scopeType' | 'scopeId' | 'apartmentIds'>, refs: Refs | null): string {
  const scope = line.scopeType as LineScope;
  if (scope === 'staircase') return refs?.staircases?.find((s) => s.id === line.scopeId)?.label ?? 'Scară';
  if (scope === 'section' || scope === 'group') {
    const g = refs?.groups?.find((x) => x.id === line.scopeId);
    if (g) return `${g.kind === 'section' ? 'Tronson' : 'Grup'} ${g.name}`;
    return SCOPE_LABELS[scope] ?? 'Arie';
  }
  if (scope === 'apartments') return countWithDe(line.apartmentIds.length, 'apartament', 'apartamente');
  if (scope === 'building') {
    const a = refs?.apartments.find((x) => x.buildingId === line.scopeId && x.buildingName);
    return a ? areaLabel(a.buildingName, null) : 'Bloc';
  }
  return 'Toată asociația';
}

export function lineSourceLabel(line: Pick<Line, 'method' | 'parameterKey' | 'utilityTypeId' | 'manual'>): string {
  if (line.method === 'per_parameter') return PARAMETERS.find((p) => p.key === line.parameterKey)?.label ?? (line.parameterKey || '—');
  if (line.method === 'manual') {
    const n = Object.keys(line.manual).length;
    return `${n} ${pluralRo(n, 'sumă', 'sume', 'de sume')}`;
  }
  return line.utilityTypeId ? 'Contor' : '—';
}

export const lineMethodLabel = (code: string) => (code ? methodLabel(code, 'distribution') : 'Nedefinită');

/** Apartments of a chosen area, in number order. */
export function areaApartments(refs: Refs, scope: LineScope, scopeId: string, chosen: string[]): ApartmentRef[] {
  if (scope === 'association') return refs.apartments;
  if (scope === 'building') return scopeId ? refs.apartments.filter((a) => a.buildingId === scopeId) : [];
  if (scope === 'staircase') return scopeId ? refs.apartments.filter((a) => a.staircaseId === scopeId) : [];
  if (scope === 'section' || scope === 'group') {
    const ids = new Set(refs.groups?.find((g) => g.id === scopeId)?.apartmentIds ?? []);
    return refs.apartments.filter((a) => ids.has(a.id));
  }
  const ids = new Set(chosen);
  return refs.apartments.filter((a) => ids.has(a.id));
}

/** The apartments an invoice's exclusions can name: those of its ticked staircases (all without any),
 *  plus any already excluded, so an earlier choice stays visible and can be undone. */
export function exclusionChoices(apartments: ApartmentRef[], staircaseIds: string[], excludedIds: string[]): ApartmentRef[] {
  if (staircaseIds.length === 0) return apartments;
  const staircases = new Set(staircaseIds);
  const excluded = new Set(excludedIds);
  return apartments.filter((a) => staircases.has(a.staircaseId) || excluded.has(a.id));
}

/** Buildings named by the apartments, "Bloc" for a nameless one. */
export function buildingsOf(apartments: ApartmentRef[]): { id: string; label: string }[] {
  const seen = new Map<string, string>();
  for (const a of apartments) if (a.buildingId && !seen.has(a.buildingId)) seen.set(a.buildingId, a.buildingName ? areaLabel(a.buildingName, null) : 'Bloc');
  return [...seen.entries()].map(([id, label]) => ({ id, label }));
}
