// The settings screen's service calls.
import { api, request } from '../../core/api';

function listOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? data : [];
}

const tenantPath = (id: string) => `/tenants/${encodeURIComponent(id)}`;

export const fetchAssociation = (id: string, signal?: AbortSignal) => api.get<unknown>(tenantPath(id), undefined, signal);
export const saveAssociation = (id: string, body: unknown) => api.put<unknown>(tenantPath(id), body);
export const anafLookup = (cui: string) => api.post<unknown>('/anaf/lookup', { cui });

export async function fetchAccounts(signal?: AbortSignal): Promise<unknown[]> {
  return listOf(await api.get<unknown>('/bank-accounts', undefined, signal));
}
export const createAccount = (body: unknown) => api.post('/bank-accounts', body);
export const updateAccount = (id: string, body: unknown) => api.put(`/bank-accounts/${encodeURIComponent(id)}`, body);

export const fetchOnline = (signal?: AbortSignal) => api.get<unknown>('/payments/online-config', undefined, signal);
/** The whole answer: the configuration under `data` and, sometimes, a `notice`. */
export const saveOnline = (body: unknown) => request<unknown>('/payments/online-config', { method: 'PUT', body, envelope: true });
export const verifyOnline = () => api.post<unknown>('/payments/online-config/verify');
export const enableOnline = () => api.post<unknown>('/payments/online-config/enable');
export const disableOnline = () => api.post<unknown>('/payments/online-config/disable');

export const fetchDocumentSettings = (signal?: AbortSignal) => api.get<unknown>('/payment-confirmations/settings', undefined, signal);
export async function fetchConfirmations(signal?: AbortSignal): Promise<unknown[]> {
  return (await api.paged<unknown>('/payment-confirmations', { per_page: 8 }, signal)).data;
}
export const downloadConfirmation = (id: string, number: string) =>
  api.download(`/payment-confirmations/${encodeURIComponent(id)}/pdf`, `confirmare_plata_${number}.pdf`);

export const fetchFunds = (signal?: AbortSignal) => api.get<unknown>('/funds/settings', undefined, signal);
export const saveFunds = (body: unknown) => api.put<unknown>('/funds/settings', body);

// The association's logo: read as bytes (404 when it has none), replaced by an image, removed.
export const fetchLogo = (id: string, signal?: AbortSignal) => api.bytes(`${tenantPath(id)}/logo`, undefined, signal);
export const uploadLogo = (id: string, file: Blob) => api.upload<unknown>(`${tenantPath(id)}/logo`, { logo: file });
export const deleteLogo = (id: string) => api.delete<unknown>(`${tenantPath(id)}/logo`);
