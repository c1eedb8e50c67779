// The receipts screen's service calls.
import { api, fetchAllPages, loadApartmentOptions, request, type AllPages, type ApartmentOption } from '../../core/api';
import type { IssuedSummary, RawReceipt } from './receipts.logic';

export function fetchMonthReceipts(
  from: string,
  to: string,
  signal?: AbortSignal,
  onFirstPage?: (rows: RawReceipt[]) => void,
): Promise<AllPages<RawReceipt>> {
  return fetchAllPages<RawReceipt>('/receipts', { from, to }, signal, onFirstPage);
}

export function fetchApartmentOptions(signal?: AbortSignal): Promise<ApartmentOption[]> {
  return loadApartmentOptions(signal);
}

export async function fetchFundTypes(signal?: AbortSignal): Promise<{ key?: unknown; name?: unknown; is_active?: unknown }[]> {
  const answer = await api.get<unknown>('/funds/types', undefined, signal);
  const list = Array.isArray(answer) ? answer : (answer as { data?: unknown })?.data;
  return Array.isArray(list) ? list.filter((t) => t && typeof t === 'object') : [];
}

export async function fetchNextNumbers(signal?: AbortSignal): Promise<string[]> {
  const answer = await api.get<{ numbers?: unknown }>('/receipts/next-number', { count: 8 }, signal);
  return Array.isArray(answer?.numbers) ? answer.numbers.map(String) : [];
}

export interface DebtBreakdown {
  intretinere?: unknown;
  restante?: unknown;
  penalitati?: unknown;
  fond_rulment?: unknown;
  fond_reparatii?: unknown;
  total?: unknown;
  confirm_above?: unknown;
  invariant_broken?: unknown;
}

export function fetchDebtBreakdown(apartmentId: string, signal?: AbortSignal): Promise<DebtBreakdown> {
  return api.get<DebtBreakdown>(`/apartments/${encodeURIComponent(apartmentId)}/debt-breakdown`, undefined, signal);
}

export interface IssueAnswer {
  receipts?: RawReceipt[];
  data?: RawReceipt;
  summary?: IssuedSummary;
}

export async function issueReceipts(body: Record<string, unknown>): Promise<{ receipts: RawReceipt[]; summary: IssuedSummary | null }> {
  const answer = await request<IssueAnswer>('/receipts', { method: 'POST', body, envelope: true });
  const receipts = Array.isArray(answer?.receipts) && answer.receipts.length > 0 ? answer.receipts : answer?.data ? [answer.data] : [];
  return { receipts, summary: answer?.summary ?? null };
}

export function fetchReceipt(id: string, signal?: AbortSignal): Promise<RawReceipt> {
  return api.get<RawReceipt>(`/receipts/${encodeURIComponent(id)}`, undefined, signal);
}

export function cancelReceipt(id: string, reason: string): Promise<unknown> {
  const trimmed = reason.trim();
  return api.post(`/receipts/${encodeURIComponent(id)}/cancel`, { cancelled_reason: trimmed === '' ? null : trimmed });
}

export function fetchReceiptPdf(id: string): Promise<Uint8Array> {
  return api.bytes(`/receipts/${encodeURIComponent(id)}/pdf`);
}
