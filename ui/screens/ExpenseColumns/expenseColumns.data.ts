// The expense-columns screen's service calls.
import { api, fetchAllPages } from '../../core/api';
import { listOf, type RawApartment, type RawStaircase } from '../_distribution-shared/catalogue';
import type { ColumnBody, RawColumn, RawUtilityType } from './expenseColumns.logic';

export async function fetchColumns(signal?: AbortSignal): Promise<RawColumn[]> {
  return listOf<RawColumn>(await api.get<unknown>('/expense-categories', { per_page: 999 }, signal));
}

/** Meter types; a failure is read as none. */
export async function fetchUtilityTypes(signal?: AbortSignal): Promise<RawUtilityType[]> {
  try {
    return listOf<RawUtilityType>(await api.get<unknown>('/utility-types', undefined, signal));
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}

export function createColumn(body: ColumnBody): Promise<unknown> {
  return api.post('/expense-categories', body);
}

export function updateColumn(id: string, body: Partial<ColumnBody>): Promise<unknown> {
  return api.put(`/expense-categories/${encodeURIComponent(id)}`, body);
}

export function deleteColumn(id: string): Promise<unknown> {
  return api.delete(`/expense-categories/${encodeURIComponent(id)}`);
}

export interface CatalogueAnswer {
  apartments: RawApartment[];
  staircases: RawStaircase[];
}

/** The staircase and apartment catalogue, both lists read in parallel. */
export async function fetchCatalogue(signal?: AbortSignal): Promise<CatalogueAnswer> {
  // Every page of the register: exclusions and areas must see every unit, however many there are.
  const [apartments, staircases] = await Promise.all([
    fetchAllPages<RawApartment>('/apartments', {}, signal),
    api.get<unknown>('/messages/staircases', undefined, signal),
  ]);
  return { apartments: apartments.rows, staircases: listOf<RawStaircase>(staircases) };
}
