// The bill-generation screen's service calls.
import { api, fetchAllPages } from '../../core/api';
import { listOf } from '../_distribution-shared/catalogue';
import type { Period } from './generateBills.logic';

type Raw = Record<string, unknown>;

export async function fetchOverview(p: Period, signal?: AbortSignal): Promise<Raw[]> {
  return listOf<Raw>(await api.get<unknown>('/distribution/overview', { year: p.year, month: p.month }, signal));
}

export async function fetchColumns(signal?: AbortSignal): Promise<Raw[]> {
  return listOf<Raw>(await api.get<unknown>('/expense-categories', { per_page: 999 }, signal));
}

export async function fetchApartments(signal?: AbortSignal): Promise<Raw[]> {
  return (await fetchAllPages<Raw>('/apartments', {}, signal)).rows;
}

export async function fetchGenerationStatus(p: Period, signal?: AbortSignal): Promise<number> {
  const answer = await api.get<{ count?: unknown }>('/bills/generation-status', { year: p.year, month: p.month }, signal);
  return Number(answer?.count) || 0;
}

export function fetchReadingsProgress(p: Period, signal?: AbortSignal): Promise<unknown> {
  return api.get<unknown>('/readings/progress', { year: p.year, month: p.month }, signal);
}

export function fetchGenerationChecks(p: Period, signal?: AbortSignal): Promise<unknown> {
  return api.get<unknown>('/bills/generation-checks', { year: p.year, month: p.month }, signal);
}

export async function fetchAccountingPeriods(year: number, signal?: AbortSignal): Promise<unknown[]> {
  return listOf<unknown>(await api.get<unknown>('/accounting-periods', { year }, signal));
}

export function previewLine(body: Record<string, unknown>, signal?: AbortSignal): Promise<unknown> {
  return api.post<unknown>('/distribution-lines/preview', body).then((answer) => {
    if (signal?.aborted) throw new DOMException('aborted', 'AbortError');
    return answer;
  });
}

/** The previous month's bills, every page of them. */
export async function fetchPreviousBills(p: Period, signal?: AbortSignal): Promise<Raw[]> {
  return (await fetchAllPages<Raw>('/bills/all', { year: p.year, month: p.month }, signal)).rows;
}

export async function fetchActivePenalties(signal?: AbortSignal): Promise<Raw[]> {
  return (await fetchAllPages<Raw>('/penalties', { status: 'active' }, signal)).rows;
}

export function deletePeriod(p: Period): Promise<{ count?: unknown }> {
  return api.post<{ count?: unknown }>('/bills/delete-period', { year: p.year, month: p.month });
}

export function generate(p: Period): Promise<{ count?: unknown; warnings?: unknown }> {
  return api.post<{ count?: unknown; warnings?: unknown }>('/bills/generate', { year: p.year, month: p.month });
}

export async function fetchMonthlyInfo(p: Period): Promise<unknown> {
  const answer = await api.get<{ total_charged?: unknown }>('/reports/monthly-info', { year: p.year, month: p.month });
  return answer?.total_charged ?? null;
}

export async function fetchEmployees(signal?: AbortSignal): Promise<Raw[]> {
  return listOf<Raw>(await api.get<unknown>('/employees', { active_only: 'true' }, signal));
}

export async function fetchPayroll(p: Period, signal?: AbortSignal): Promise<Raw[]> {
  return (await fetchAllPages<Raw>('/payroll', { year: p.year, month: p.month }, signal)).rows;
}
