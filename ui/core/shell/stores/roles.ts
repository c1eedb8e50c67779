// The nine association roles, in the order that indexes the access strings, and role-text reading.
export const ROLES = [
  'admin',
  'president',
  'vice_president',
  'secretary',
  'treasurer',
  'censor',
  'committee_member',
  'accountant',
  'resident',
] as const;

export type Role = (typeof ROLES)[number];

/** Role text as the access strings and the route guard read it: lower case, "administrator" → admin, "cenzor" → censor. */
export function normalizeRole(role: string | null | undefined): Role | null {
  if (!role) return null;
  const r = role.trim().toLowerCase();
  const mapped = r === 'administrator' ? 'admin' : r === 'cenzor' ? 'censor' : r;
  return (ROLES as readonly string[]).includes(mapped) ? (mapped as Role) : null;
}

const ADMIN_MENU_ROLES = new Set([
  'admin',
  'president',
  'accountant',
  'committee_member',
  'censor',
  'cenzor',
  'vice_president',
  'secretary',
  'treasurer',
]);

/** The administration-menu test; the role text is compared as it comes. */
export function roleSeesAdminMenu(role: string | null | undefined, isPlatformAdmin: boolean): boolean {
  return isPlatformAdmin || (!!role && ADMIN_MENU_ROLES.has(role));
}

const NO_TENANT_ROLES = new Set(['admin', 'president', 'accountant']);

/** Whether a role without an association-bound snapshot holds every permission. */
export function roleHoldsAllWithoutTenant(role: string | null | undefined): boolean {
  return !!role && NO_TENANT_ROLES.has(role);
}
