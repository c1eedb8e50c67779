// The desktop notifier: polls the service while the program runs, keeps the bell's list and the
// window badge, and raises system notifications for new items. Started after sign-in, stopped at
// sign-out. Everything here is best effort: failures wait for the next poll.
import { createStore, useStore } from '../shell/stores/store';
import {
  bucharestMinutes, desktopDeviceName, inQuietHours, itemsToRaise, toDisplayRecord,
  type DisplayRecord, type NotificationItem,
} from './notifications.logic';
import type { DeviceInput, NotificationPreferences } from './notifications.data';

export const POLL_INTERVAL_MS = 60_000;
export const FOCUS_NAVIGATION_WINDOW_MS = 90_000;
export const PREFERENCES_CACHE_MS = 600_000;
export const LIST_SIZE = 20;

export const KEYS = {
  desktopOff: 'domusvera.desktopNotify.off',
  installId: 'domusvera.push.installId',
  deviceId: 'domusvera.push.deviceId',
} as const;

export interface BellState {
  items: DisplayRecord[];
  unread: number;
}

export const bell = createStore<BellState>({ items: [], unread: 0 });

// Marking read changes the bell at once; an answer requested before that describes an older
// state and must not bring the old count back.
let bellEdits = 0;
export const bellVersion = (): number => bellEdits;
export const useBell = () => useStore(bell);

/** What the notifier needs from the outside world; the shell wires the real ones. */
export interface NotifierDeps {
  now(): number;
  signedIn(): boolean;
  inDesktopHost(): boolean;
  userAgent(): string;
  appVersion(): string | null;
  currentTenant(): string | null;
  fetchUnreadCount(): Promise<number>;
  fetchNotifications(perPage: number, unreadOnly: boolean): Promise<NotificationItem[]>;
  fetchPreferences(): Promise<NotificationPreferences>;
  createDevice(device: DeviceInput): Promise<{ id?: unknown } | null>;
  updateDevice(id: string, change: Partial<DeviceInput>): Promise<unknown>;
  permission(): Promise<string>;
  notify(title: string, body: string): Promise<void>;
  setBadge(count: number): Promise<void>;
  openLink(link: string, association: string | null): void;
  storage: { get(key: string): string | null; set(key: string, value: string | null): void };
  newId(): string;
}

interface Raised {
  link: string;
  association: string | null;
  at: number;
}

export class DesktopNotifier {
  private seen = new Set<string>();
  private firstPollPending = true;
  private polling = false;
  private previousCount: number | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private raised: Raised | null = null;
  private prefs: { value: NotificationPreferences; at: number } | null = null;
  private unwatch: (() => void) | null = null;
  private running = false;

  constructor(private readonly deps: NotifierDeps) {}

