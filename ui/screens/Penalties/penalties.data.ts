// The penalties screen's service calls.
import { api, request } from '../../core/api';

type Raw = Record<string, unknown>;

export interface PenaltiesPage {
  data: Raw[];
  total: number;
  currentPage: number;
  lastPage: number;
  summary: unknown;
}

function metaOf(raw: Raw): Raw {
  return (raw.meta && typeof raw.meta === 'object' ? raw.meta : raw) as Raw;
}

/** One page of the list, read with its envelope for the paging and the summary. */
export async function fetchPenalties(page: number, status: string, search: string, signal?: AbortSignal): Promise<PenaltiesPage> {
  const raw = await request<Raw>('/penalties', { query: { per_page: 50, page, status, search: search.trim() }, envelope: true, signal });
  const meta = metaOf(raw);
  return {
    data: Array.isArray(raw.data) ? (raw.data as Raw[]) : [],
    total: Number(meta.total) || 0,
    currentPage: Number(meta.current_page) || page,
    lastPage: Number(meta.last_page) || 1,
    summary: raw.summary,
  };
}

export async function fetchTenantPenaltySettings(tenantId: string, signal?: AbortSignal): Promise<unknown> {
  const tenant = await api.get<{ settings?: { penalties?: unknown } }>(`/tenants/${encodeURIComponent(tenantId)}`, undefined, signal);
  return tenant?.settings?.penalties;
}

export function saveTenantSettings(tenantId: string, body: Record<string, unknown>): Promise<{ message?: unknown }> {
  return api.put<{ message?: unknown }>(`/tenants/${encodeURIComponent(tenantId)}`, body);
}

export function startPreview(): Promise<Raw> {
  return request<Raw>('/penalties/preview', { method: 'POST', body: { per_page: 20 }, envelope: true });
}

export function previewPage(token: string, page: number, signal?: AbortSignal): Promise<Raw> {
  return request<Raw>(`/penalties/preview/${encodeURIComponent(token)}`, { query: { page, per_page: 20 }, envelope: true, signal });
}

export function applyCalculation(token: string, confirmAnomaly: boolean): Promise<{ message?: unknown; bills_processed?: unknown; debt_delta?: unknown }> {
  return api.post('/penalties/calculate', { preview_token: token, confirm_anomaly: confirmAnomaly });
}

export function waive(ids: string[], reason: string): Promise<{ message?: unknown; skipped?: unknown }> {
  return api.post('/penalties/waive-bulk', { penalty_ids: ids, reason: reason.trim() });
}
