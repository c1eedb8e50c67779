import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { isNarrowScreen, useNarrowScreen } from './screen';

function resizeTo(width: number) {
  Object.defineProperty(window, 'innerWidth', { value: width, configurable: true });
  window.dispatchEvent(new Event('resize'));
}

describe('narrow windows', () => {
  afterEach(() => resizeTo(1024));

  it('counts up to 699 px as narrow and follows resizing', () => {
    resizeTo(700);
    const { result } = renderHook(() => useNarrowScreen());
    expect(result.current).toBe(false);
    act(() => resizeTo(699));
    expect(result.current).toBe(true);
    expect(isNarrowScreen()).toBe(true);
    act(() => resizeTo(1440));
    expect(result.current).toBe(false);
  });
});
