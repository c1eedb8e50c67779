// The service calls of the readings grid.
import { api, request } from '../../core/api';
import type { Period } from '../../core/shell/stores/workPeriod';
import type { BatchRow } from './meterReadings.logic';

export interface GridQuery {
  building_id?: string;
  staircase_id?: string;
  utility_type_id?: string;
  status?: string;
  q?: string;
}

function clean(q: Record<string, string | number | undefined>): Record<string, string | number> {
  const out: Record<string, string | number> = {};
  for (const [k, v] of Object.entries(q)) if (v !== undefined && v !== '') out[k] = v;
  return out;
}

export function fetchSummary(period: Period, f: GridQuery, signal?: AbortSignal): Promise<unknown> {
  const { building_id, staircase_id, utility_type_id } = f;
  return api.get('/meters/grid/summary', clean({ ...period, building_id, staircase_id, utility_type_id }), signal);
}

export interface PageRequest {
  page: number;
  cursor: string | null;
  limit: number;
  withTotal: boolean;
}

export function fetchGridPage(period: Period, f: GridQuery, p: PageRequest, signal?: AbortSignal) {
  return api.paged<unknown>(
    '/meters/grid',
    clean({
      ...period,
      ...f,
      limit: p.limit,
      after: p.cursor ?? undefined,
      offset: p.cursor ? undefined : p.page * p.limit,
      with_total: p.withTotal ? 1 : undefined,
    }),
    signal,
  );
}

export async function fetchFirstMissing(period: Period, f: GridQuery, afterOffset: number): Promise<number | null> {
  const answer = await api.get<{ offset?: number } | null>('/meters/grid/first-missing', clean({ ...period, ...f, status: undefined, after_offset: afterOffset }));
  return answer && typeof answer.offset === 'number' ? answer.offset : null;
}

export function importConfirm(period: Period, rows: BatchRow[]): Promise<unknown> {
  // The service numbers its meters; the grid keys them as text.
  const sent = rows.map((r) => ({ ...r, meter_id: /^\d+$/.test(r.meter_id) ? Number(r.meter_id) : r.meter_id }));
  return api.post('/meters/readings/import-confirm', { year: period.year, month: period.month, rows: sent });
}

export function recordReading(period: Period, meterId: string, body: Record<string, unknown>): Promise<{ warnings?: string[] }> {
  return request(`/meters/${encodeURIComponent(meterId)}/readings`, { method: 'POST', body: { ...body, year: period.year, month: period.month }, envelope: true });
}

export async function fetchMonthReading(period: Period, meterId: string): Promise<{ id: string; index: number | null } | null> {
  const answer = await api.paged<Record<string, unknown>>(`/meters/${encodeURIComponent(meterId)}/readings`, { year: period.year, month: period.month, per_page: 5 });
  const first = answer.data.find((r) => r && r.id != null);
  if (!first) return null;
  const index = typeof first.index_value === 'number' ? first.index_value : null;
  return { id: String(first.id), index };
}

export function correctReading(id: string, body: Record<string, unknown>): Promise<{ warnings?: string[] }> {
  return request(`/readings/${encodeURIComponent(id)}`, { method: 'PUT', body, envelope: true });
}

export function deleteReading(id: string, reason: string): Promise<unknown> {
  return api.delete(`/readings/${encodeURIComponent(id)}`, { reason });
}

/** One page of the whole month (no filter) for the readings import, with the history of each meter. */
export function fetchImportPage(period: Period, cursor: string | null, limit: number, withTotal: boolean, signal?: AbortSignal) {
  return api.paged<unknown>(
    '/meters/grid',
    clean({ ...period, limit, after: cursor ?? undefined, with_total: withTotal ? 1 : undefined, with_names: 1, with_history: 1 }),
    signal,
  );
}
