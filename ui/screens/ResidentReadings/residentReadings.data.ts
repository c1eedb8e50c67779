// The service calls of the resident's reading screen.
import { api, request } from '../../core/api';

export function fetchPortal(apartmentId: string, signal?: AbortSignal): Promise<unknown> {
  return api.get('/reading-portal', apartmentId ? { apartment_id: apartmentId } : undefined, signal);
}

export interface ReadingBody {
  meter_id: string;
  index_value: number;
  reset: boolean;
  reset_reason?: string;
  confirm_jump: boolean;
}

export function assessReading(body: ReadingBody, signal?: AbortSignal): Promise<unknown> {
  return request('/reading-portal/assess', { method: 'POST', body, signal });
}

export function submitReading(body: ReadingBody & { client_request_id: string; photo_id?: string }): Promise<{ status?: string }> {
  // The whole answer: its `status` says whether the index was recorded at once.
  return request<{ status?: string }>('/reading-portal/submissions', { method: 'POST', body, envelope: true });
}

export function withdrawSubmission(id: string): Promise<unknown> {
  return api.delete(`/reading-portal/submissions/${encodeURIComponent(id)}`);
}

export function readMeterPhoto(meterId: string, image: Blob): Promise<unknown> {
  return api.upload('/reading-portal/ocr', { image }, { meter_id: meterId });
}

export function proposeConvention(body: Record<string, unknown>): Promise<unknown> {
  return api.post('/reading-portal/convention-proposals', body);
}

export function withdrawProposal(id: string): Promise<unknown> {
  return api.delete(`/reading-portal/convention-proposals/${encodeURIComponent(id)}`);
}
