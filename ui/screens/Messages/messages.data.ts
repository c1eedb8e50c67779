// The messages screen's service calls.
import { api, type PageAnswer } from '../../core/api';
import type { ComposeRequest, RawApartmentChoice, RawMessage } from './messages.logic';
import { PAGE_SIZE } from './messages.logic';

export function fetchMessagesPage(page: number, signal?: AbortSignal): Promise<PageAnswer<RawMessage>> {
  return api.paged<RawMessage>('/messages', { per_page: PAGE_SIZE, page }, signal);
}

export function fetchMessage(id: string, signal?: AbortSignal): Promise<RawMessage> {
  return api.get<RawMessage>(`/messages/${encodeURIComponent(id)}`, undefined, signal);
}

export function markAllRead(): Promise<unknown> {
  return api.post('/messages/mark-all-read', {});
}

export function markRead(ids: string[]): Promise<unknown> {
  return api.post('/messages/bulk-read', { message_ids: ids });
}

export async function fetchApartmentChoices(signal?: AbortSignal): Promise<RawApartmentChoice[]> {
  const answer = await api.get<unknown>('/messages/apartments-list', undefined, signal);
  return Array.isArray(answer) ? (answer as RawApartmentChoice[]) : [];
}

export function sendComposed(request: ComposeRequest): Promise<unknown> {
  return api.post(request.path, request.body);
}

export async function fetchConversations(signal?: AbortSignal): Promise<Record<string, unknown>[]> {
  const answer = await api.get<unknown>('/messages/direct', undefined, signal);
  return Array.isArray(answer) ? (answer as Record<string, unknown>[]) : [];
}

export async function fetchContacts(signal?: AbortSignal): Promise<Record<string, unknown>[]> {
  const answer = await api.get<unknown>('/messages/direct-contacts', undefined, signal);
  return Array.isArray(answer) ? (answer as Record<string, unknown>[]) : [];
}

export function sendReply(body: Record<string, unknown>): Promise<unknown> {
  return api.post('/messages/reply', body);
}

export function downloadAttachment(path: string, fileName: string): Promise<unknown> {
  return api.download(path, fileName);
}
