// The provider invoices screen's service calls.
import { api, request } from '../../core/api';
import { listOf, type RawApartment, type RawStaircase } from '../_distribution-shared/catalogue';
import type { PreviewAnswer } from './distribution.logic';
import type { Duplicate, RawInvoice } from './providerInvoices.logic';

export const PAGE_SIZE = 100;

export interface InvoicePage {
  rows: RawInvoice[];
  lastPage: number;
  total: number;
}

export async function fetchInvoices(
  query: { page: number; year: string; month: string; provider_id: string; expense_category_id: string },
  signal?: AbortSignal,
): Promise<InvoicePage> {
  const answer = await api.paged<RawInvoice>('/provider-invoices', { ...query, per_page: PAGE_SIZE }, signal);
  const meta = answer.meta ?? {};
  const lastPage = Number(meta.last_page);
  return {
    rows: answer.data,
    lastPage: Number.isFinite(lastPage) ? lastPage : answer.data.length >= PAGE_SIZE ? query.page + 1 : query.page,
    total: Number(meta.total) || answer.data.length,
  };
}

export function fetchInvoice(id: string, signal?: AbortSignal): Promise<RawInvoice> {
  return api.get<RawInvoice>(`/provider-invoices/${encodeURIComponent(id)}`, undefined, signal);
}

export function createInvoice(body: Record<string, unknown>): Promise<RawInvoice | RawInvoice[]> {
  return api.post<RawInvoice | RawInvoice[]>('/provider-invoices', body);
}

export function updateInvoice(id: string, body: Record<string, unknown>): Promise<RawInvoice> {
  return api.put<RawInvoice>(`/provider-invoices/${encodeURIComponent(id)}`, body);
}

export function deleteInvoice(id: string): Promise<unknown> {
  return api.delete(`/provider-invoices/${encodeURIComponent(id)}`);
}

export async function checkDuplicates(
  query: { provider_id: string; invoice_number: string; amount_total: number | null; issue_date: string; exclude_id?: string },
  signal?: AbortSignal,
): Promise<Duplicate[]> {
  try {
    const answer = await api.get<{ duplicates?: Duplicate[] }>('/provider-invoices/check-duplicate', { ...query }, signal);
    return Array.isArray(answer?.duplicates) ? answer.duplicates : [];
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}

export function simulateDistribution(body: Record<string, unknown>, signal?: AbortSignal): Promise<PreviewAnswer> {
  return request<PreviewAnswer>('/provider-invoices/simulate-distribution', { method: 'POST', body, signal });
}

export interface Option {
  id: string;
  name: string;
}

const options = (list: { id?: unknown; name?: unknown }[]): Option[] =>
  list.filter((x) => x.id !== undefined && x.id !== null).map((x) => ({ id: String(x.id), name: String(x.name ?? '') }));

/** Lists that fall back to empty without a message when they fail. */
async function quiet<T>(call: () => Promise<T>, fallback: T, signal?: AbortSignal): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if (signal?.aborted) throw error;
    return fallback;
  }
}

export function fetchProviders(signal?: AbortSignal): Promise<Option[]> {
  return quiet(async () => options(listOf(await api.get('/providers', { per_page: 200, is_active: true }, signal))), [], signal);
}

export interface ColumnOption extends Option {
  method: string;
}

export function fetchColumns(signal?: AbortSignal): Promise<ColumnOption[]> {
  return quiet(
    async () =>
      listOf<{ id?: unknown; name?: unknown; distribution_method?: unknown; is_active?: unknown }>(
        await api.get('/expense-categories', { per_page: 200 }, signal),
      ).map((c) => ({ id: String(c.id), name: String(c.name ?? ''), method: String(c.distribution_method ?? 'per_apartment') })),
    [],
    signal,
  );
}

export function fetchUtilityTypes(signal?: AbortSignal): Promise<Option[]> {
  return quiet(async () => options(listOf(await api.get('/utility-types', undefined, signal))), [], signal);
}

export function createColumn(body: { name: string; distribution_method: string; utility_type_id: string | null }): Promise<{ id?: unknown; name?: unknown }> {
  return api.post('/expense-categories', { ...body, is_active: true });
}

