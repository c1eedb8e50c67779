// The distribution screen's service calls.
import { api, ApiError, fetchAllPages } from '../../core/api';
import { listOf, type RawApartment, type RawStaircase } from '../_distribution-shared/catalogue';
import type { PreviewAnswer, StoredInvoice } from './distribution.logic';

const unwrap = <T,>(answer: unknown): T =>
  (answer && typeof answer === 'object' && !Array.isArray(answer) && 'data' in (answer as object) ? (answer as { data: T }).data : answer) as T;

export async function fetchOverview(year: number, month: number, signal?: AbortSignal): Promise<Record<string, unknown>[]> {
  return listOf<Record<string, unknown>>(await api.get<unknown>('/distribution/overview', { year, month }, signal));
}

export async function previewLine(body: Record<string, unknown>): Promise<PreviewAnswer> {
  return unwrap<PreviewAnswer>(await api.post<unknown>('/distribution-lines/preview', body));
}

export interface RawColumnRef {
  id: string | number;
  name?: string | null;
  distribution_method?: string | null;
  utility_type_id?: string | number | null;
  is_active?: boolean;
}
export interface RawGroup {
  id: string | number;
  name?: string | null;
  kind?: string | null;
  sort_order?: number | null;
  apartments?: { id: string | number; number?: string | null }[];
}
export interface RawUtility {
  id: string | number;
  name?: string | null;
  unit?: string | null;
}

export async function fetchColumns(signal?: AbortSignal): Promise<RawColumnRef[]> {
  return listOf<RawColumnRef>(await api.get<unknown>('/expense-categories', { per_page: 999 }, signal));
}
export async function fetchApartments(signal?: AbortSignal): Promise<RawApartment[]> {
  return (await fetchAllPages<RawApartment>('/apartments', {}, signal)).rows;
}
export async function fetchStaircases(signal?: AbortSignal): Promise<RawStaircase[]> {
  return listOf<RawStaircase>(await api.get<unknown>('/messages/staircases', undefined, signal));
}
export async function fetchGroups(signal?: AbortSignal): Promise<RawGroup[]> {
  return listOf<RawGroup>(await api.get<unknown>('/apartment-groups', undefined, signal));
}
export async function fetchUtilityTypes(signal?: AbortSignal): Promise<RawUtility[]> {
  return listOf<RawUtility>(await api.get<unknown>('/utility-types', undefined, signal));
}

export async function fetchInvoice(id: string, signal?: AbortSignal): Promise<StoredInvoice> {
  return unwrap<StoredInvoice>(await api.get<unknown>(`/provider-invoices/${encodeURIComponent(id)}`, undefined, signal));
}
export function saveInvoiceSettings(id: string, changes: Record<string, unknown>): Promise<unknown> {
  return api.put(`/provider-invoices/${encodeURIComponent(id)}`, changes);
}
export function changeColumnMethod(id: string, method: string): Promise<unknown> {
  return api.put(`/expense-categories/${encodeURIComponent(id)}`, { distribution_method: method });
}
export function createLine(invoiceId: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`/provider-invoices/${encodeURIComponent(invoiceId)}/distribution-lines`, body);
}
export function updateLine(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.put(`/distribution-lines/${encodeURIComponent(id)}`, body);
}
export function deleteLine(id: string): Promise<unknown> {
  return api.delete(`/distribution-lines/${encodeURIComponent(id)}`);
}

/** The first message of the first field of `errors`, else the error's message. */
export function callErrorText(error: unknown): string {
  if (error instanceof ApiError) {
    const errors = (error.body as { errors?: Record<string, unknown> } | undefined)?.errors;
    if (errors && typeof errors === 'object') {
      for (const v of Object.values(errors)) {
        if (Array.isArray(v) && typeof v[0] === 'string') return v[0];
        if (typeof v === 'string') return v;
      }
    }
    if (error.message) return error.message;
  }
  return 'Ceva n-a mers. Încearcă din nou.';
}
