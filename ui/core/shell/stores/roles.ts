// The nine association roles, in the order that indexes the access strings, role-text reading, and the
// Romanian names every screen shows for a role.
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

/** Romanian names of the roles, plus the spellings the service also sends ("cenzor", "administrator")
 *  and the platform administrator, who holds no association role. */
const ROLE_NAMES: Readonly<Record<string, string>> = {
  admin: 'Administrator',
  administrator: 'Administrator',
  president: 'Președinte',
  vice_president: 'Vicepreședinte',
  secretary: 'Secretar',
  treasurer: 'Trezorier',
  censor: 'Cenzor',
  cenzor: 'Cenzor',
  committee_member: 'Membru comitet',
  accountant: 'Contabil',
  resident: 'Locatar',
  platform_admin: 'Administrator platformă',
};

/** The name shown for a role: the service's own label when it sends one, else the Romanian name of a known
 *  role, else the text as it came (a role this version does not know yet); "—" when there is no role. */
export function roleLabel(role: string | null | undefined, serviceLabel?: string | null): string {
  const label = serviceLabel?.trim();
  if (label) return label;
  const text = role?.trim() ?? '';
  if (!text) return '—';
  return ROLE_NAMES[text.toLowerCase()] ?? text;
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
