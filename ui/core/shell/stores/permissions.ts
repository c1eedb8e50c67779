// Permission store: one snapshot of GET /me/permissions per association, and the checks built on it.
import { appContext } from './appContext';
import { SIGNED_IN, TENANT_CHANGED, onEvent } from './events';
import { EMPTY_SNAPSHOT, PERMISSIONS_LOAD_FAILED, buildGateContext, parseSnapshot, type GateContext, type PermissionSnapshot } from './gate';
import { api, errorMessage, session, sessionExpiredListeners } from './service';
import { createStore, useStore } from './store';

export { EMPTY_SNAPSHOT, PERMISSIONS_LOAD_FAILED, buildGateContext, parseSnapshot };
export type { GateContext, PermissionSnapshot };

export interface PermissionState {
  snapshot: PermissionSnapshot;
  loading: boolean;
  error: string | null;
  /** The association key of the last load that finished, with or without success. */
  settledKey: string | null;
}

const store = createStore<PermissionState>({ snapshot: EMPTY_SNAPSHOT, loading: false, error: null, settledKey: null });
const cache = new Map<string, PermissionSnapshot>();
let shownKey: string | null = null;
let inflight: Promise<PermissionSnapshot> | null = null;
let loadSeq = 0;

function currentKey(): string {
  return session.tenantId ? String(session.tenantId) : '';
}

function show(key: string, snapshot: PermissionSnapshot): void {
  shownKey = key;
  store.update({ snapshot });
}

async function load(force: boolean): Promise<PermissionSnapshot> {
  const key = currentKey();
  if (!session.token) {
    show(key, EMPTY_SNAPSHOT);
    store.update({ settledKey: key });
    return EMPTY_SNAPSHOT;
  }
  const cached = cache.get(key);
  if (cached && !force) {
    show(key, cached);
    store.update({ settledKey: key });
    return cached;
  }
  if (cached) show(key, cached);
  else if (shownKey !== key) show(key, EMPTY_SNAPSHOT);

  if (inflight && !force) return inflight;
  const seq = ++loadSeq;
  store.update({ loading: true, error: null });
  const run = (async () => {
    try {
      const snapshot = parseSnapshot(await api.get('/me/permissions'));
      cache.set(key, snapshot);
      // A newer load, or a switch to another association, supersedes this answer on screen.
      if (seq === loadSeq && currentKey() === key) show(key, snapshot);
      return snapshot;
    } catch (err) {
      if (seq === loadSeq) store.update({ error: errorMessage(err, PERMISSIONS_LOAD_FAILED) || PERMISSIONS_LOAD_FAILED });
      return store.get().snapshot;
    } finally {
      if (seq === loadSeq) {
        inflight = null;
        store.update({ loading: false, settledKey: key });
      }
    }
  })();
  inflight = run;
  return run;
}

export const permissions = {
  get: store.get,
  subscribe: store.subscribe,
  get snapshot(): PermissionSnapshot {
    return store.get().snapshot;
  },
  get loading(): boolean {
    return store.get().loading;
  },
  get error(): string | null {
    return store.get().error;
  },
  can(key: string): boolean {
    return gateContext().can(key);
  },
  canSeeAdminMenu(): boolean {
    return gateContext().canSeeAdminMenu;
  },
  gateContext: (): GateContext => gateContext(),
  /** The snapshot of the current association, loading it when what is shown belongs to another. */
  ensure(): Promise<PermissionSnapshot> {
    const key = currentKey();
    const cached = cache.get(key);
    if (cached && shownKey === key && session.token) return Promise.resolve(cached);
    return load(false);
  },
  refresh: (): Promise<PermissionSnapshot> => load(true),
  reset(): void {
    cache.clear();
    loadSeq++;
    inflight = null;
    shownKey = null;
    store.set({ snapshot: EMPTY_SNAPSHOT, loading: false, error: null, settledKey: null });
  },
};

function gateContext(): GateContext {
  const ctx = appContext.get();
  return buildGateContext(store.get().snapshot, ctx.tenant?.role ?? null, ctx.user?.is_platform_admin === true);
}

/** The shared permission check screens use before offering an action. */
export function can(key: string): boolean {
  return permissions.can(key);
}

export const NO_RIGHT_MESSAGE = 'Nu ai dreptul pentru această acțiune (rolul tău nu o permite).';

let wired = false;
/** Follows association switches and Google sign-in; called once by the shell (idempotent). */
export function wirePermissionEvents(): () => void {
  if (wired) return () => {};
  wired = true;
  const offTenant = onEvent(TENANT_CHANGED, () => void permissions.refresh());
  const offSignedIn = onEvent(SIGNED_IN, () => {
    permissions.reset();
    void permissions.refresh();
  });
  return () => {
    wired = false;
    offTenant();
    offSignedIn();
  };
}

sessionExpiredListeners.add(() => permissions.reset());

/** Re-renders when the snapshot or the application context (role fallback) changes. */
export function usePermissions(): PermissionState & { gate: GateContext } {
  const state = useStore(store);
  const ctx = useStore(appContext);
  return {
    ...state,
    gate: buildGateContext(state.snapshot, ctx.tenant?.role ?? null, ctx.user?.is_platform_admin === true),
  };
}

