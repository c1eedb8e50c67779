// Shared data loading for screens.
export { useLoad } from './useLoad';
export type { LoadState, LoadStatus, LoadOptions } from './useLoad';
