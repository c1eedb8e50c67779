// The areas screen's service calls.
import { api, fetchAllPages } from '../../core/api';
import type { draftBody } from './apartmentGroups.logic';

function listOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? data : [];
}

export async function fetchAreas(signal?: AbortSignal): Promise<unknown[]> {
  return listOf(await api.get<unknown>('/apartment-groups', undefined, signal));
}

export async function fetchApartments(signal?: AbortSignal): Promise<unknown[]> {
  return (await fetchAllPages<unknown>('/apartments', {}, signal)).rows;
}

export async function fetchOverview(year: number, month: number, signal?: AbortSignal): Promise<unknown> {
  return api.get<unknown>('/distribution/overview', { year, month }, signal);
}

export const createArea = (body: ReturnType<typeof draftBody>) => api.post('/apartment-groups', body);
export const updateArea = (id: string, body: Partial<ReturnType<typeof draftBody>>) => api.put(`/apartment-groups/${encodeURIComponent(id)}`, body);
export const deleteArea = (id: string) => api.delete(`/apartment-groups/${encodeURIComponent(id)}`);
