// The five most recently opened catalogue paths, most recent first.
import { createStore, readStorage, useStore, writeStorage } from './store';

const KEY = 'domusvera.recentRoutes';
const LIMIT = 5;

function readStored(): string[] {
  try {
    const v = JSON.parse(readStorage('local', KEY) ?? '[]') as unknown;
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string').slice(0, LIMIT) : [];
  } catch {
    return [];
  }
}

export function pushRecent(list: readonly string[], path: string): string[] {
  return [path, ...list.filter((p) => p !== path)].slice(0, LIMIT);
}

const store = createStore<{ paths: string[] }>({ paths: readStored() });

export const recentRoutes = {
  get: () => store.get().paths,
  subscribe: store.subscribe,
  push(path: string): void {
    const paths = pushRecent(store.get().paths, path);
    if (paths.join('\n') === store.get().paths.join('\n')) return;
    store.set({ paths });
    writeStorage('local', KEY, JSON.stringify(paths));
  },
};

export function useRecentRoutes(): string[] {
  return useStore(store).paths;
}
