// The service calls of the people tabs.
import { api } from '../../core/api';
import { parseOwnership, parseResidents, type Ownership, type Resident } from './residents.logic';

const base = (apartmentId: string) => `/apartments/${encodeURIComponent(apartmentId)}`;

export async function fetchResidents(apartmentId: string, signal?: AbortSignal): Promise<Resident[]> {
  return parseResidents(await api.get<unknown>(`${base(apartmentId)}/residents`, { include_moved_out: 1 }, signal));
}

export function addResident(apartmentId: string, body: Record<string, unknown>): Promise<{ id?: unknown }> {
  return api.post<{ id?: unknown }>(`${base(apartmentId)}/residents`, body);
}

export function updateResident(apartmentId: string, residentId: string, body: Record<string, unknown>): Promise<unknown> {
  return api.put(`${base(apartmentId)}/residents/${encodeURIComponent(residentId)}`, body);
}

export function moderateResident(apartmentId: string, residentId: string, action: 'approve' | 'reject'): Promise<unknown> {
  return api.post(`${base(apartmentId)}/residents/${encodeURIComponent(residentId)}/moderate`, { action });
}

export async function fetchOwnership(apartmentId: string, signal?: AbortSignal): Promise<Ownership> {
  return parseOwnership(await api.get<unknown>(`${base(apartmentId)}/ownership`, undefined, signal));
}

export function addCoOwner(apartmentId: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`${base(apartmentId)}/co-owners`, body);
}

export function addTenant(apartmentId: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`${base(apartmentId)}/tenants`, body);
}
