// Notifications: the display rules, the desktop notifier with the bell, Web Push and the phone rules.
export * from './notifications.logic';
export * from './hostCommands';
export { NotificationBell } from './NotificationBell';
export { WebPushPrompt } from './WebPushPrompt';
export { bell, useBell, DesktopNotifier, KEYS as NOTIFY_KEYS } from './notifier';
export { notifier, startNotifications, stopNotifications, reloadBell, markRead, markAllRead, hostPermission, requestHostPermission, openNotificationLink } from './runtime';
export * from './notifications.data';
export * from './webPush';
