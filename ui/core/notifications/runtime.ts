// The notifier of this program, wired to the service, the host and the shell's stores.
import { session } from '../api';
import { hostVersion, invokeHost, isDesktopHost } from '../host';
import { appContext } from '../shell/stores/appContext';
import { TENANT_CHANGED, emit } from '../shell/stores/events';
import { readStorage, writeStorage } from '../shell/stores/store';
import {
  NOTIFICATION_NOTIFY, NOTIFICATION_PERMISSION_STATE, NOTIFICATION_REQUEST_PERMISSION, WINDOW_SET_BADGE_COUNT,
} from './hostCommands';
import * as data from './notifications.data';
import { isSafePath, toDisplayRecord } from './notifications.logic';
import { DesktopNotifier, LIST_SIZE, bell, bellVersion } from './notifier';
import { forgetWebPush, listenToServiceWorker, resyncWebPush } from './webPush';

type Navigate = (path: string) => void;
let navigateTo: Navigate = (path) => window.history.pushState(null, '', path);

function newId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** Follows a notification's link: safe paths only, switching to its association when it is one of the user's. */
export function openNotificationLink(link: string, association: string | null): void {
  if (!isSafePath(link)) return;
  const ctx = appContext.get();
  if (association && association !== ctx.tenantId && ctx.tenants.some((t) => t.id === association)) {
    appContext.selectTenant(association);
    emit(TENANT_CHANGED);
  }
  navigateTo(link.trim());
}

export async function hostPermission(): Promise<string> {
  if (!isDesktopHost()) return 'unsupported';
  const answer = await invokeHost<unknown>(NOTIFICATION_PERMISSION_STATE);
  if (typeof answer === 'string') return answer;
  if (typeof answer === 'boolean') return answer ? 'granted' : 'denied';
  return 'unsupported';
}

export async function requestHostPermission(): Promise<string> {
  const answer = await invokeHost<unknown>(NOTIFICATION_REQUEST_PERMISSION);
  return typeof answer === 'string' ? answer : answer === true ? 'granted' : 'denied';
}

export const notifier = new DesktopNotifier({
  now: () => Date.now(),
  signedIn: () => !!session.token && !!appContext.get().user,
  inDesktopHost: isDesktopHost,
  userAgent: () => navigator.userAgent,
  appVersion: () => (isDesktopHost() ? hostVersion() : null),
  currentTenant: () => appContext.get().tenantId,
  fetchUnreadCount: data.fetchUnreadCount,
  fetchNotifications: data.fetchNotifications,
  fetchPreferences: data.fetchPreferences,
  createDevice: data.createDevice,
  updateDevice: data.updateDevice,
  permission: hostPermission,
  notify: async (title, body) => {
    await invokeHost(NOTIFICATION_NOTIFY, { title, body });
  },
  setBadge: async (count) => {
    await invokeHost(WINDOW_SET_BADGE_COUNT, { count });
  },
  openLink: openNotificationLink,
  storage: { get: (k) => readStorage('local', k), set: (k, v) => writeStorage('local', k, v) },
  newId,
});

let unlisten: (() => void) | null = null;

/** Starts the notifier after sign-in; the shell passes its router's navigate. */
export function startNotifications(navigate: Navigate): void {
  navigateTo = navigate;
  notifier.start();
  if (!isDesktopHost()) {
    const resync = () => void resyncWebPush(appContext.get().tenantId).catch(() => undefined);
    unlisten?.();
    unlisten = listenToServiceWorker(navigate, resync);
    resync();
  }
}

/** Stops the notifier; at sign-out the browser's Web Push subscription and device are forgotten too. */
export function stopNotifications(options: { signedOut?: boolean } = {}): void {
  unlisten?.();
  unlisten = null;
  notifier.stop();
  if (options.signedOut && !isDesktopHost()) void forgetWebPush().catch(() => undefined);
}

/** The bell opened: the 20 newest notifications, read or not. */
export async function reloadBell(): Promise<void> {
  const version = bellVersion();
  const [items, unread] = await Promise.all([data.fetchNotifications(LIST_SIZE, false), data.fetchUnreadCount()]);
  if (version !== bellVersion()) return;
  bell.set({ items: items.map(toDisplayRecord), unread });
  void notifier.badge(unread);
}

export const markRead = (id: string) => notifier.applyRead(id, data.markNotificationRead);
export const markAllRead = () => notifier.applyAllRead(data.markAllNotificationsRead);
