// The service calls of the readings review. Rows are passed on as the service sends them; the
// screen reads the fields it shows.
import { ApiError, api, apiPathOf, type Query } from '../../core/api';

export interface Page<T> {
  rows: T[];
  page: number;
  lastPage: number;
  total: number;
}

const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

async function page<T>(path: string, query: Query, signal?: AbortSignal): Promise<Page<T>> {
  const answer = await api.paged<T>(path, query, signal);
  const meta = answer.meta ?? {};
  const current = num(meta.current_page ?? meta.page, 1);
  return { rows: answer.data, page: current, lastPage: num(meta.last_page, current), total: num(meta.total, answer.data.length) };
}

export interface MonthQuery {
  year?: number;
  month?: number;
}

export const fetchSummary = (month: MonthQuery, signal?: AbortSignal) =>
  api.get<Record<string, unknown>>('/reading-review/summary', { ...month }, signal);

export const fetchSubmissions = (query: Query, signal?: AbortSignal) =>
  page<Record<string, unknown>>('/reading-review/submissions', { per_page: 60, ...query }, signal);

export const fetchMissing = (query: Query, signal?: AbortSignal) =>
  page<Record<string, unknown>>('/reading-review/missing', { per_page: 80, ...query }, signal);

export const fetchProposals = (query: Query, signal?: AbortSignal) =>
  page<Record<string, unknown>>('/reading-review/convention-proposals', { per_page: 60, ...query }, signal);

export const verifySubmission = (id: string, body: Record<string, unknown> = {}) =>
  api.post(`/reading-review/submissions/${encodeURIComponent(id)}/verify`, body);

export const rejectSubmission = (id: string, reason: string) =>
  api.post(`/reading-review/submissions/${encodeURIComponent(id)}/reject`, { reason });

export interface BulkAnswer {
  verified: number;
  failed: { id: string; message: string }[];
  remaining: number;
}

export async function bulkVerify(body: Record<string, unknown>): Promise<BulkAnswer> {
  const answer = await api.post<Record<string, unknown>>('/reading-review/bulk-verify', body);
  const failed = Array.isArray(answer?.failed) ? answer.failed : [];
  return {
    verified: num(answer?.verified, 0),
    remaining: num(answer?.remaining, 0),
    failed: failed.map((f) => ({ id: String((f as Record<string, unknown>)?.id ?? ''), message: String((f as Record<string, unknown>)?.message ?? '') })),
  };
}

export const bulkReject = (ids: string[], reason: string) => api.post('/reading-review/bulk-reject', { ids, reason });

export async function remind(body: Record<string, unknown>): Promise<number> {
  const answer = await api.post<Record<string, unknown>>('/reading-review/remind', body);
  return num(answer?.queued, 0);
}

export const approveProposal = (id: string, basis: string, note: string) =>
  api.post(`/reading-review/convention-proposals/${encodeURIComponent(id)}/approve`, note.trim() ? { basis, note: note.trim() } : { basis });

export const rejectProposal = (id: string, reason: string) =>
  api.post(`/reading-review/convention-proposals/${encodeURIComponent(id)}/reject`, { reason });

export const fetchWindow = (signal?: AbortSignal) => api.get<Record<string, unknown>>('/reading-window', undefined, signal);
export const saveWindow = (body: Record<string, unknown>) => api.put<Record<string, unknown>>('/reading-window', body);

/** The code an answer of the service carries in its error body, if any. */
export function errorCode(error: unknown): string | null {
  if (!(error instanceof ApiError)) return null;
  const body = error.body as Record<string, unknown> | null | undefined;
  return body && typeof body.code === 'string' ? body.code : null;
}

/**
 * A submission's photo as an object URL. The address the service sent is used only when it lies
 * under the API base (the token travels only there); otherwise the submission's own photo path.
 * The caller revokes the URL.
 */
export async function photoUrl(id: string, address: unknown, signal?: AbortSignal): Promise<string> {
  const path = apiPathOf(typeof address === 'string' ? address : null) ?? `/reading-review/submissions/${encodeURIComponent(id)}/photo`;
  const bytes = await api.bytes(path, undefined, signal);
  return URL.createObjectURL(new Blob([bytes as BlobPart]));
}
