// Shared data loading for screens.
export { useLoad } from './useLoad';
export type { LoadState, LoadStatus, LoadOptions } from './useLoad';
export { usePagedRecords } from './usePagedRecords';
export type { PagedRecords } from './usePagedRecords';
export { runPool } from './runPool';
