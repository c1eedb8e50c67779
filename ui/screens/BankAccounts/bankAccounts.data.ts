// The bank books' service calls.
import { api, request } from '../../core/api';
import { toAccounts, toTransactions, type Account, type RawTransaction, type Transaction } from './bankAccounts.logic';

export async function fetchAccounts(signal: AbortSignal): Promise<Account[]> {
  return toAccounts(await api.get<unknown>('/bank-accounts', undefined, signal));
}

/** The account's latest 500 movements (the first page, newest first). */
export async function fetchTransactions(accountId: string, signal: AbortSignal): Promise<Transaction[]> {
  const page = await api.paged<RawTransaction>(`/bank-accounts/${encodeURIComponent(accountId)}/transactions`, { per_page: 500 }, signal);
  return toTransactions(page.data);
}

export function createAccount(body: Record<string, unknown>): Promise<unknown> {
  return request('/bank-accounts', { method: 'POST', body, envelope: true });
}

export function addTransaction(accountId: string, body: Record<string, unknown>): Promise<unknown> {
  return request(`/bank-accounts/${encodeURIComponent(accountId)}/transactions`, { method: 'POST', body, envelope: true });
}
