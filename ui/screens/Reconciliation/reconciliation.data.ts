// The reconciliation screen's service calls.
import { api, request } from '../../core/api';
import { toLine, toQuickImport, toQuickResult, toStatement, type Line, type QuickImport, type QuickResult, type Statement } from './reconciliation.logic';

export async function fetchStatements(signal: AbortSignal): Promise<{ rows: Statement[]; total: number }> {
  const page = await api.paged<unknown>('/reconciliation', { per_page: 100 }, signal);
  return { rows: page.data.map(toStatement), total: Number(page.meta?.total ?? page.data.length) };
}

export interface OutgoingLine { id: string; statementId: string; valueDate: string; amount: number; counterparty: string; description: string; review: boolean }

export async function fetchOutgoing(signal: AbortSignal): Promise<{ rows: OutgoingLine[]; total: number }> {
  const page = await api.paged<Record<string, unknown>>('/reconciliation/outgoing-unmatched', { per_page: 100 }, signal);
  return {
    rows: page.data.map((r) => ({
      id: String(r.id),
      statementId: String(r.reconciliation_id),
      valueDate: String(r.value_date ?? ''),
      amount: Math.abs(Number(r.amount) || 0),
      counterparty: String(r.counterparty_name ?? ''),
      description: String(r.description ?? ''),
      review: r.line_state === 'review',
    })),
    total: Number(page.meta?.total ?? page.data.length),
  };
}

export function uploadStatement(file: File): Promise<{ id?: unknown; processed_at?: unknown }> {
  return api.upload('/reconciliation/upload', { file });
}

export function processStatement(id: string): Promise<{ stats?: Record<string, unknown> }> {
  return request(`/reconciliation/${encodeURIComponent(id)}/process`, { method: 'POST', body: {}, envelope: true });
}

export function fetchSummary(id: string, signal: AbortSignal): Promise<Record<string, unknown>> {
  return api.get(`/reconciliation/${encodeURIComponent(id)}/summary`, undefined, signal);
}

export async function fetchLines(id: string, query: Record<string, string | number>, signal: AbortSignal): Promise<{ rows: Line[]; total: number; page: number; lastPage: number }> {
  const page = await api.paged<unknown>(`/reconciliation/${encodeURIComponent(id)}/lines`, query, signal);
  return {
    rows: page.data.map(toLine),
    total: Number(page.meta?.total ?? page.data.length),
    page: Number(page.meta?.current_page ?? 1),
    lastPage: Number(page.meta?.last_page ?? 1),
  };
}

export async function fetchLine(id: string, lineId: string): Promise<Line> {
  return toLine(await api.get(`/reconciliation/${encodeURIComponent(id)}/transactions/${encodeURIComponent(lineId)}`));
}

const linePath = (id: string, lineId: string, action: string) =>
  `/reconciliation/${encodeURIComponent(id)}/transactions/${encodeURIComponent(lineId)}/${action}`;

export function confirmLine(id: string, lineId: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(linePath(id, lineId, 'confirm'), body);
}
export function ignoreLine(id: string, lineId: string): Promise<unknown> {
  return api.post(linePath(id, lineId, 'ignore'), {});
}
export function restoreLine(id: string, lineId: string): Promise<unknown> {
  return api.post(linePath(id, lineId, 'restore'), {});
}
export function undoLine(id: string, lineId: string, reason: string): Promise<unknown> {
  return api.post(linePath(id, lineId, 'undo'), reason.trim() ? { reason: reason.trim() } : {});
}
export function rematch(id: string): Promise<unknown> {
  return api.post(`/reconciliation/${encodeURIComponent(id)}/rematch`, {});
}
export function suggest(id: string): Promise<{ suggested?: unknown; error?: unknown }> {
  return api.post(`/reconciliation/${encodeURIComponent(id)}/ai-suggest`, {});
}
export async function applyRound(id: string): Promise<{ applied: number; failed: number; remaining: number; errors: string[] }> {
  const r = await api.post<Record<string, unknown>>(`/reconciliation/${encodeURIComponent(id)}/apply`, { limit: 300 });
  return {
    applied: Number(r?.applied) || 0,
    failed: Number(r?.failed) || 0,
    remaining: Number(r?.remaining) || 0,
    errors: (Array.isArray(r?.errors) ? r.errors : []).map((e) => String((e as Record<string, unknown>)?.message ?? '')).filter(Boolean),
  };
}

export interface Target { type: 'provider_invoice' | 'apartment'; id: string; label: string; sublabel: string; remaining: number }

export async function searchTargets(type: 'apartment' | 'invoice', q: string, signal: AbortSignal): Promise<Target[]> {
  const rows = await api.get<Record<string, unknown>[]>('/reconciliation/targets', { type, q }, signal);
  return (Array.isArray(rows) ? rows : []).map((t) => ({
    type: t.type === 'provider_invoice' ? 'provider_invoice' : 'apartment',
    id: String(t.id),
    label: String(t.label ?? ''),
    sublabel: String(t.sublabel ?? ''),
    remaining: Number(t.remaining) || 0,
  }));
}

export function confirmationPdf(id: string): Promise<Uint8Array> {
  return api.bytes(`/payment-confirmations/${encodeURIComponent(id)}/pdf`);
}

/** The quick import: the file read and its incoming payments proposed; the answer without a statement is refused. */
export async function quickImport(file: File): Promise<QuickImport> {
  const answer = toQuickImport(await api.upload('/reconciliation/import-statement', { file }));
  if (!answer) throw new Error('Serverul nu a returnat potrivirile așteptate.');
  return answer;
}

export async function confirmQuickImport(statementId: string, matches: { transactionId: string; apartmentId: string }[]): Promise<QuickResult> {
  return toQuickResult(await api.post('/reconciliation/import-statement/confirm', {
    reconciliation_id: Number(statementId),
    matches: matches.map((m) => ({ transaction_id: Number(m.transactionId), apartment_id: Number(m.apartmentId) })),
  }));
}

export type AutoApply = 'exact' | 'off';

export async function fetchAutoApply(tenantId: string, signal: AbortSignal): Promise<AutoApply> {
  const t = await api.get<{ settings?: { reconciliation?: { auto_apply?: unknown } } }>(`/tenants/${encodeURIComponent(tenantId)}`, undefined, signal);
  return t?.settings?.reconciliation?.auto_apply === 'off' ? 'off' : 'exact';
}

export function saveAutoApply(tenantId: string, mode: AutoApply): Promise<unknown> {
  return api.put(`/tenants/${encodeURIComponent(tenantId)}`, { settings: { reconciliation: { auto_apply: mode } } });
}
