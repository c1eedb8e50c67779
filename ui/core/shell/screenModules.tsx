// Lazy screen modules: ui/screens/<Name>/<Name>.tsx when it exists, else the placeholder that names the route.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

type Loader = () => Promise<{ default: ComponentType }>;

// Vite lists the screen files at build time; each becomes its own lazily loaded chunk.
const modules = import.meta.glob<{ default: ComponentType }>(['../../screens/*/*.tsx', '!../../screens/*/*.test.tsx']);

const placeholder = lazy(() => import('../../screens/_placeholder/PlaceholderScreen'));
const cache = new Map<string, LazyExoticComponent<ComponentType>>();

export function hasScreenModule(name: string): boolean {
  return `../../screens/${name}/${name}.tsx` in modules;
}

export function screenComponent(name: string): LazyExoticComponent<ComponentType> {
  const known = cache.get(name);
  if (known) return known;
  const loader = modules[`../../screens/${name}/${name}.tsx`] as Loader | undefined;
  const component = loader ? lazy(loader) : placeholder;
  cache.set(name, component);
  return component;
}
