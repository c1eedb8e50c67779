import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from '@testing-library/react';
import { currentToasts, toast } from './toast';

afterEach(() => {
  act(() => { for (const t of currentToasts()) toast.dismiss(t.id); });
  vi.useRealTimers();
});

describe('toast', () => {
  it('keeps at most four: a fifth drops the oldest', () => {
    act(() => { for (const title of ['1', '2', '3', '4']) toast(title); });
    expect(currentToasts().map((t) => t.title)).toEqual(['1', '2', '3', '4']);
    act(() => { toast.info('5'); });
    expect(currentToasts().map((t) => t.title)).toEqual(['2', '3', '4', '5']);
    const ids = currentToasts().map((t) => t.id);
    expect([...ids].sort((a, b) => a - b)).toEqual(ids);
  });

  it('shows errors under the default title with the error message, in one stack element on the body', () => {
    act(() => { toast.error(new Error('Serverul nu răspunde.')); });
    act(() => { toast.error('Sumă invalidă.', 'Nu am salvat'); });
    const [first, second] = currentToasts();
    expect(first).toMatchObject({ title: 'Acțiunea nu a reușit', description: 'Serverul nu răspunde.', tone: 'danger', duration: 6000 });
    expect(second).toMatchObject({ title: 'Nu am salvat', description: 'Sumă invalidă.' });
    const stacks = document.body.querySelectorAll('[data-domusvera-toasts]');
    expect(stacks).toHaveLength(1);
    expect(stacks[0].textContent).toContain('Serverul nu răspunde.');
  });

  it('disappears after its duration (3600 ms unless an error) and runs an action once', () => {
    vi.useFakeTimers();
    const handler = vi.fn();
    act(() => { toast.ok('Salvat'); });
    act(() => { toast.show({ title: 'Șters', action: { label: 'Anulează', handler }, duration: 10000 }); });
    act(() => { vi.advanceTimersByTime(3600); });
    expect(currentToasts().map((t) => t.title)).toEqual(['Șters']);
    const button = Array.from(document.querySelectorAll('[data-domusvera-toasts] button')).find((b) => b.textContent === 'Anulează') as HTMLButtonElement;
    act(() => { button.click(); });
    expect(handler).toHaveBeenCalledTimes(1);
    expect(currentToasts()).toEqual([]);
  });
});
