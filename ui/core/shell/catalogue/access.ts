// Who sees which catalogue item, which item owns a path, and the route guard.
import type { GateContext } from '../stores/gate';
import { ROLES, normalizeRole } from '../stores/roles';
import { CATALOGUE, QUICK_ACTIONS, type CatalogueItem, type QuickAction } from './catalogue';

/** The access letter of an item for a user: W for platform administrators, null for an unknown role. */
export function accessLetter(item: CatalogueItem, role: string | null, isPlatformAdmin: boolean): string | null {
  if (isPlatformAdmin) return 'W';
  const r = normalizeRole(role);
  return r === null ? null : item.access[ROLES.indexOf(r)];
}

export function isVisible(item: CatalogueItem, g: GateContext): boolean {
  const outsidePrincipal = item.group !== 'principal';
  if (!g.isPlatformAdmin && !g.canSeeAdminMenu && outsidePrincipal) return false;
  const letter = accessLetter(item, g.role, g.isPlatformAdmin);
  if (letter === '-') return false;
  // With a letter the role matrix decides; without one the permission condition does.
  if (letter !== null) return true;
  return !item.gate || item.gate(g);
}

/** The visible items in catalogue order, minus the resident sections the association hides. */
export function visibleItems(g: GateContext, hidden: readonly string[] = []): CatalogueItem[] {
  return CATALOGUE.filter((i) => isVisible(i, g) && !hidden.includes(i.id));
}

export function visibleQuickActions(visible: readonly CatalogueItem[]): QuickAction[] {
  const ids = new Set(visible.map((i) => i.id));
  return QUICK_ACTIONS.filter((a) => ids.has(a.target));
}

/** The catalogue item that owns a path: exact route first (a shared route goes to the item without
 *  `opensNewReceipt`), then the longest `matchPrefix` route that the path continues. */
export function featureForRoute(path: string, items: readonly CatalogueItem[] = CATALOGUE): CatalogueItem | null {
  const exact = items.filter((i) => i.route === path);
  if (exact.length) return exact.find((i) => !i.opensNewReceipt) ?? exact[0];
  let best: CatalogueItem | null = null;
  for (const i of items) {
    if (!i.matchPrefix) continue;
    const prefix = i.route.endsWith('/') ? i.route : i.route + '/';
    if (path.startsWith(prefix) && (!best || i.route.length > best.route.length)) best = i;
  }
  return best;
}
