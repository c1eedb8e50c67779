// The one loading hook of every screen: loading, error with retry, data.
// A newer load aborts the one it supersedes, and a superseded outcome is dropped.
import { useCallback, useEffect, useRef, useState, type DependencyList } from 'react';

export type LoadStatus = 'loading' | 'error' | 'ready';

export interface LoadState<T> {
  status: LoadStatus;
  /** The last data loaded; kept while a reload runs, so a screen does not blank out. */
  data: T | undefined;
  error: unknown;
  /** True while any load runs (the first or a reload). */
  loading: boolean;
  /** Loads again (the retry of the error state; also after a write). */
  reload: () => void;
  /** Replaces the data locally, for example after a save answered the new record. */
  setData: (update: T | ((previous: T | undefined) => T)) => void;
}

export interface LoadOptions {
  /** When false nothing loads and the state stays as it is (default true). */
  enabled?: boolean;
}

interface Inner<T> {
  status: LoadStatus;
  data: T | undefined;
  error: unknown;
  loading: boolean;
}

/**
 * Runs `load` on mount, whenever `deps` change and on `reload`. The signal
 * passed to `load` is aborted when a newer load starts or the screen leaves.
 */
export function useLoad<T>(
  load: (signal: AbortSignal) => Promise<T>,
  deps: DependencyList,
  options: LoadOptions = {},
): LoadState<T> {
  const enabled = options.enabled ?? true;
  const [state, setState] = useState<Inner<T>>({ status: 'loading', data: undefined, error: undefined, loading: enabled });
  const [nonce, setNonce] = useState(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    if (!enabled) {
      setState((s) => (s.loading ? { ...s, loading: false } : s));
      return undefined;
    }
    const controller = new AbortController();
    setState((s) => ({ ...s, status: s.data === undefined || s.status === 'error' ? 'loading' : s.status, loading: true }));
    let promise: Promise<T>;
    try {
      promise = Promise.resolve(loadRef.current(controller.signal));
    } catch (error) {
      promise = Promise.reject(error);
    }
    promise.then(
      (data) => {
        if (!controller.signal.aborted) setState({ status: 'ready', data, error: undefined, loading: false });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setState((s) => ({ ...s, status: 'error', error, loading: false }));
      },
    );
    return () => controller.abort();
    // The caller's deps decide when to load again; `load` itself is read from a ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, nonce, enabled]);

  const reload = useCallback(() => setNonce((n) => n + 1), []);
  const setData = useCallback((update: T | ((previous: T | undefined) => T)) => {
    setState((s) => ({
      ...s,
      status: 'ready',
      error: undefined,
      data: typeof update === 'function' ? (update as (previous: T | undefined) => T)(s.data) : update,
    }));
  }, []);

  return { ...state, reload, setData };
}
