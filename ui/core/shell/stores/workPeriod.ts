// The working month shared by every monthly screen, persisted and mirrored in the address when it holds one.
import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { PERIOD_CHANGED, emit } from './events';
import { createStore, readStorage, useStore, writeStorage } from './store';

export interface Period {
  year: number;
  month: number;
}

const STORAGE_KEY = 'domusvera.workPeriod';

export function isValidPeriod(p: unknown): p is Period {
  if (!p || typeof p !== 'object') return false;
  const { year, month } = p as Period;
  return Number.isInteger(year) && Number.isInteger(month) && year >= 2020 && year <= 2099 && month >= 1 && month <= 12;
}

/** The month before the one of the given local date (January gives December of the year before). */
export function defaultPeriod(today: Date = new Date()): Period {
  const y = today.getFullYear();
  const m = today.getMonth() + 1;
  return m === 1 ? { year: y - 1, month: 12 } : { year: y, month: m - 1 };
}

/** Adds n months; the caller decides whether the result is acceptable. */
export function shiftPeriod(p: Period, n: number): Period {
  const index = p.year * 12 + (p.month - 1) + n;
  return { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 };
}

function readStored(): Period {
  const raw = readStorage('local', STORAGE_KEY);
  if (raw) {
    try {
      const parsed = JSON.parse(raw) as unknown;
      if (isValidPeriod(parsed)) return { year: parsed.year, month: parsed.month };
    } catch {
      /* an unreadable stored value gives the default */
    }
  }
  return defaultPeriod();
}

function intParam(params: URLSearchParams, name: string): number | null {
  const v = params.get(name);
  if (v === null || !/^\d+$/.test(v.trim())) return null;
  return Number(v.trim());
}

/** The valid period that a query text names, or null. */
export function parsePeriodQuery(query: string): Period | null {
  const params = new URLSearchParams(query);
  const year = intParam(params, 'year');
  const month = intParam(params, 'month');
  if (year === null || month === null) return null;
  const p = { year, month };
  return isValidPeriod(p) ? p : null;
}

/** "?year=2024&month=3", or "?year=2024" when only the year is asked. */
export function periodQuery(p: Period = store.get(), yearOnly = false): string {
  return yearOnly ? `?year=${p.year}` : `?year=${p.year}&month=${p.month}`;
}

const store = createStore<Period>(readStored());

// The shell registers the router's replace so its location stays in step; without it the history is edited directly.
type AddressReplacer = (search: string) => void;
let replaceAddress: AddressReplacer = (search) => {
  const { pathname, hash } = window.location;
  window.history.replaceState(window.history.state, '', pathname + search + hash);
};

export function setAddressReplacer(fn: AddressReplacer): void {
  replaceAddress = fn;
}

export const workPeriod = {
  get: store.get,
  subscribe: store.subscribe,
  current: (): Period => store.get(),

  set(p: Period): void {
    if (!isValidPeriod(p)) return;
    const cur = store.get();
    if (cur.year === p.year && cur.month === p.month) return;
    const next = { year: p.year, month: p.month };
    store.set(next);
    writeStorage('local', STORAGE_KEY, JSON.stringify(next));
    const params = new URLSearchParams(window.location.search);
    if (params.has('year') || params.has('month')) {
      params.set('year', String(next.year));
      params.set('month', String(next.month));
      replaceAddress(`?${params.toString()}`);
    }
    emit(PERIOD_CHANGED, { year: next.year, month: next.month });
  },

  shift(n: number): void {
    const next = shiftPeriod(store.get(), n);
    if (isValidPeriod(next)) workPeriod.set(next);
  },
};

/** Adopts a valid period from the query (default: the window's) and answers the current one. */
export function periodFromUrl(query: string = window.location.search): Period {
  const p = parsePeriodQuery(query);
  if (p) {
    workPeriod.set(p);
    return p;
  }
  return store.get();
}

export function useWorkPeriod(): Period {
  return useStore(store);
}

/**
 * A monthly screen's own month: taken from the address (else the working month) when the screen
 * opens, written back to the working month when the screen changes it, and following the working
 * month when the sidebar changes it.
 */
export function useScreenPeriod(): [Period, Dispatch<SetStateAction<Period>>] {
  const [period, setPeriod] = useState<Period>(() => periodFromUrl());
  useEffect(() => workPeriod.set(period), [period]);
  useEffect(() => {
    const onPeriod = (e: Event) => {
      const d = (e as CustomEvent<Partial<Period>>).detail;
      if (!d?.year || !d?.month) return;
      const next = { year: d.year, month: d.month };
      setPeriod((p) => (p.year === next.year && p.month === next.month ? p : next));
    };
    window.addEventListener(PERIOD_CHANGED, onPeriod);
    return () => window.removeEventListener(PERIOD_CHANGED, onPeriod);
  }, []);
  return [period, setPeriod];
}
