// The paperless choice kept once per association for the home card, the settings section and the
// bills note: a load already running is shared, a forced load reads again, a change of association
// forgets the kept answer, and a change is shown at once and rolled back when the service refuses it.
import { useSyncExternalStore } from 'react';
import { api } from '../../core/api';
import { appContext } from '../../core/shell/stores';
import { toast } from '../../core/toolkit';
import { readPaperless, type PaperlessEntry } from './paperless.logic';

export interface PaperlessState {
  tenantId: string | null;
  status: 'idle' | 'loading' | 'ready' | 'error';
  entries: PaperlessEntry[];
  error: unknown;
  busy: ReadonlySet<string>;
}

const EMPTY: PaperlessState = { tenantId: null, status: 'idle', entries: [], error: undefined, busy: new Set() };

let state: PaperlessState = EMPTY;
let running: { tenantId: string | null; promise: Promise<void> } | null = null;
const listeners = new Set<() => void>();

function publish(next: PaperlessState) {
  state = next;
  for (const l of listeners) l();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function currentTenant(): string | null {
  return appContext.get().tenantId;
}

/** Reads GET /me/paperless for the current association, once unless forced. */
export function loadPaperless(force = false): Promise<void> {
  const tenantId = currentTenant();
  if (state.tenantId !== tenantId) {
    publish({ ...EMPTY, tenantId });
    running = null;
  }
  if (running && running.tenantId === tenantId) return running.promise;
  if (!force && state.status === 'ready') return Promise.resolve();
  publish({ ...state, status: state.status === 'ready' ? 'ready' : 'loading', error: undefined });
  const promise = api.get('/me/paperless').then(
    (answer) => {
      if (currentTenant() === tenantId) publish({ ...state, tenantId, status: 'ready', entries: readPaperless(answer), error: undefined });
    },
    (error: unknown) => {
      if (currentTenant() === tenantId) publish({ ...state, tenantId, status: 'error', error });
    },
  ).finally(() => {
    if (running?.promise === promise) running = null;
  });
  running = { tenantId, promise };
  return promise;
}

/** Sets the flag of these apartments; true when the service took it. */
export async function setPaperless(apartmentIds: readonly string[], paperless: boolean): Promise<boolean> {
  if (apartmentIds.length === 0) return true;
  const ids = new Set(apartmentIds);
  const before = state.entries;
  const tenantId = state.tenantId;
  publish({
    ...state,
    entries: state.entries.map((e) => (ids.has(e.apartmentId) ? { ...e, paperless } : e)),
    busy: new Set([...state.busy, ...ids]),
  });
  const release = () => new Set([...state.busy].filter((id) => !ids.has(id)));
  try {
    await api.put('/me/paperless', { paperless, apartment_ids: apartmentIds.map((id) => (/^\d+$/.test(id) ? Number(id) : id)) });
    if (state.tenantId === tenantId) publish({ ...state, busy: release() });
    return true;
  } catch (error) {
    if (state.tenantId === tenantId) {
      const previous = new Map(before.map((e) => [e.apartmentId, e.paperless]));
      publish({
        ...state,
        entries: state.entries.map((e) => (ids.has(e.apartmentId) ? { ...e, paperless: previous.get(e.apartmentId) ?? e.paperless } : e)),
        busy: release(),
      });
    }
    toast.error(error, 'Nu am putut salva opțiunea');
    return false;
  }
}

export function usePaperless(): PaperlessState {
  return useSyncExternalStore(subscribe, () => state, () => state);
}

/** Forgets everything kept (tests and sign-out). */
export function resetPaperless(): void {
  running = null;
  publish(EMPTY);
}

/** Opens the monthly slip of a bill in the system's viewer (or a new tab). */
export async function openSlip(billId: string): Promise<void> {
  const { openBytes } = await import('../../core/host');
  const bytes = await api.bytes(`/bills/${encodeURIComponent(billId)}/pdf`);
  await openBytes(bytes, `fluturas_${billId}.pdf`);
}
