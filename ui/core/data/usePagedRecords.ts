// A list shown while it loads: page after page, the rows read so far on screen after each one.
// A reload (or a change of `deps`) aborts the reading it supersedes and starts again from page 1.
import { useCallback, useEffect, useState, type DependencyList, type Dispatch, type SetStateAction } from 'react';
import { loadPages, type PageAnswer } from '../api/pages';
import { toast } from '../toolkit/feedback/toast';

export interface PagedRecords<T> {
  records: T[];
  /** Local edits after a save (the next reload replaces them with the service's list). */
  setRecords: Dispatch<SetStateAction<T[]>>;
  /** True until the first page arrives. */
  loading: boolean;
  /** True while later pages are still being read. */
  loadingMore: boolean;
  /** A failure before any row was shown; a later failure keeps the rows and says so in a toast. */
  error: unknown;
  reload: () => void;
}

export function usePagedRecords<T>(
  fetchPage: (page: number, signal?: AbortSignal) => Promise<PageAnswer<T> | T[]>,
  pageSize: number,
  deps: DependencyList = [],
): PagedRecords<T> {
  const [records, setRecords] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    const ctrl = new AbortController();
    setRecords([]);
    setError(null);
    setLoading(true);
    setLoadingMore(false);
    let shown = false;
    const settle = () => {
      setLoading(false);
      setLoadingMore(false);
    };
    loadPages(
      fetchPage,
      (list, more) => {
        if (ctrl.signal.aborted) return;
        shown = shown || list.length > 0;
        setRecords(list);
        setLoading(false);
        setLoadingMore(more);
      },
      pageSize,
      ctrl.signal,
    ).then(
      () => {
        if (!ctrl.signal.aborted) settle();
      },
      (err) => {
        if (ctrl.signal.aborted) return;
        settle();
        if (shown) toast.error(err, 'Lista s-a oprit din încărcat');
        else setError(err);
      },
    );
    return () => ctrl.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's deps decide when the list is read again
  }, [attempt, pageSize, ...deps]);

  const reload = useCallback(() => setAttempt((n) => n + 1), []);
  return { records, setRecords, loading, loadingMore, error, reload };
}
