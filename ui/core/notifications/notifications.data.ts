// The service calls of the notifications, their preferences and the devices.
import { api } from '../api';
import type { NotificationItem, QuietHours } from './notifications.logic';

export interface NotificationPreferences {
  electronic_bill?: boolean;
  bill_generated?: boolean;
  payment_confirmed?: boolean;
  new_announcements?: boolean;
  person_declaration_deadline?: boolean;
  due_date_reminder?: number | null;
  channel_email?: boolean;
  channel_push?: boolean;
  secondary_emails?: string[];
  push_events?: Record<string, boolean>;
  quiet_hours?: QuietHours;
}

export interface PushEvent {
  key: string;
  label: string;
  audience: string;
}

export interface PushConfig {
  enabled?: boolean;
  providers?: Record<string, unknown> | string[];
  vapid_public_key?: string | null;
  events?: PushEvent[];
  [key: string]: unknown;
}

export interface DeviceRecord {
  id: string | number;
  platform: string;
  provider?: string;
  device_name?: string | null;
  token_hint?: string | null;
  last_seen_at?: string | null;
}

export interface DeviceInput {
  platform: string;
  provider: string;
  token: string;
  device_name?: string;
  app_version?: string;
  locale?: string;
  tenant_id?: string | null;
}

export async function fetchUnreadCount(): Promise<number> {
  const answer = await api.get<{ unread_count?: unknown }>('/notifications/unread-count');
  const n = Number(answer?.unread_count);
  return Number.isFinite(n) && n >= 0 ? Math.trunc(n) : 0;
}

export async function fetchNotifications(perPage: number, unreadOnly: boolean): Promise<NotificationItem[]> {
  const page = await api.paged<NotificationItem>('/notifications', unreadOnly ? { per_page: perPage, unread_only: 1 } : { per_page: perPage });
  return page.data;
}

export const markNotificationRead = (id: string) => api.put(`/notifications/${encodeURIComponent(id)}/read`, {});
export const markAllNotificationsRead = () => api.post('/notifications/mark-all-read');

export const fetchPreferences = () => api.get<NotificationPreferences>('/notification-preferences');
export const savePreferences = (change: Partial<NotificationPreferences>) =>
  api.put<NotificationPreferences>('/notification-preferences', change);
export const fetchPushConfig = () => api.get<PushConfig>('/push/config');

export async function fetchDevices(): Promise<DeviceRecord[]> {
  const answer = await api.get<unknown>('/me/devices');
  return Array.isArray(answer) ? (answer as DeviceRecord[]) : [];
}
export const createDevice = (device: DeviceInput) => api.post<{ id?: unknown }>('/me/devices', device);
export const updateDevice = (id: string, change: Partial<DeviceInput>) => api.put<{ id?: unknown }>(`/me/devices/${encodeURIComponent(id)}`, change);
export const deleteDevice = (id: string) => api.delete(`/me/devices/${encodeURIComponent(id)}`);
export const testDevices = () => api.post<{ push_active?: boolean; devices?: number }>('/me/devices-test');
