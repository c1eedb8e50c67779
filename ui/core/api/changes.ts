// The change marker: every successful write leaves "1" in session storage for
// the dashboard and tells open screens through `domusvera:data-changed`.
import { readStored, writeStored } from './storage';

export const DASHBOARD_DIRTY_KEY = 'domusvera.dashboardDirty';
export const DATA_CHANGED_EVENT = 'domusvera:data-changed';

export function markDataChanged(): void {
  writeStored('session', DASHBOARD_DIRTY_KEY, '1');
  window.dispatchEvent(new Event(DATA_CHANGED_EVENT));
}

export function isDashboardDirty(): boolean {
  return readStored('session', DASHBOARD_DIRTY_KEY) === '1';
}

/** Reads the marker and, when it was set, removes it. */
export function takeDashboardDirty(): boolean {
  if (!isDashboardDirty()) return false;
  writeStored('session', DASHBOARD_DIRTY_KEY, null);
  return true;
}

/** Runs `handler` after every successful write; returns the unsubscribe function. */
export function onDataChanged(handler: () => void): () => void {
  window.addEventListener(DATA_CHANGED_EVENT, handler);
  return () => window.removeEventListener(DATA_CHANGED_EVENT, handler);
}