export interface Counters {
  pendingReview: number;
  efacturaPending: number;
}

export function fetchCounters(signal?: AbortSignal): Promise<Counters | null> {
  return quiet(
    async () => {
      const c = await api.get<{ pending_review?: unknown; efactura_pending?: unknown }>('/invoice-intake/counters', undefined, signal);
      return { pendingReview: Number(c?.pending_review) || 0, efacturaPending: Number(c?.efactura_pending) || 0 };
    },
    null,
    signal,
  );
}

export interface UnconfirmedItem {
  id: string;
  providerName: string;
  invoiceNumber: string;
  amount: number;
  sentAt: string;
  daysWaiting: number;
  overdue: boolean;
}

export interface Unconfirmed {
  count: number;
  total: number;
  overdueCount: number;
  alertDays: number;
  items: UnconfirmedItem[];
}

export function fetchUnconfirmed(signal?: AbortSignal): Promise<Unconfirmed | null> {
  return quiet(
    async () => {
      const answer = await request<{ summary?: Record<string, unknown>; data?: Record<string, unknown>[] }>(
        '/provider-payments/unconfirmed',
        { query: { per_page: 50 }, signal, envelope: true },
      );
      // The answer is read with its envelope: a paged list keeps `data` beside `summary`.
      const s = answer?.summary ?? {};
      const items = (Array.isArray(answer?.data) ? answer.data : [])
        .filter((i) => i.id !== undefined && i.id !== null)
        .map((i) => ({
          id: String(i.id),
          providerName: String(i.provider_name ?? ''),
          invoiceNumber: String(i.invoice_number ?? ''),
          amount: Number(i.amount) || 0,
          sentAt: String(i.sent_at ?? '').slice(0, 10),
          daysWaiting: Number(i.days_waiting) || 0,
          overdue: i.overdue === true,
        }));
      return {
        count: Number(s.count) || 0,
        total: Number(s.total) || 0,
        overdueCount: Number(s.overdue_count) || 0,
        alertDays: Number(s.alert_days) || 7,
        items,
      };
    },
    null,
    signal,
  );
}

export function cancelSentPayment(id: string): Promise<unknown> {
  return api.post(`/provider-payments/${encodeURIComponent(id)}/cancel-sent`, {});
}

export interface CatalogueAnswer {
  apartments: RawApartment[];
  staircases: RawStaircase[];
}

/** The staircase and apartment catalogue: every page of apartments, and the staircases, in parallel. */
export async function fetchCatalogue(signal?: AbortSignal): Promise<CatalogueAnswer> {
  const [apartments, staircases] = await Promise.all([
    fetchAllApartments(signal),
    api.get<unknown>('/messages/staircases', undefined, signal),
  ]);
  return { apartments, staircases: listOf<RawStaircase>(staircases) };
}

async function fetchAllApartments(signal?: AbortSignal): Promise<RawApartment[]> {
  const all: RawApartment[] = [];
  for (let page = 1; ; page += 1) {
    const answer = await api.paged<RawApartment>('/apartments', { per_page: 999, page }, signal);
    all.push(...answer.data);
    const last = Number(answer.meta?.last_page);
    if (!Number.isFinite(last) || page >= last || answer.data.length === 0) return all;
  }
}

export interface OcrAnswer {
  file_path?: string | null;
  ocr_data?: unknown;
  ocr_error?: string | null;
}

/** Sends a scanned invoice to be read; the answer keeps the stored file's path. */
export function uploadForReading(file: File): Promise<OcrAnswer> {
  return api.upload<OcrAnswer>('/provider-invoices/upload-ocr', { file });
}

export function attachDocument(id: string, file: File): Promise<unknown> {
  return api.upload(`/provider-invoices/${encodeURIComponent(id)}/document`, { document: file });
}

export function createProvider(body: { name: string; fiscal_code: string | null; iban: string | null; bank_name: string | null }): Promise<{ id?: unknown; name?: unknown }> {
  return api.post('/providers', { ...body, is_active: true });
}
