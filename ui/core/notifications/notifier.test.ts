import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationItem } from './notifications.logic';
import { DesktopNotifier, KEYS, POLL_INTERVAL_MS, bell, type NotifierDeps } from './notifier';

function item(id: number, extra: Record<string, unknown> = {}): NotificationItem {
  return { id, read_at: null, created_at: '2026-03-16T10:00:00+02:00', type: 'bill_issued', data: { title: `N${id}`, ...extra } };
}

// A small service stand-in: the unread list is whatever the test puts in `unread`.
function setup(overrides: Partial<NotifierDeps> = {}) {
  const feed = { unread: [] as NotificationItem[] };
  const store = new Map<string, string>();
  const deps: NotifierDeps = {
    now: () => Date.now(),
    signedIn: () => true,
    inDesktopHost: () => true,
    userAgent: () => 'X11; Linux DomusVeraDesktop/1.0.8',
    appVersion: () => '1.0.8',
    currentTenant: () => '1',
    fetchUnreadCount: vi.fn(async () => feed.unread.length),
    fetchNotifications: vi.fn(async () => [...feed.unread].reverse().slice(0, 20)),
    fetchPreferences: vi.fn(async () => ({ channel_push: true, quiet_hours: { enabled: true, start: '22:00', end: '07:00' } })),
    createDevice: vi.fn(async () => ({ id: 42 })),
    updateDevice: vi.fn(async () => ({})),
    permission: vi.fn(async () => 'granted'),
    notify: vi.fn(async () => undefined),
    setBadge: vi.fn(async () => undefined),
    openLink: vi.fn(),
    storage: { get: (k) => store.get(k) ?? null, set: (k, v) => (v === null ? store.delete(k) : store.set(k, v)) },
    newId: () => 'uuid-1',
    ...overrides,
  };
  return { deps, feed, store, notifier: new DesktopNotifier(deps) };
}

// Bucharest is UTC+2 in winter: 12:00 local.
const NOON = new Date('2026-01-15T10:00:00Z');
const HALF_PAST_ELEVEN_PM = new Date('2026-01-15T21:30:00Z');

describe('desktop notifier', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOON);
  });
  afterEach(() => vi.useRealTimers());

  it('raises nothing on the first poll, then only the last three of ten new items; the bell lists all', async () => {
    const { deps, feed, notifier } = setup();
    feed.unread = [item(1)];
    notifier.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(deps.notify).not.toHaveBeenCalled();
    expect(bell.get().unread).toBe(1);

    feed.unread.push(...Array.from({ length: 10 }, (_, i) => item(i + 2)));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(vi.mocked(deps.notify).mock.calls.map((c) => c[0])).toEqual(['N9', 'N10', 'N11']);
    expect(bell.get().items).toHaveLength(11);
    expect(deps.setBadge).toHaveBeenLastCalledWith(11);
    notifier.stop();
    expect(bell.get()).toEqual({ items: [], unread: 0 });
    expect(deps.setBadge).toHaveBeenLastCalledWith(0);
  });

  it('an answer requested before a mark-read does not bring the old count back', async () => {
    const pending: Array<(n: number) => void> = [];
    const { feed, notifier } = setup({ fetchUnreadCount: vi.fn(() => new Promise<number>((resolve) => pending.push(resolve))) });
    feed.unread = [item(1), item(2)];
    notifier.start();
    await vi.advanceTimersByTimeAsync(0);
    pending.shift()!(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(bell.get().unread).toBe(2);

    // The next poll's count is still on its way when the user opens an item.
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(pending).toHaveLength(1);
    notifier.applyRead(bell.get().items[0].id, async () => undefined);
    expect(bell.get().unread).toBe(1);
    pending.shift()!(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(bell.get().unread).toBe(1);
    notifier.stop();
  });

  it('keeps quiet during quiet hours except for urgent items, and respects channel_push', async () => {
    vi.setSystemTime(HALF_PAST_ELEVEN_PM);
    const { deps, notifier } = setup();
    const record = (urgent: boolean) => ({ id: '1', type: 'x', title: 'T', body: '', link: '/bills', association: null, urgent, read: false, createdAt: '' });
    expect(await notifier.raise(record(false))).toBe(false);
    expect(await notifier.raise(record(true))).toBe(true);
    expect(deps.notify).toHaveBeenCalledTimes(1);

    const off = setup({ fetchPreferences: vi.fn(async () => ({ channel_push: false })) });
    expect(await off.notifier.raise(record(true))).toBe(false);
    const denied = setup({ permission: vi.fn(async () => 'denied') });
    expect(await denied.notifier.raise(record(true))).toBe(false);
    const userOff = setup();
    userOff.store.set(KEYS.desktopOff, '1');
    expect(await userOff.notifier.raise(record(true))).toBe(false);
  });

  it('follows the last notification on focus within 90 s, and only once', async () => {
    const { deps, notifier } = setup();
    await notifier.raise({ id: '1', type: 'x', title: 'T', body: '', link: '/bills', association: '2', urgent: false, read: false, createdAt: '' });
    vi.advanceTimersByTime(89_000);
    notifier.onFocus();
    notifier.onFocus();
    expect(deps.openLink).toHaveBeenCalledTimes(1);
    expect(deps.openLink).toHaveBeenCalledWith('/bills', '2');

    const late = setup();
    await late.notifier.raise({ id: '1', type: 'x', title: 'T', body: '', link: '/bills', association: null, urgent: false, read: false, createdAt: '' });
    vi.advanceTimersByTime(91_000);
    late.notifier.onFocus();
    expect(late.deps.openLink).not.toHaveBeenCalled();
  });

  it('registers the desktop device with one installation id, updating a known device', async () => {
    const { deps, store, notifier } = setup();
    await notifier.registerDevice();
    expect(deps.createDevice).toHaveBeenCalledWith(expect.objectContaining({ platform: 'desktop', provider: 'native', token: 'uuid-1', device_name: 'DomusVera pe Linux', app_version: '1.0.8', locale: 'ro', tenant_id: '1' }));
    expect(store.get(KEYS.deviceId)).toBe('42');
    await notifier.registerDevice();
    expect(deps.updateDevice).toHaveBeenCalledWith('42', { tenant_id: '1', app_version: '1.0.8' });
    expect(deps.createDevice).toHaveBeenCalledTimes(1);

    vi.mocked(deps.updateDevice).mockRejectedValueOnce(new Error('404'));
    await notifier.registerDevice();
    expect(deps.createDevice).toHaveBeenCalledTimes(2);
    expect(vi.mocked(deps.createDevice).mock.calls[1][0].token).toBe('uuid-1');
  });

  it('marks read at once and never counts below zero', async () => {
    const { deps, feed, notifier } = setup();
    feed.unread = [item(1), item(2)];
    notifier.start();
    await vi.advanceTimersByTimeAsync(0);
    const send = vi.fn(async () => {
      throw new Error('offline');
    });
    notifier.applyRead('2', send);
    notifier.applyRead('2', send);
    expect(bell.get().unread).toBe(1);
    expect(send).toHaveBeenCalledTimes(1);
    notifier.applyAllRead(vi.fn(async () => undefined));
    expect(bell.get().unread).toBe(0);
    expect(bell.get().items.every((n) => n.read)).toBe(true);
    expect(deps.setBadge).toHaveBeenLastCalledWith(0);
    notifier.stop();
  });
});
