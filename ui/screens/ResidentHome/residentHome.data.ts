// The service calls of the resident's home.
import { api } from '../../core/api';

export function fetchSummary(apartmentId: string | null, signal?: AbortSignal): Promise<unknown> {
  return api.get('/dashboard', apartmentId ? { apartment_id: apartmentId } : undefined, signal);
}

export async function fetchHomeBills(apartmentId: string | null, signal?: AbortSignal): Promise<unknown[]> {
  const page = await api.paged('/bills', { per_page: 60, ...(apartmentId ? { apartment_id: apartmentId } : {}) }, signal);
  return page.data;
}

export function fetchBillBreakdown(id: string, signal?: AbortSignal): Promise<unknown> {
  return api.get(`/bills/${encodeURIComponent(id)}`, undefined, signal);
}

/** Whether card payments are on; any failure counts as off. */
export async function fetchOnlineAvailable(signal?: AbortSignal): Promise<boolean> {
  try {
    const answer = await api.get<{ online_payments_available?: unknown }>('/payments/online-available', undefined, signal);
    return answer?.online_payments_available === true;
  } catch {
    return false;
  }
}
