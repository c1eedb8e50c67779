// The route guard: role sets by path prefix, then the catalogue item's group and permission condition.
import type { GateContext } from '../stores/gate';
import { normalizeRole, type Role } from '../stores/roles';
import { featureForRoute, visibleItems } from './access';
import type { CatalogueItem } from './catalogue';

const S: readonly Role[] = ['censor', 'accountant', 'committee_member', 'president', 'admin'];
const FW: readonly Role[] = ['accountant', 'president', 'admin'];
const AD: readonly Role[] = ['president', 'admin'];
const EMP: readonly Role[] = ['censor', 'accountant', 'president', 'admin'];

/** Checked in order; the first rule that matches decides the role set. */
export const GUARD_RULES: readonly (readonly [string, readonly Role[]])[] = [
  ['/accounting/bank-export', FW],
  ['/admin/fiscal-declarations', FW],
  ['/admin/distributor-readings', FW],
  ['/admin/members', AD],
  ['/admin/employees', EMP],
  ['/finance/', S],
  ['/accounting/', S],
  ...[
    '/admin/apartment-parameters',
    '/admin/apartment-groups',
    '/admin/expense-columns',
    '/admin/generate-bills',
    '/admin/distribution',
    '/admin/analytics',
    '/admin/providers',
    '/admin/provider-payments',
    '/admin/reconciliation',
    '/admin/legal-cases',
    '/admin/payment-demands',
    '/admin/payment-plans',
    '/admin/budget',
    '/admin/inventory',
    '/admin/subsidies',
    '/admin/building-registry',
    '/admin/document-templates',
    '/admin/penalties',
    '/reports-debtors',
    '/committee',
    '/expense-claims',
    '/ai-assistant',
  ].map((p) => [p, S] as const),
];

export function stripTrailingSlashes(path: string): string {
  const p = path.replace(/\/+$/, '');
  return p === '' ? '/' : p;
}

function ruleMatches(rule: string, path: string): boolean {
  return rule.endsWith('/') ? path.startsWith(rule) : path === rule || path.startsWith(rule + '/');
}

export interface GuardInput {
  gate: GateContext;
  /** Whether the permission snapshot belongs to an association. */
  snapshotHasTenant: boolean;
}

export function guardAllows(rawPath: string, { gate, snapshotHasTenant }: GuardInput): boolean {
  const path = stripTrailingSlashes(rawPath);
  if (gate.isPlatformAdmin) return true;
  const role = normalizeRole(gate.role);
  if (role === null) return true;
  const rule = GUARD_RULES.find(([prefix]) => ruleMatches(prefix, path));
  if (rule && !rule[1].includes(role)) return false;
  if (snapshotHasTenant) {
    const item = featureForRoute(path);
    if (item) {
      if (item.group !== 'principal' && !gate.canSeeAdminMenu) return false;
      if (item.gate && !item.gate(gate)) return false;
    }
  }
  return true;
}

export const REFUSAL_TITLE = 'Nu ai acces la această pagină';
export const REFUSAL_TEXT =
  'Rolul tău în asociație nu include această secțiune. Dacă ai nevoie de ea, cere administratorului asociației să îți modifice rolul.';
export const REFUSAL_BUTTON = 'Înapoi la Acasă';

/** What navigation offers: the visible items minus those the guard would refuse at their route. */
export function navigableItems(input: GuardInput, hidden: readonly string[] = []): CatalogueItem[] {
  return visibleItems(input.gate, hidden).filter((item) => guardAllows(item.route, input));
}
