// The service calls of the online payment dialog.
import { api, fetchAllPages, request } from '../../core/api';

/** Every bill of the caller (of one apartment when given), every page of them. */
export async function fetchPayableBillRows(apartmentId: string | null, signal?: AbortSignal): Promise<unknown[]> {
  const all = await fetchAllPages<unknown>('/bills', apartmentId ? { apartment_id: apartmentId } : {}, signal);
  return all.rows;
}

export function initiatePayment(billIds: readonly string[], amountLei: number): Promise<unknown> {
  return request('/payments/euplatesc/initiate', {
    method: 'POST',
    body: { bill_ids: billIds.map((id) => (/^\d+$/.test(id) ? Number(id) : id)), amount: amountLei },
    envelope: true,
  });
}

export async function fetchPaymentStatus(paymentId: string, signal?: AbortSignal): Promise<unknown> {
  const answer = await api.get<{ status?: unknown }>(`/payments/${encodeURIComponent(paymentId)}`, undefined, signal);
  return answer?.status;
}
