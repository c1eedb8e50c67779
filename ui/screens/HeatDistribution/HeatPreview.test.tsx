import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';

interface Pending {
  body: Record<string, unknown>;
  resolve: (value: Record<string, unknown>) => void;
  reject: (error: unknown) => void;
}
const calls: Pending[] = [];

vi.mock('./heatDistribution.data', () => ({
  previewSplit: (body: Record<string, unknown>) => new Promise((resolve, reject) => calls.push({ body, resolve, reject })),
}));

const { useLivePreview, PREVIEW_DELAY_MS } = await import('./HeatPreview');

describe('the live heat preview', () => {
  beforeEach(() => {
    calls.length = 0;
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it('asks once, 450 ms after the last change, and shows only the newest answer', async () => {
    const { result, rerender } = renderHook(({ body }) => useLivePreview(body), { initialProps: { body: { cost: 1 } as Record<string, unknown> | null } });
    rerender({ body: { cost: 12 } });
    act(() => vi.advanceTimersByTime(PREVIEW_DELAY_MS - 1));
    expect(calls).toHaveLength(0);
    rerender({ body: { cost: 125 } });
    act(() => vi.advanceTimersByTime(PREVIEW_DELAY_MS));
    expect(calls.map((c) => c.body)).toEqual([{ cost: 125 }]);

    // A newer change while the first request runs: the older answer, arriving last, is dropped.
    rerender({ body: { cost: 1250 } });
    act(() => vi.advanceTimersByTime(PREVIEW_DELAY_MS));
    expect(calls).toHaveLength(2);
    await act(async () => calls[1].resolve({ tag: 'new' }));
    await act(async () => calls[0].resolve({ tag: 'old' }));
    expect(result.current.result).toEqual({ tag: 'new' });
    expect(result.current.pending).toBe(false);
  });

  it('reads a missing route as the update message and drops a pending wait when the body goes', async () => {
    const { result, rerender } = renderHook(({ body }) => useLivePreview(body), { initialProps: { body: { cost: 1 } as Record<string, unknown> | null } });
    act(() => vi.advanceTimersByTime(PREVIEW_DELAY_MS));
    await act(async () => calls[0].reject(new ApiError('Not found', 405)));
    expect(result.current.missingRoute).toBe(true);
    expect(result.current.error).toMatch(/^Previzualizarea necesită serverul actualizat/);

    rerender({ body: { cost: 2 } });
    rerender({ body: null });
    act(() => vi.advanceTimersByTime(PREVIEW_DELAY_MS * 2));
    expect(calls).toHaveLength(1);
    expect(result.current.pending).toBe(false);
  });
});
