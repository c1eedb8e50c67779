// Application context: the signed-in user, the user's associations and apartments, and the current ones.
import { api, fetchAllPages, session, sessionExpiredListeners } from './service';
import { createStore, useStore } from './store';

export interface UserRecord {
  id?: number | string;
  name?: string;
  email?: string;
  is_platform_admin?: boolean;
  privacy_accepted?: boolean;
  [key: string]: unknown;
}

export interface Tenant {
  id: string;
  name: string;
  slug: string;
  role: string;
}

export interface ApartmentOption {
  id: string;
  number: string;
  building: { name: string } | null;
  staircase: { name: string } | null;
}

export interface AppContextState {
  user: UserRecord | null;
  tenants: Tenant[];
  tenantId: string | null;
  apartments: ApartmentOption[];
  apartmentId: string | null;
  ready: boolean;
  tenant: Tenant | null;
  apartment: ApartmentOption | null;
}

function idText(v: unknown): string | null {
  return v === null || v === undefined || v === '' ? null : String(v);
}

function derive(s: Omit<AppContextState, 'tenant' | 'apartment'>): AppContextState {
  return {
    ...s,
    tenant: s.tenants.find((t) => t.id === s.tenantId) ?? null,
    apartment: s.apartments.find((a) => a.id === s.apartmentId) ?? null,
  };
}

function initial(): AppContextState {
  return derive({
    user: (session.user as UserRecord | null) ?? null,
    tenants: [],
    tenantId: idText(session.tenantId),
    apartments: [],
    apartmentId: idText(session.apartmentId),
    ready: false,
  });
}

const store = createStore<AppContextState>(initial());

function patch(p: Partial<AppContextState>): void {
  const { tenant: _t, apartment: _a, ...rest } = { ...store.get(), ...p };
  store.set(derive(rest));
}

function asList(answer: unknown): Record<string, unknown>[] {
  const list = Array.isArray(answer)
    ? answer
    : answer && typeof answer === 'object' && Array.isArray((answer as { data?: unknown }).data)
      ? (answer as { data: unknown[] }).data
      : [];
  return list.filter((x): x is Record<string, unknown> => !!x && typeof x === 'object');
}

function named(v: unknown): { name: string } | null {
  if (v && typeof v === 'object' && 'name' in v) return { name: String((v as { name: unknown }).name ?? '') };
  if (typeof v === 'string' && v) return { name: v };
  return null;
}

export function parseTenants(answer: unknown): Tenant[] {
  return asList(answer)
    .filter((t) => idText(t.id) !== null)
    .map((t) => ({
      id: String(t.id),
      name: String(t.name ?? ''),
      slug: String(t.slug ?? ''),
      role: String(t.role ?? ''),
    }));
}

export function parseApartments(answer: unknown): ApartmentOption[] {
  return asList(answer)
    .filter((a) => idText(a.id) !== null)
    .map((a) => ({
      id: String(a.id),
      number: String(a.number ?? ''),
      building: named(a.building),
      staircase: named(a.staircase),
    }));
}

let apartmentsSeq = 0;

export const appContext = {
  get: store.get,
  subscribe: store.subscribe,

  isAuthenticated(): boolean {
    return !!session.token && !!store.get().user;
  },

  setUser(user: UserRecord | null): void {
    session.user = user;
    patch({ user });
  },

  /** Loads the user's associations; keeps the stored current one when listed, else takes the first. */
  async loadTenants(): Promise<Tenant[]> {
    const tenants = parseTenants(await api.get('/tenants/mine'));
    const stored = idText(session.tenantId);
    const tenantId = tenants.some((t) => t.id === stored) ? stored : (tenants[0]?.id ?? null);
    if (tenantId !== stored) {
      session.tenantId = tenantId;
      session.apartmentId = null;
      patch({ tenants, tenantId, apartments: [], apartmentId: null });
    } else {
      patch({ tenants, tenantId });
    }
    return tenants;
  },

  selectTenant(id: string | null): void {
    const tenantId = idText(id);
    session.tenantId = tenantId;
    session.apartmentId = null;
    apartmentsSeq++;
    patch({ tenantId, apartments: [], apartmentId: null });
  },

  /** Loads the association's apartments; keeps the stored one when listed, else the first; failures give none. */
  async loadApartments(): Promise<ApartmentOption[]> {
    const seq = ++apartmentsSeq;
    let apartments: ApartmentOption[] = [];
    try {
      // Every page: an association with more units than one page holds must still list them all.
      apartments = parseApartments((await fetchAllPages<unknown>('/apartments')).rows);
    } catch {
      apartments = [];
    }
    if (seq !== apartmentsSeq) return store.get().apartments; // a newer load or a switch superseded this one
    const stored = idText(session.apartmentId);
    const apartmentId = apartments.some((a) => a.id === stored) ? stored : (apartments[0]?.id ?? null);
    session.apartmentId = apartmentId;
    patch({ apartments, apartmentId });
    return apartments;
  },

  selectApartment(id: string | null): void {
    const apartmentId = idText(id);
    session.apartmentId = apartmentId;
    patch({ apartmentId });
  },

  setReady(ready = true): void {
    patch({ ready });
  },

  /** Runs the account sign-out (registered by the sign-in module), then empties the context. */
  async signOut(): Promise<void> {
    try {
      await logoutHandler();
    } finally {
      appContext.clear();
    }
  },

  /** Empties user, associations and apartments (after sign-out or an expired session). */
  clear(): void {
    apartmentsSeq++;
    patch({ user: null, tenants: [], tenantId: null, apartments: [], apartmentId: null });
  },
};

// The sign-in module owns the account `logout`; it registers it here so the stores need not import it.
let logoutHandler: () => unknown = () => session.clear();
export function setLogoutHandler(handler: () => unknown): void {
  logoutHandler = handler;
}

sessionExpiredListeners.add(() => appContext.clear());

export function useAppContext(): AppContextState {
  return useStore(store);
}
