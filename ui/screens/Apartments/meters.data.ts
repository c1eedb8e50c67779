// The service calls of the meters tab.
import { api, fetchAllPages } from '../../core/api';
import { parseMeters, parseUtilityTypes, type Meter, type UtilityType } from './meters.logic';

const meter = (id: string) => `/meters/${encodeURIComponent(id)}`;

/** Every meter of the unit, active and retired, page after page to the last one. */
export async function fetchMeters(apartmentId: string, signal?: AbortSignal): Promise<Meter[]> {
  const answer = await fetchAllPages<unknown>('/meters', { apartment_id: apartmentId, status: 'all' }, signal);
  return parseMeters(answer.rows);
}

export async function fetchUtilityTypes(signal?: AbortSignal): Promise<UtilityType[]> {
  return parseUtilityTypes(await api.get<unknown>('/utility-types', undefined, signal));
}

export function createMeter(body: Record<string, unknown>): Promise<unknown> {
  return api.post('/meters', body);
}

export function updateMeter(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.put(meter(id), body);
}

export function replaceMeter(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`${meter(id)}/replace`, body);
}

export function deactivateMeter(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`${meter(id)}/deactivate`, body);
}

export function recordReading(id: string, body: Record<string, unknown>): Promise<unknown> {
  return api.post(`${meter(id)}/readings`, body);
}
