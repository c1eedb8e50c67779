// The areas screen's decisions: reading areas and their usage in a month's distribution lines, the
// filters, the move between two areas, the editor's draft and checks, and the texts that count.
import { compareApartmentNumbers, countWithDe, foldText, pluralRo } from '../../core/format/text';
import { formatMoney } from '../../core/format/numbers';

export type AreaKind = 'section' | 'group';

export interface AreaApartment {
  id: string;
  number: string;
}

export interface Area {
  id: string;
  name: string;
  kind: AreaKind;
  sortOrder: number;
  apartments: AreaApartment[];
  apartmentIds: string[];
  numbers: string[];
  search: string;
}

type Raw = Record<string, unknown>;

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

export function kindLabel(kind: AreaKind): string {
  return kind === 'section' ? 'Tronson' : 'Grup';
}

/** "tronsonul" / "grupul", as a sentence names the area. */
export function kindArticle(kind: AreaKind): string {
  return kind === 'section' ? 'tronsonul' : 'grupul';
}

export function readArea(raw: unknown): Area | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Raw;
  const id = text(r.id);
  if (!id) return null;
  const name = text(r.name) || 'Fără denumire';
  const apartments = (Array.isArray(r.apartments) ? r.apartments : [])
    .map((a) => (a && typeof a === 'object' ? { id: text((a as Raw).id), number: text((a as Raw).number) } : null))
    .filter((a): a is AreaApartment => a !== null && a.id !== '')
    .sort((a, b) => compareApartmentNumbers(a.number, b.number));
  const numbers = apartments.map((a) => a.number);
  const order = Number(r.sort_order);
  return {
    id,
    name,
    kind: r.kind === 'section' ? 'section' : 'group',
    sortOrder: Number.isFinite(order) ? Math.trunc(order) : 0,
    apartments,
    apartmentIds: apartments.map((a) => a.id),
    numbers,
    search: foldText(`${name} ${numbers.join(' ')}`),
  };
}

/** "Ap. 1, 2, 3" with at most 14 numbers and "…" after them, or "Niciun apartament". */
export function numbersPreview(area: Pick<Area, 'numbers'>): string {
  if (area.numbers.length === 0) return 'Niciun apartament';
  const shown = area.numbers.slice(0, 14).join(', ');
  return `Ap. ${shown}${area.numbers.length > 14 ? '…' : ''}`;
}

export interface Usage {
  category: string;
  amount: number;
}

/** The month's distribution lines per area: every line whose area is a group or a section. */
export function usageByArea(overview: unknown): Map<string, Usage[]> {
  const out = new Map<string, Usage[]>();
  const items = Array.isArray(overview) ? overview : [];
  for (const item of items) {
    const lines = item && typeof item === 'object' && Array.isArray((item as Raw).lines) ? ((item as Raw).lines as unknown[]) : [];
    for (const line of lines) {
      if (!line || typeof line !== 'object') continue;
      const l = line as Raw;
      if (l.scope_type !== 'group' && l.scope_type !== 'section') continue;
      const area = text(l.scope_id);
      if (!area) continue;
      const amount = Number(l.amount);
      const list = out.get(area) ?? [];
      list.push({ category: text(l.category_name) || 'Coloană necunoscută', amount: Number.isFinite(amount) ? amount : 0 });
      out.set(area, list);
    }
  }
  return out;
}

export function usageText(u: Usage): string {
  return `${u.category} (${formatMoney(u.amount)})`;
}

export type KindFilter = '' | AreaKind;

export interface Filters {
  search: string;
  kind: KindFilter;
}

export const EMPTY_FILTERS: Filters = { search: '', kind: '' };

export function filterAreas(list: readonly Area[], f: Filters): Area[] {
  const q = foldText(f.search.trim());
  return list.filter((a) => (f.kind === '' || a.kind === f.kind) && (q === '' || a.search.includes(q)));
}

export function kindOptions(list: readonly Area[]) {
  const sections = list.filter((a) => a.kind === 'section').length;
  return [
    { value: '', label: `Toate (${list.length})` },
    { value: 'section', label: `Tronsoane (${sections})` },
    { value: 'group', label: `Grupuri (${list.length - sections})` },
  ];
}

export function areasNoun(n: number): string {
  return pluralRo(n, 'arie definită', 'arii definite', 'de arii definite');
}

/** The target gains the moved apartments without repeats; the source loses them. */
export function planMove(target: readonly string[], source: readonly string[], moved: readonly string[]) {
  const leaving = new Set(moved);
  const targetIds = [...new Set([...target, ...moved])];
  return { targetIds, sourceIds: source.filter((id) => !leaving.has(id)) };
}

export function movedToast(count: number, target: string): string {
  return `${count} ${pluralRo(count, 'apartament mutat', 'apartamente mutate', 'de apartamente mutate')} în „${target}".`;
}

export function sheetSubtitle(area: Pick<Area, 'kind' | 'apartmentIds'>): string {
  return `${kindLabel(area.kind)} · ${countWithDe(area.apartmentIds.length, 'apartament', 'apartamente')}`;
}

export interface Draft {
  name: string;
  kind: AreaKind;
  apartmentIds: string[];
}

export function draftOf(area: Area | null, kind: AreaKind): Draft {
  return area ? { name: area.name, kind: area.kind, apartmentIds: [...area.apartmentIds] } : { name: '', kind, apartmentIds: [] };
}

export function draftError(d: Draft): string | null {
  return d.name.trim() === '' ? 'Scrie o denumire.' : null;
}

export function draftBody(d: Draft) {
  return { name: d.name.trim(), kind: d.kind, apartment_ids: [...d.apartmentIds] };
}

export function editorTitle(area: Area | null, kind: AreaKind): string {
  if (!area) return kind === 'section' ? 'Tronson nou' : 'Grup nou';
  return `Modifică ${kindArticle(area.kind)} „${area.name}"`;
}

export function savedToast(d: Draft, created: boolean): string {
  return `${kindLabel(d.kind)} „${d.name.trim()}" a fost ${created ? 'creat' : 'salvat'}.`;
}

export function deletedToast(area: Pick<Area, 'kind' | 'name'>): string {
  return `${kindLabel(area.kind)} „${area.name}" a fost șters.`;
}

/** Ticks or clears every shown apartment of one staircase at once. */
export function toggleAll(chosen: readonly string[], shown: readonly string[], on: boolean): string[] {
  if (on) return [...new Set([...chosen, ...shown])];
  const off = new Set(shown);
  return chosen.filter((id) => !off.has(id));
}

/** The previous month of a date: the month "Folosit în" opens on. */
export function previousMonth(today: Date): { year: number; month: number } {
  const month = today.getMonth(); // 0-based: this month's index is last month's number
  return month === 0 ? { year: today.getFullYear() - 1, month: 12 } : { year: today.getFullYear(), month };
}

/** From next year down to three years back. */
export function yearOptions(today: Date): number[] {
  const y = today.getFullYear();
  return [y + 1, y, y - 1, y - 2, y - 3];
}
