// The service calls of the person declaration screen.
import { api } from '../../core/api';

export function declarePersons(apartmentId: string, count: number, year: number, month: number): Promise<unknown> {
  return api.post(`/apartments/${encodeURIComponent(apartmentId)}/person-declaration`, { persons_count: count, year, month });
}
