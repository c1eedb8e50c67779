// The interface-wide events the shell dispatches on the window, in one place.
export const TENANT_CHANGED = 'domusvera:tenant-changed';
export const APARTMENT_CHANGED = 'domusvera:apartment-changed';
export const PERIOD_CHANGED = 'domusvera:period-changed';
export const SIGNED_IN = 'domusvera:signed-in';
export const DATA_CHANGED = 'domusvera:data-changed';

export interface PeriodChangedDetail {
  year: number;
  month: number;
}

export function emit(name: string, detail?: unknown): void {
  window.dispatchEvent(detail === undefined ? new Event(name) : new CustomEvent(name, { detail }));
}

export function onEvent(name: string, listener: (e: Event) => void): () => void {
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