  start(): void {
    if (this.running) return;
    this.running = true;
    this.seen = new Set();
    this.firstPollPending = true;
    this.previousCount = null;
    this.raised = null;
    void this.poll();
    this.timer = setInterval(() => void this.poll(), POLL_INTERVAL_MS);
    void this.registerDevice();
    const onFocus = () => this.onFocus();
    const onVisible = () => {
      if (document.visibilityState === 'visible') this.onFocus();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    this.unwatch = () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.unwatch?.();
    this.unwatch = null;
    this.running = false;
    this.prefs = null;
    bell.set({ items: [], unread: 0 });
    void this.badge(0);
  }

  isRunning(): boolean {
    return this.running;
  }

  /** Focus or visibility: follow a notification shown in the last 90 s, then poll. */
  onFocus(): void {
    const raised = this.raised;
    if (raised && this.deps.now() - raised.at < FOCUS_NAVIGATION_WINDOW_MS) {
      this.raised = null;
      this.deps.openLink(raised.link, raised.association);
    }
    void this.poll();
  }

  async poll(): Promise<void> {
    if (this.polling || !this.running || !this.deps.signedIn()) return;
    this.polling = true;
    const version = bellVersion();
    try {
      const count = await this.deps.fetchUnreadCount();
      if (version !== bellVersion()) return;
      void this.badge(count);
      if (count === this.previousCount && !this.firstPollPending) {
        bell.update({ unread: count });
        return;
      }
      this.previousCount = count;
      const items = (await this.deps.fetchNotifications(LIST_SIZE, true)).map(toDisplayRecord);
      if (version !== bellVersion()) return;
      bell.set({ items, unread: count });
      const fresh = items.filter((n) => !n.read && !this.seen.has(n.id)).reverse();
      for (const n of items) this.seen.add(n.id);
      const first = this.firstPollPending;
      this.firstPollPending = false;
      for (const n of itemsToRaise(fresh, first)) await this.raise(n);
    } catch {
      /* the next poll tries again */
    } finally {
      this.polling = false;
    }
  }

  /** A system notification for one item, when the user, the facility and the preferences allow it. */
  async raise(n: DisplayRecord): Promise<boolean> {
    if (!this.deps.inDesktopHost()) return false;
    if (this.deps.storage.get(KEYS.desktopOff) === '1') return false;
    try {
      if ((await this.deps.permission()) !== 'granted') return false;
      const prefs = await this.preferences();
      if (prefs.channel_push === false) return false;
      if (!n.urgent && inQuietHours(prefs.quiet_hours, bucharestMinutes(new Date(this.deps.now())))) return false;
      await this.deps.notify(n.title, n.body);
      this.raised = { link: n.link, association: n.association, at: this.deps.now() };
      return true;
    } catch {
      return false;
    }
  }

  private async preferences(): Promise<NotificationPreferences> {
    const now = this.deps.now();
    if (this.prefs && now - this.prefs.at < PREFERENCES_CACHE_MS) return this.prefs.value;
    const value = await this.deps.fetchPreferences();
    this.prefs = { value: value ?? {}, at: now };
    return this.prefs.value;
  }

  /** Forgets the cached preferences (after the user changed them). */
  forgetPreferences(): void {
    this.prefs = null;
  }

  async badge(count: number): Promise<void> {
    if (!this.deps.inDesktopHost()) return;
    try {
      await this.deps.setBadge(Math.max(0, Math.min(99_999, Math.trunc(count))));
    } catch {
      /* a desktop without badges */
    }
  }

  /** Marks one item read at once (list, counter, badge), then tells the service. */
  applyRead(id: string, send: (id: string) => Promise<unknown>): void {
    const state = bell.get();
    const item = state.items.find((n) => n.id === id);
    if (!item || item.read) return;
    const unread = Math.max(0, state.unread - 1);
    bellEdits += 1;
    bell.set({ items: state.items.map((n) => (n.id === id ? { ...n, read: true } : n)), unread });
    this.previousCount = unread;
    void this.badge(unread);
    void send(id).catch(() => undefined);
  }

  applyAllRead(send: () => Promise<unknown>): void {
    const state = bell.get();
    bellEdits += 1;
    bell.set({ items: state.items.map((n) => ({ ...n, read: true })), unread: 0 });
    this.previousCount = 0;
    void this.badge(0);
    void send().catch(() => undefined);
  }

  /** The installation UUID, created once and never changed. */
  installId(): string {
    let id = this.deps.storage.get(KEYS.installId);
    if (!id) {
      id = this.deps.newId();
      this.deps.storage.set(KEYS.installId, id);
    }
    return id;
  }

  async registerDevice(): Promise<void> {
    if (!this.deps.inDesktopHost()) return;
    const tenant = this.deps.currentTenant();
    const version = this.deps.appVersion() ?? 'web';
    const stored = this.deps.storage.get(KEYS.deviceId);
    try {
      if (stored) {
        try {
          await this.deps.updateDevice(stored, { tenant_id: tenant, app_version: version });
          return;
        } catch {
          /* unknown at the service: register anew below */
        }
      }
      const answer = await this.deps.createDevice({
        platform: 'desktop',
        provider: 'native',
        token: this.installId(),
        device_name: desktopDeviceName(this.deps.userAgent()),
        app_version: version,
        locale: 'ro',
        ...(tenant ? { tenant_id: tenant } : {}),
      });
      if (answer && answer.id !== undefined && answer.id !== null) this.deps.storage.set(KEYS.deviceId, String(answer.id));
    } catch {
      /* tried again at the next start */
    }
  }
}
