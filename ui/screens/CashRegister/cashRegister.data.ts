// The cash book's service calls.
import { api, fetchAllPages, request } from '../../core/api';
import { toNumber } from '../../core/format';
import { beforeMonthRange, monthRange, type RawCashEntry, type RawInvoice } from './cashRegister.logic';

export interface CashMonth {
  entries: RawCashEntry[];
  truncated: boolean;
  opening: number;
  income: number;
  expense: number;
  overCeiling: boolean;
}

interface Summary {
  total_income?: unknown;
  total_expense?: unknown;
  balance?: unknown;
  over_ceiling?: unknown;
}

function summary(range: { from: string; to: string }, signal: AbortSignal): Promise<Summary> {
  return api.get<Summary>('/cash-register/summary', range, signal);
}

/** The month's entries, its totals and the balance before it, read together. */
export async function fetchCashMonth(year: number, month: number, signal: AbortSignal): Promise<CashMonth> {
  const range = monthRange(year, month);
  const [list, totals, before] = await Promise.all([
    fetchAllPages<RawCashEntry>('/cash-register', range, signal),
    summary(range, signal),
    summary(beforeMonthRange(year, month), signal),
  ]);
  return {
    entries: list.rows,
    truncated: list.truncated,
    opening: toNumber(before.balance),
    income: toNumber(totals.total_income),
    expense: toNumber(totals.total_expense),
    overCeiling: totals.over_ceiling === true,
  };
}

/** Invoices with something left to pay, every page of them. */
export async function fetchOpenInvoices(signal: AbortSignal): Promise<RawInvoice[]> {
  const rows: RawInvoice[] = [];
  for (let page = 1; page <= 50; page += 1) {
    const answer = await api.paged<RawInvoice>('/provider-invoices', { paid: 0, per_page: 200, page }, signal);
    rows.push(...answer.data);
    const last = Number(answer.meta?.last_page);
    if (!Number.isFinite(last) || page >= last) break;
  }
  return rows;
}

export function addCashOperation(body: Record<string, unknown>): Promise<unknown> {
  return request('/cash-register', { method: 'POST', body, envelope: true });
}
