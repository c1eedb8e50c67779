// The permission snapshot and the gate context that catalogue conditions and the guard read: pure, no I/O.
import { roleHoldsAllWithoutTenant, roleSeesAdminMenu } from './roles';

export interface PermissionSnapshot {
  tenantId: string | null;
  tenantName: string | null;
  role: string | null;
  isPlatformAdmin: boolean;
  permissions: ReadonlySet<string>;
}

/** What the catalogue's permission conditions and the visibility rule read. */
export interface GateContext {
  can: (key: string) => boolean;
  canSeeAdminMenu: boolean;
  role: string | null;
  isPlatformAdmin: boolean;
}

export const EMPTY_SNAPSHOT: PermissionSnapshot = Object.freeze({
  tenantId: null,
  tenantName: null,
  role: null,
  isPlatformAdmin: false,
  permissions: new Set<string>(),
});

export const PERMISSIONS_LOAD_FAILED = 'Nu am putut încărca permisiunile.';

export function parseSnapshot(answer: unknown): PermissionSnapshot {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  const text = (v: unknown) => (v === null || v === undefined || v === '' ? null : String(v));
  const list = Array.isArray(a.permissions) ? a.permissions.map(String) : [];
  return {
    tenantId: text(a.tenant_id),
    tenantName: text(a.tenant_name),
    role: text(a.role),
    isPlatformAdmin: a.is_platform_admin === true,
    permissions: new Set(list),
  };
}

/** The gate context of a snapshot, given the association role and platform flag known elsewhere. */
export function buildGateContext(
  snapshot: PermissionSnapshot,
  fallbackRole: string | null,
  userIsPlatformAdmin: boolean,
): GateContext {
  const role = snapshot.role ?? fallbackRole;
  const isPlatformAdmin = snapshot.isPlatformAdmin || userIsPlatformAdmin;
  const can = (key: string) => {
    if (snapshot.tenantId === null) return isPlatformAdmin || roleHoldsAllWithoutTenant(role);
    return isPlatformAdmin || snapshot.permissions.has(key);
  };
  return { can, canSeeAdminMenu: roleSeesAdminMenu(role, isPlatformAdmin), role, isPlatformAdmin };
}
