// Service calls of the slips: the online payment links of the month's apartments.
import { request } from '../../core/api';
import { payLinksFrom } from './slips.logic';

/**
 * The pay links for these apartments; no ids means no request. Any failure gives no links: the
 * slips are then printed with the bank transfer only, never held back for a missing link.
 */
export async function fetchPayLinks(apartmentIds: readonly string[], year: number, month: number, signal?: AbortSignal): Promise<Record<string, string>> {
  if (apartmentIds.length === 0) return {};
  try {
    const answer = await request<unknown>('/payments/pay-links', { method: 'POST', body: { apartment_ids: apartmentIds, year, month }, signal });
    return payLinksFrom(answer);
  } catch (error) {
    if (signal?.aborted) throw error;
    return {};
  }
}
