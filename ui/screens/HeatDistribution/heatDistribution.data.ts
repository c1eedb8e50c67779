// The heat screen's service calls.
import { ApiError, api, fetchAllPages } from '../../core/api';

type Raw = Record<string, unknown>;
const rows = (v: unknown): Raw[] => (Array.isArray(v) ? (v as Raw[]) : []);

/** The configurations and the engine the service announces. */
export async function fetchConfigs(signal?: AbortSignal): Promise<{ configs: Raw[]; engineVersion: unknown }> {
  const answer = await api.paged<Raw>('/heat-distribution/configs', undefined, signal);
  return { configs: answer.data, engineVersion: answer.meta?.engine_version };
}

export async function fetchConfig(id: string, signal?: AbortSignal): Promise<Raw> {
  return api.get<Raw>(`/heat-distribution/configs/${encodeURIComponent(id)}`, undefined, signal);
}

export async function fetchCalculations(id: string, signal?: AbortSignal): Promise<Raw[]> {
  return rows(await api.get<unknown>(`/heat-distribution/configs/${encodeURIComponent(id)}/calculations`, undefined, signal));
}

/** The empty preview: only its status tells whether the service has the route. */
export async function probePreview(): Promise<number> {
  try {
    await api.post('/heat-distribution/preview', {});
    return 200;
  } catch (error) {
    return error instanceof ApiError ? error.status : 0;
  }
}

export function saveConfig(id: string | null, body: Raw): Promise<Raw> {
  return id ? api.put<Raw>(`/heat-distribution/configs/${encodeURIComponent(id)}`, body) : api.post<Raw>('/heat-distribution/configs', body);
}

export function calculateMonth(id: string, body: Raw): Promise<Raw> {
  return api.post<Raw>(`/heat-distribution/configs/${encodeURIComponent(id)}/calculate`, body);
}

export async function previewSplit(body: Raw): Promise<Raw> {
  const answer = await api.post<Raw>('/heat-distribution/preview', body);
  return (answer?.calculation_data ?? {}) as Raw;
}

/** Every apartment of the register, read to the last page. */
export async function fetchRegister(signal?: AbortSignal): Promise<Raw[]> {
  const all = await fetchAllPages<Raw>('/apartments', { per_page: 500 }, signal);
  return all.rows;
}
