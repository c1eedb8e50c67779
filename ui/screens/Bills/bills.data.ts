// The bills register's service calls.
import { api } from '../../core/api';
import type { ApartmentChoice, Filters, RawBill } from './bills.logic';
import { PAGE_SIZE } from './bills.logic';

export type BillsScope = 'all' | 'own';

export interface BillsPage {
  rows: RawBill[];
  total: number | null;
  lastPage: number | null;
}

function numberOrNull(v: unknown): number | null {
  const n = Number(v);
  return v != null && v !== '' && Number.isFinite(n) ? n : null;
}

/** One page of the register: staff read every bill, residents their own. */
export async function fetchBillsPage(scope: BillsScope, page: number, filters: Filters, signal?: AbortSignal): Promise<BillsPage> {
  const answer = await api.paged<RawBill>(scope === 'all' ? '/bills/all' : '/bills', {
    page,
    per_page: PAGE_SIZE,
    year: filters.year,
    month: filters.month,
    apartment_id: filters.apartmentId,
    status: filters.status,
  }, signal);
  const meta = answer.meta ?? {};
  return { rows: answer.data, total: numberOrNull(meta.total), lastPage: numberOrNull(meta.last_page) };
}

export async function fetchBill(id: string, signal?: AbortSignal): Promise<RawBill> {
  return api.get<RawBill>(`/bills/${encodeURIComponent(id)}`, undefined, signal);
}

export function fetchBillPdf(id: string): Promise<Uint8Array> {
  return api.bytes(`/bills/${encodeURIComponent(id)}/pdf`);
}

export async function fetchApartmentChoices(signal?: AbortSignal): Promise<ApartmentChoice[]> {
  const answer = await api.get<unknown>('/messages/apartments-list', undefined, signal);
  const list = Array.isArray(answer) ? answer : Array.isArray((answer as { data?: unknown })?.data) ? (answer as { data: unknown[] }).data : [];
  return list
    .filter((a): a is Record<string, unknown> => !!a && typeof a === 'object')
    .map((a) => ({ id: a.id == null ? '' : String(a.id), number: String(a.number ?? ''), staircase: String(a.staircase_name ?? '') }));
}

export async function fetchOnlineAvailable(signal?: AbortSignal): Promise<boolean> {
  const answer = await api.get<{ online_payments_available?: unknown }>('/payments/online-available', undefined, signal);
  return answer?.online_payments_available === true;
}
