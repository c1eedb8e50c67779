// The service calls of the consumptions screen: one apartment's meters and its consumption history.
import { api } from '../../core/api';

export async function fetchMeters(apartmentId: string, signal?: AbortSignal): Promise<unknown[]> {
  const answer = await api.paged<unknown>('/meters', { per_page: 0, apartment_id: apartmentId }, signal);
  return answer.data;
}

export async function fetchHistory(apartmentId: string, months: string, signal?: AbortSignal): Promise<unknown[]> {
  const answer = await api.get<unknown>('/consumption-history', { apartment_id: apartmentId, months }, signal);
  return Array.isArray(answer) ? answer : [];
}
