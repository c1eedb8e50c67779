// The service client: session, requests, errors, the change marker and list helpers.
export { DEFAULT_API_BASE, DEFAULT_SITE_URL, builtInApiBase, siteUrl } from './config';
export type { RuntimeConfig } from './config';
export { readStored, writeStored } from './storage';
export { session, migrateStorage, SESSION_KEYS, STORAGE_VERSION } from './session';
export type { SessionUser } from './session';
export { ApiError, errorMessage, DEFAULT_ERROR_MESSAGE } from './errors';
export { request, api, apiUrl, apiPathOf, sessionExpiredListeners, MESSAGES } from './client';
export type { Query, RequestOptions, Paged } from './client';
export {
  DASHBOARD_DIRTY_KEY, DATA_CHANGED_EVENT, markDataChanged, isDashboardDirty, takeDashboardDirty, onDataChanged,
} from './changes';
export {
  fetchAllPages, loadApartmentOptions, searchApartmentOptions, apartmentOption, apartmentOwner, apartmentLabel,
  ALL_PAGES_PER_PAGE, ALL_PAGES_MAX, hasMorePages, loadPages, PROGRESSIVE_MAX_PAGES,
} from './pages';
export type { AllPages, ApartmentOption, PageAnswer } from './pages';
