// The home screen's service calls. Each analysis is its own call, so one failing leaves the others.
import { api } from '../../core/api';
import type { Period } from '../../core/shell/stores';

export function fetchAdminSummary(fresh: boolean, signal?: AbortSignal): Promise<unknown> {
  return api.get('/dashboard/admin', fresh ? { fresh: 1 } : undefined, signal);
}

export function fetchResidentSummary(apartmentId: string | null, signal?: AbortSignal): Promise<unknown> {
  return api.get('/dashboard', apartmentId ? { apartment_id: apartmentId } : undefined, signal);
}

export function fetchCashflow(signal?: AbortSignal): Promise<unknown> {
  return api.get('/analytics/cashflow', { months: 12 }, signal);
}

export function fetchExpenses(signal?: AbortSignal): Promise<unknown> {
  return api.get('/analytics/expenses', undefined, signal);
}

export function fetchDebtors(signal?: AbortSignal): Promise<unknown> {
  return api.get('/analytics/debtors', { months: 12 }, signal);
}

export function fetchApartmentAnalysis(apartmentId: string, signal?: AbortSignal): Promise<unknown> {
  return api.get(`/analytics/apartment/${encodeURIComponent(apartmentId)}`, { months: 12 }, signal);
}

// The month-closing checklist's reads, for the working month.
export function fetchReadingsProgress(p: Period, signal?: AbortSignal): Promise<unknown> {
  return api.get('/readings/progress', { year: p.year, month: p.month }, signal);
}

export function fetchDistributionOverview(p: Period, signal?: AbortSignal): Promise<unknown> {
  return api.get('/distribution/overview', { year: p.year, month: p.month }, signal);
}

export function fetchGenerationStatus(p: Period, signal?: AbortSignal): Promise<unknown> {
  return api.get('/bills/generation-status', { year: p.year, month: p.month }, signal);
}
