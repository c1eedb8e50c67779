// The parameters screen's service calls.
import { api } from '../../core/api';
import type { saveBody } from './apartmentParameters.logic';

function listOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? data : [];
}

/** The values valid on `date` (the first day of the chosen month). */
export async function fetchParameters(date: string, signal?: AbortSignal): Promise<unknown[]> {
  return listOf(await api.get<unknown>('/apartment-parameters', { date }, signal));
}

export function saveParameters(body: ReturnType<typeof saveBody>): Promise<{ message?: unknown } | undefined> {
  return api.put('/apartment-parameters', body);
}

export async function fetchHistory(apartmentId: string, signal?: AbortSignal): Promise<unknown[]> {
  return listOf(await api.get<unknown>(`/apartments/${encodeURIComponent(apartmentId)}/parameters/history`, undefined, signal));
}
