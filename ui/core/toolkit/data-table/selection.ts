// Selection state for a selectable table: a set of row keys, replaced (never mutated) on change.
import { useMemo, useSyncExternalStore } from 'react';

export type RowKey = string | number;

export interface Selection {
  readonly selected: ReadonlySet<RowKey>;
  setSelected: (next: ReadonlySet<RowKey>) => void;
  clear: () => void;
  readonly count: number;
  subscribe: (listener: () => void) => () => void;
}

export function createSelection(initial: Iterable<RowKey> = []): Selection {
  let selected: ReadonlySet<RowKey> = new Set(initial);
  const listeners = new Set<() => void>();
  const set = (next: ReadonlySet<RowKey>) => {
    selected = new Set(next);
    for (const l of listeners) l();
  };
  return {
    get selected() { return selected; },
    setSelected: set,
    clear: () => { if (selected.size > 0) set(new Set()); },
    get count() { return selected.size; },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** A selection owned by a component, re-rendering it on every change. */
export function useSelection(): Selection {
  const selection = useMemo(() => createSelection(), []);
  useSyncExternalStore(selection.subscribe, () => selection.selected, () => selection.selected);
  return selection;
}
