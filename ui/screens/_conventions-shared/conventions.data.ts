// The service calls of consumption conventions: the lists, the month's apartment states, the preview,
// the creation of many at once, editing, ending and deleting one, and the pickers' apartments and
// utility types.
import { api, loadApartmentOptions, request } from '../../core/api';
import { sortTypes, typeLabel, typeUnit } from '../_meters-shared/utilityTypes';
import { readConvention, type Convention, type SheetApartment } from './conventions.logic';

export interface UtilityOption {
  id: string;
  name: string;
  unit: string;
}

const path = (id: string) => `/consumption-conventions/${encodeURIComponent(id)}`;

function listOf(answer: unknown): unknown[] {
  return Array.isArray(answer) ? answer : [];
}

export async function fetchConventions(signal?: AbortSignal): Promise<Convention[]> {
  return listOf(await api.get('/consumption-conventions', undefined, signal)).map(readConvention);
}

export async function fetchApartmentConventions(apartmentId: string, signal?: AbortSignal): Promise<Convention[]> {
  const answer = await api.get(`/apartments/${encodeURIComponent(apartmentId)}/consumption-conventions`, undefined, signal);
  return listOf(answer).map(readConvention);
}

/** Each apartment's state in the month for the utility; an apartment left out has no meter of it. */
export async function fetchEffective(month: string, utilityTypeId: string, signal?: AbortSignal): Promise<Map<string, string>> {
  const [year, m] = month.split('-').map(Number);
  const answer = await api.get('/consumption-conventions/effective', { year, month: m, utility_type_id: utilityTypeId }, signal);
  const out = new Map<string, string>();
  for (const raw of listOf(answer)) {
    const r = raw as { apartment_id?: unknown; state?: unknown };
    if (r && r.apartment_id != null) out.set(String(r.apartment_id), String(r.state ?? ''));
  }
  return out;
}

export function previewConventions(body: Record<string, unknown>, signal?: AbortSignal): Promise<unknown> {
  return request('/consumption-conventions/preview', { method: 'POST', body, signal });
}

export async function createConventions(body: Record<string, unknown>): Promise<{ created: number; skipped: number }> {
  const answer = (await api.post<{ created?: unknown; skipped?: unknown }>('/consumption-conventions/bulk', body)) ?? {};
  return { created: Number(answer.created ?? 0) || 0, skipped: Array.isArray(answer.skipped) ? answer.skipped.length : 0 };
}

export function updateConvention(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.put(path(id), body);
}

export function endConvention(id: string, endMonth: string, reason: string): Promise<unknown> {
  const body: Record<string, unknown> = { end_month: endMonth };
  if (reason.trim()) body.reason = reason.trim();
  return api.post(`${path(id)}/end`, body);
}

export function deleteConvention(id: string): Promise<unknown> {
  return api.delete(path(id));
}

export async function fetchUtilityOptions(signal?: AbortSignal): Promise<UtilityOption[]> {
  const answer = await api.get('/utility-types', undefined, signal);
  const types = listOf(answer).map((raw) => {
    const t = raw as { id?: unknown; name?: unknown; unit?: unknown };
    return { id: String(t.id ?? ''), name: typeLabel(t.name), unit: typeUnit(t.unit) };
  });
  return sortTypes(types);
}

/** Every apartment of the association, all pages read. */
export async function fetchSheetApartments(signal?: AbortSignal): Promise<SheetApartment[]> {
  const options = await loadApartmentOptions(signal);
  return options.map((o) => ({
    id: o.id,
    number: o.number,
    building: o.building,
    staircase: o.staircase,
    active: o.record.is_active !== false,
  }));
}
