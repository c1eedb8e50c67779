// The staircase and apartment catalogue behind the area pickers of the
// expense-column form and the invoice distribution options: records read from
// the service turned into labelled, searchable options, and the picker's filter.
import { foldText } from '../../core/format/text';

export interface CatalogueApartment {
  id: string;
  number: string;
  staircaseId: string | null;
  area: string;
  search: string;
}

export interface CatalogueStaircase {
  id: string;
  label: string;
}

interface RawRef {
  id?: string | number | null;
  name?: string | null;
}

export interface RawApartment {
  id: string | number;
  number?: string | number | null;
  staircase?: (RawRef & { building?: RawRef | null }) | null;
  building?: RawRef | null;
}

export interface RawStaircase {
  id: string | number;
  name?: string | null;
  building_name?: string | null;
}

const collator = new Intl.Collator('ro', { numeric: true, sensitivity: 'base' });

/** A bare array or an object with a `data` array; anything else is empty. */
export function listOf<T>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  if (answer && typeof answer === 'object' && Array.isArray((answer as { data?: unknown }).data)) {
    return (answer as { data: T[] }).data;
  }
  return [];
}

function prefixed(word: string, name: string | null | undefined): string {
  const text = (name ?? '').trim();
  if (!text) return '';
  return foldText(text).startsWith(foldText(word)) ? text : `${word} ${text}`;
}

/** "Bloc 1 · Scara A", leaving out empty parts and prefixes the names already carry. */
export function areaLabel(buildingName: string | null | undefined, staircaseName: string | null | undefined): string {
  return [prefixed('Bloc', buildingName), prefixed('Scara', staircaseName)].filter(Boolean).join(' · ');
}

export function catalogueApartments(raw: RawApartment[]): CatalogueApartment[] {
  return raw
    .map((a) => {
      const number = a.number === null || a.number === undefined || a.number === '' ? '—' : String(a.number);
      const buildingName = a.staircase?.building?.name ?? a.building?.name ?? '';
      const area = areaLabel(buildingName, a.staircase?.name);
      const staircaseId = a.staircase?.id === null || a.staircase?.id === undefined ? null : String(a.staircase.id);
      return { id: String(a.id), number, staircaseId, area, search: foldText(`${number} ${area}`) };
    })
    .sort((x, y) => collator.compare(x.number, y.number));
}

export function catalogueStaircases(raw: RawStaircase[]): CatalogueStaircase[] {
  return raw.map((s) => ({ id: String(s.id), label: areaLabel(s.building_name, s.name) || 'Scară' }));
}

export const PICKER_LIMIT = 200;

/** The apartments the picker lists: those on the chosen staircases (all when none), matching the folded query, at most 200. */
export function pickerMatches(
  apartments: CatalogueApartment[],
  staircaseIds: string[],
  query: string,
): { shown: CatalogueApartment[]; total: number } {
  const q = foldText(query.trim());
  const on = new Set(staircaseIds);
  const all = apartments.filter(
    (a) => (on.size === 0 || (a.staircaseId !== null && on.has(a.staircaseId))) && (!q || a.search.includes(q)),
  );
  return { shown: all.slice(0, PICKER_LIMIT), total: all.length };
}

export function apartmentOptionLabel(a: CatalogueApartment): string {
  return a.area ? `Ap. ${a.number} · ${a.area}` : `Ap. ${a.number}`;
}

/** Toggles one identifier in a list, never producing duplicates. */
export function toggleId(ids: string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((x) => x !== id) : [...new Set([...ids, id])];
}
