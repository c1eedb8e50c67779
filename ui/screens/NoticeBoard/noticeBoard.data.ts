// The notice board's service calls.
import { api, type Paged } from '../../core/api';
import { PAGE_SIZE, type NoticeBody, type RawNotice } from './noticeBoard.logic';

/** The newest notices (one page of 100) with the service's page information. */
export function fetchNotices(signal?: AbortSignal): Promise<Paged<RawNotice>> {
  return api.paged<RawNotice>('/notices', { per_page: PAGE_SIZE }, signal);
}

export function publishNotice(body: NoticeBody): Promise<RawNotice> {
  return api.post<RawNotice>('/notices', body);
}

export function withdrawNotice(id: string): Promise<unknown> {
  return api.delete(`/notices/${encodeURIComponent(id)}`);
}
