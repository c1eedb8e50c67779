// The apartments register's service calls.
import { api } from '../../core/api';
import type {
  ApartmentBody,
  ApartmentRecord,
  ApartmentType,
  ApartmentUpdateBody,
  CreationCalls,
  LedgerEntry,
  MessageStaircase,
  OwnerBody,
  Page,
} from './apartments.logic';
import { PAGE_SIZE } from './apartments.logic';
import type { PaymentsOverview } from './payments.logic';

export function fetchApartmentsPage(page: number, signal?: AbortSignal): Promise<Page<ApartmentRecord>> {
  return api.paged<ApartmentRecord>('/apartments', { per_page: PAGE_SIZE, page }, signal) as Promise<Page<ApartmentRecord>>;
}

export function fetchApartment(id: string, signal?: AbortSignal): Promise<ApartmentRecord> {
  return api.get<ApartmentRecord>(`/apartments/${encodeURIComponent(id)}`, undefined, signal);
}

export function createApartment(body: ApartmentBody): Promise<ApartmentRecord> {
  return api.post<ApartmentRecord>('/apartments', body);
}

export function updateApartment(id: string, body: ApartmentUpdateBody | { type: ApartmentType }): Promise<unknown> {
  return api.put(`/apartments/${encodeURIComponent(id)}`, body);
}

export function declarePersons(id: string, count: number): Promise<unknown> {
  return api.post(`/apartments/${encodeURIComponent(id)}/person-declaration`, { persons_count: count });
}

export function addResident(id: string, body: OwnerBody): Promise<unknown> {
  return api.post(`/apartments/${encodeURIComponent(id)}/residents`, body);
}

export function deactivateApartment(id: string): Promise<unknown> {
  return api.delete(`/apartments/${encodeURIComponent(id)}`);
}

export function setPaperless(id: string, paperless: boolean): Promise<unknown> {
  return api.put(`/apartments/${encodeURIComponent(id)}/paperless`, { paperless });
}

export interface PaperlessSummary {
  paperless: number;
  total: number;
}

export async function fetchPaperlessSummary(signal?: AbortSignal): Promise<PaperlessSummary> {
  const answer = await api.get<Partial<PaperlessSummary>>('/paperless/summary', undefined, signal);
  return { paperless: Number(answer?.paperless) || 0, total: Number(answer?.total) || 0 };
}

/** The staircases the association knows (writers only); a failure gives an empty list. */
export async function fetchMessageStaircases(signal?: AbortSignal): Promise<MessageStaircase[]> {
  try {
    const answer = await api.get<unknown>('/messages/staircases', undefined, signal);
    if (Array.isArray(answer)) return answer as MessageStaircase[];
    const data = (answer as { data?: unknown } | null)?.data;
    return Array.isArray(data) ? (data as MessageStaircase[]) : [];
  } catch {
    return [];
  }
}

export interface Ledger {
  opening_balance?: number | string | null;
  closing_balance?: number | string | null;
  entries?: LedgerEntry[] | null;
}

export function fetchLedger(id: string, signal?: AbortSignal): Promise<Ledger> {
  return api.get<Ledger>(`/apartments/${encodeURIComponent(id)}/ledger`, undefined, signal);
}

/** The calls the four-step creation makes. */
export const creationCalls: CreationCalls = {
  create: (body) => createApartment(body),
  setType: (id, type) => updateApartment(id, { type }),
  declarePersons: (id, count) => declarePersons(id, count),
  addOwner: (id, body) => addResident(id, body),
};

export function fetchPaymentsOverview(id: string, signal?: AbortSignal): Promise<PaymentsOverview> {
  return api.get<PaymentsOverview>(`/apartments/${encodeURIComponent(id)}/payments-overview`, undefined, signal);
}
