import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLoad } from './useLoad';

interface Pending<T> {
  signal: AbortSignal;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

/** A loader whose calls the test settles by hand. */
function manualLoader<T>() {
  const calls: Pending<T>[] = [];
  const load = (signal: AbortSignal) =>
    new Promise<T>((resolve, reject) => calls.push({ signal, resolve, reject }));
  return { calls, load };
}

describe('useLoad', () => {
  it('goes from loading to data, and from error back to data on retry', async () => {
    const { calls, load } = manualLoader<string[]>();
    const { result } = renderHook(() => useLoad(load, []));
    expect(result.current.status).toBe('loading');
    expect(result.current.loading).toBe(true);

    await act(async () => calls[0].reject(new Error('Eroare 500')));
    expect(result.current.status).toBe('error');
    expect((result.current.error as Error).message).toBe('Eroare 500');

    act(() => result.current.reload());
    expect(result.current.status).toBe('loading');
    await act(async () => calls[1].resolve(['a']));
    expect(result.current).toMatchObject({ status: 'ready', data: ['a'], error: undefined, loading: false });
  });

  it('aborts a superseded load and drops its outcome', async () => {
    const { calls, load } = manualLoader<string>();
    const { result, rerender } = renderHook(({ month }) => useLoad(load, [month]), { initialProps: { month: 1 } });
    rerender({ month: 2 });
    expect(calls).toHaveLength(2);
    expect(calls[0].signal.aborted).toBe(true);
    expect(calls[1].signal.aborted).toBe(false);

    await act(async () => calls[1].resolve('februarie'));
    await act(async () => calls[0].resolve('ianuarie'));
    expect(result.current.data).toBe('februarie');
  });

  it('keeps the data while reloading and aborts on unmount', async () => {
    const { calls, load } = manualLoader<number>();
    const { result, unmount } = renderHook(() => useLoad(load, []));
    await act(async () => calls[0].resolve(1));
    act(() => result.current.reload());
    expect(result.current).toMatchObject({ status: 'ready', data: 1, loading: true });
    unmount();
    expect(calls[1].signal.aborted).toBe(true);
  });

  it('does not load while disabled, and lets the screen replace the data', async () => {
    const { calls, load } = manualLoader<number>();
    const { result, rerender } = renderHook(({ enabled }) => useLoad(load, [], { enabled }), { initialProps: { enabled: false } });
    expect(calls).toHaveLength(0);
    expect(result.current.loading).toBe(false);
    rerender({ enabled: true });
    await waitFor(() => expect(calls).toHaveLength(1));
    await act(async () => calls[0].resolve(1));
    act(() => result.current.setData((n) => (n ?? 0) + 1));
    expect(result.current.data).toBe(2);
  });

  it('turns a loader that throws at once into the error state', async () => {
    const { result } = renderHook(() => useLoad(() => { throw new Error('sincron'); }, []));
    await waitFor(() => expect(result.current.status).toBe('error'));
  });
});
