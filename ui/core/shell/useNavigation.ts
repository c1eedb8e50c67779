// What the sidebar, the palette and the bottom bar list for the signed-in user.
import { featureForRoute, visibleQuickActions } from './catalogue/access';
import { navigableItems } from './catalogue/guard';
import type { CatalogueItem, QuickAction } from './catalogue/catalogue';
import { itemReady } from './screenModules';
import { usePermissions, type GateContext } from './stores/permissions';
import { useRecentRoutes } from './stores/recentRoutes';
import { useResidentHidden } from './stores/residentSections';

export interface NavigationModel {
  gate: GateContext;
  items: CatalogueItem[];
  actions: QuickAction[];
  /** Recent paths mapped to visible items that can be opened, without duplicates, in stored order. */
  recent: CatalogueItem[];
}

export function recentItems(paths: readonly string[], visible: readonly CatalogueItem[]): CatalogueItem[] {
  const ids = new Set(visible.map((i) => i.id));
  const out: CatalogueItem[] = [];
  for (const p of paths) {
    const item = featureForRoute(p);
    if (item && ids.has(item.id) && !out.includes(item)) out.push(item);
  }
  return out;
}

export function useNavigationModel(): NavigationModel {
  const { gate, snapshot } = usePermissions();
  const hidden = useResidentHidden();
  const recentPaths = useRecentRoutes();
  // Navigation hides what the route guard would refuse. 77 items: cheaper to recompute than to memoise on a gate that is rebuilt with every snapshot.
  const items = navigableItems({ gate, snapshotHasTenant: snapshot.tenantId !== null }, hidden);
  return { gate, items, actions: visibleQuickActions(items), recent: recentItems(recentPaths, items).filter(itemReady) };
}
