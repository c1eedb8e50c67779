// The members screen's service calls.
import { api, fetchAllPages } from '../../core/api';
import type { InviteBody } from './members.logic';

function listOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  if (answer && typeof answer === 'object' && Array.isArray((answer as { data?: unknown }).data)) return (answer as { data: unknown[] }).data;
  return [];
}

/** Every page of the members. */
export async function fetchMembers(signal?: AbortSignal): Promise<unknown[]> {
  return (await fetchAllPages<unknown>('/tenant-users', {}, signal)).rows;
}

/** Pending lists: a failure reads as none, without a message. */
async function quietList(path: string, signal?: AbortSignal): Promise<unknown[]> {
  try {
    return listOf(await api.get<unknown>(path, undefined, signal));
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}

export const fetchInvitations = (signal?: AbortSignal) => quietList('/tenant-invitations', signal);
export const fetchRoleChanges = (signal?: AbortSignal) => quietList('/tenant-role-changes', signal);

export async function fetchApartments(signal?: AbortSignal): Promise<unknown[]> {
  return (await fetchAllPages<unknown>('/apartments', {}, signal)).rows;
}

export const inviteMember = (body: InviteBody) => api.post('/tenant-users', body);
export const changeRole = (id: string, role: string) => api.put(`/tenant-users/${encodeURIComponent(id)}/role`, { role });
export const removeMember = (id: string) => api.delete(`/tenant-users/${encodeURIComponent(id)}`);

export function confirmPending(kind: 'role' | 'invitation', id: string): Promise<unknown> {
  return api.post(`/${kind === 'role' ? 'tenant-role-changes' : 'tenant-invitations'}/${encodeURIComponent(id)}/confirm`);
}

export function cancelPending(kind: 'role' | 'invitation', id: string): Promise<unknown> {
  return api.delete(`/${kind === 'role' ? 'tenant-role-changes' : 'tenant-invitations'}/${encodeURIComponent(id)}`);
}

export const resendInvitation = (id: string) => api.post(`/tenant-invitations/${encodeURIComponent(id)}/resend`);
