// Lazy screen modules: ui/screens/<Name>/<Name>.tsx when it exists, else the placeholder that says the screen
// comes in a later version. The same list decides whether navigation offers an item or marks it "curând", so
// the marks and the placeholder always agree.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { isReady, type CatalogueItem, type QuickAction } from './catalogue/catalogue';
import { screenForPath } from './routeTable';

type Loader = () => Promise<{ default: ComponentType }>;

// Vite lists the screen files at build time; each becomes its own lazily loaded chunk.
const modules = import.meta.glob<{ default: ComponentType }>(['../../screens/*/*.tsx', '!../../screens/*/*.test.tsx']);

const placeholder = lazy(() => import('../../screens/_placeholder/PlaceholderScreen'));
const cache = new Map<string, LazyExoticComponent<ComponentType>>();

export function hasScreenModule(name: string): boolean {
  return `../../screens/${name}/${name}.tsx` in modules;
}

/** Whether the screen that shows `path` is built (its module exists). */
export function isBuiltPath(path: string, built: (screen: string) => boolean = hasScreenModule): boolean {
  const screen = screenForPath(path);
  return screen !== null && built(screen);
}

/** An item can be opened when the catalogue marks it ready and its screen is built; otherwise the sidebar
 *  shows it dimmed with "curând" and the palette with "în curând". */
export function itemReady(item: CatalogueItem): boolean {
  return isReady(item) && isBuiltPath(item.route);
}

/** A quick action can run when the screen it opens is built. */
export function actionReady(action: QuickAction): boolean {
  return isBuiltPath(action.route.split('?')[0]);
}

export function screenComponent(name: string): LazyExoticComponent<ComponentType> {
  const known = cache.get(name);
  if (known) return known;
  const loader = modules[`../../screens/${name}/${name}.tsx`] as Loader | undefined;
  const component = loader ? lazy(loader) : placeholder;
  cache.set(name, component);
  return component;
}
