import { afterEach, describe, expect, it, vi } from 'vitest';

describe('hideSplash', () => {
  afterEach(() => vi.useRealTimers());

  it('fades the splash on the next frame and removes it 260 ms later', async () => {
    vi.useFakeTimers();
    vi.resetModules();
    const { hideSplash } = await import('./splash');
    document.body.innerHTML = '<div id="splash"></div><div id="root"></div>';
    hideSplash();
    hideSplash();
    const splash = document.getElementById('splash')!;
    expect(splash.classList.contains('out')).toBe(false);
    vi.advanceTimersToNextFrame();
    expect(splash.classList.contains('out')).toBe(true);
    vi.advanceTimersByTime(259);
    expect(document.getElementById('splash')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.getElementById('splash')).toBeNull();
  });
});
