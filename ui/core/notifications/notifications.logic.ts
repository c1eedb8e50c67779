// Pure rules of the notifications: the display record, safe paths, quiet hours, which new items are
// raised, badge values, device names, and the phone registration decisions with their retry schedule.

export interface NotificationData {
  type?: unknown;
  title?: unknown;
  subject?: unknown;
  message?: unknown;
  body?: unknown;
  deep_link?: unknown;
  tenant_id?: unknown;
  priority?: unknown;
  urgent?: unknown;
  [key: string]: unknown;
}

export interface NotificationItem {
  id: string | number;
  read_at: string | null;
  created_at: string;
  type?: string;
  data?: NotificationData | null;
}

export interface DisplayRecord {
  id: string;
  type: string;
  title: string;
  body: string;
  link: string;
  association: string | null;
  urgent: boolean;
  read: boolean;
  createdAt: string;
}

export const FALLBACK_LINK = '/profile?tab=notifications';

export const NOTIFICATION_TYPES: Record<string, { title: string | null; route: string }> = {
  bill_issued: { title: 'Factură nouă', route: '/bills' },
  bill_due_soon: { title: 'Scadență apropiată', route: '/bills' },
  payment_confirmed: { title: 'Plată confirmată', route: '/bills' },
  new_announcement: { title: 'Anunț nou', route: '/messages' },
  notice_published: { title: 'Anunț nou la avizier', route: '/messages' },
  broadcast_message: { title: 'Mesaj nou', route: '/messages' },
  maintenance_status: { title: 'Cerere de intervenție', route: '/maintenance' },
  meeting_convened: { title: 'Adunare convocată', route: '/meetings' },
  meeting_reminder: { title: null, route: '/meetings' },
  poll_opened: { title: 'Vot deschis', route: '/polls' },
  meter_reading_reminder: { title: 'Transmite indexul contoarelor', route: '/consumptions' },
  reading_window_open: { title: null, route: '/consumptions' },
  reading_window_reminder: { title: null, route: '/consumptions' },
  provider_payment_approval: { title: 'Aprobare plată furnizor', route: '/admin/provider-payments' },
};

/** A path that may be used as an in-interface link. */
export function isSafePath(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const path = value.trim();
  return path !== '' && path.length <= 512 && path.startsWith('/') && !path.startsWith('//') && !path.includes('\\') && !path.includes('://');
}

/** The trimmed path when safe, else "/". */
export function safePathOr(value: unknown, fallback = '/'): string {
  return isSafePath(value) ? value.trim() : fallback;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

export function toDisplayRecord(item: NotificationItem): DisplayRecord {
  const data: NotificationData = item.data && typeof item.data === 'object' ? item.data : {};
  const type = text(data.type) ?? item.type ?? '';
  const known = NOTIFICATION_TYPES[type];
  const title = text(data.title) ?? known?.title ?? text(data.subject) ?? 'DomusVera';
  const body = text(data.message) ?? text(data.body) ?? '';
  const link = isSafePath(data.deep_link) ? data.deep_link.trim() : (known?.route ?? FALLBACK_LINK);
  return {
    id: String(item.id),
    type,
    title,
    body,
    link,
    association: typeof data.tenant_id === 'string' ? data.tenant_id : null,
    urgent: data.priority === 'urgent' || data.urgent === true,
    read: item.read_at !== null && item.read_at !== undefined,
    createdAt: item.created_at,
  };
}

export interface QuietHours {
  enabled?: boolean;
  start?: string;
  end?: string;
}

function minutesOf(clock: string | undefined): number | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec((clock ?? '').trim());
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  return h < 24 && min < 60 ? h * 60 + min : null;
}

/** Minutes since midnight in Romanian time (the quiet hours are Romanian clock times). */
export function bucharestMinutes(date: Date): number {
  try {
    const parts = new Intl.DateTimeFormat('en-GB', { timeZone: 'Europe/Bucharest', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).formatToParts(date);
    const h = Number(parts.find((p) => p.type === 'hour')?.value);
    const m = Number(parts.find((p) => p.type === 'minute')?.value);
    if (Number.isFinite(h) && Number.isFinite(m)) return h * 60 + m;
  } catch {
    /* no time-zone data: local time below */
  }
  return date.getHours() * 60 + date.getMinutes();
}

/** True when `minutes` (since midnight) falls in the quiet hours. */
export function inQuietHours(quiet: QuietHours | null | undefined, minutes: number): boolean {
  if (!quiet || !quiet.enabled) return false;
  const start = minutesOf(quiet.start);
  const end = minutesOf(quiet.end);
  if (start === null || end === null || start === end) return false;
  return start < end ? minutes >= start && minutes < end : minutes >= start || minutes < end;
}

/** The system notifications a poll raises: none on the first poll, else the last three new items. */
export function itemsToRaise<T>(newOldestFirst: readonly T[], firstPoll: boolean, limit = 3): T[] {
  return firstPoll ? [] : newOldestFirst.slice(-limit);
}

/** A push payload's badge as an integer to set, or null when it is not a usable count. */
export function badgeValue(raw: unknown): number | null {
  const n = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
  if (!Number.isFinite(n) || n < 0 || n >= 100000) return null;
  return Math.trunc(n);
}

/** The bell's counter text. */
export function unreadLabel(count: number): string {
  return count > 99 ? '99+' : String(count);
}

export function desktopSystemName(userAgent: string): string {
  if (/Windows/i.test(userAgent)) return 'Windows';
  if (/Mac OS X|Macintosh/i.test(userAgent)) return 'macOS';
  return 'Linux';
}

export function desktopDeviceName(userAgent: string): string {
  return `DomusVera pe ${desktopSystemName(userAgent)}`;
}

export function browserDeviceName(userAgent: string): string {
  const browser = /Edg\//.test(userAgent)
    ? 'Edge'
    : /OPR\/|Opera/.test(userAgent)
      ? 'Opera'
      : /Firefox\//.test(userAgent)
        ? 'Firefox'
        : /Chrome\/|Chromium\//.test(userAgent)
          ? 'Chrome'
          : /Safari\//.test(userAgent)
            ? 'Safari'
            : 'Browser';
  const system = /Windows/.test(userAgent)
    ? 'Windows'
    : /iPhone|iPad|iPod/.test(userAgent)
      ? 'iOS'
      : /Mac OS X|Macintosh/.test(userAgent)
        ? 'macOS'
        : /Android/.test(userAgent)
          ? 'Android'
          : /Linux/.test(userAgent)
            ? 'Linux'
            : null;
  return system ? `${browser} pe ${system}` : browser;
}

// ——— Phone native push (pure parts) ———

/** Delays of the retries after a failed phone registration. */
export const PHONE_RETRY_DELAYS_MS = [5_000, 30_000, 120_000, 600_000, 1_800_000] as const;

/** The delay before retry number `attempt` (0-based), or null when it should not be retried. */
export function phoneRetryDelay(attempt: number, status: number | null): number | null {
  if (status !== null && [401, 403, 404, 405].includes(status)) return null;
  return attempt >= 0 && attempt < PHONE_RETRY_DELAYS_MS.length ? PHONE_RETRY_DELAYS_MS[attempt] : null;
}

export interface PhoneRegistration {
  id: string;
  token: string;
  provider: string;
  appVersion: string;
  tenantId: string | null;
  locale: string;
  userId: string;
  syncedAt: number;
}

export const RESYNC_AFTER_MS = 168 * 3_600_000;

export function phoneRegistrationAction(
  stored: PhoneRegistration | null,
  next: Omit<PhoneRegistration, 'id' | 'syncedAt'>,
  now: number,
): 'create' | 'update' | 'none' {
  if (!stored || stored.userId !== next.userId || stored.provider !== next.provider) return 'create';
  if (
    stored.token !== next.token ||
    stored.appVersion !== next.appVersion ||
    stored.tenantId !== next.tenantId ||
    stored.locale !== next.locale ||
    now - stored.syncedAt > RESYNC_AFTER_MS
  )
    return 'update';
  return 'none';
}

function providerOn(value: unknown): boolean {
  return value === true || (!!value && typeof value === 'object' && (value as { enabled?: unknown }).enabled === true);
}

/** The push providers the service enables, read from any of the forms its configuration uses. */
export function enabledProviders(config: Record<string, unknown> | null | undefined): Set<string> {
  const out = new Set<string>();
  if (!config) return out;
  for (const key of ['providers', 'enabled_providers', 'enabled']) {
    const v = config[key];
    if (Array.isArray(v)) v.forEach((name) => typeof name === 'string' && out.add(name));
    else if (v && typeof v === 'object') for (const [name, on] of Object.entries(v)) if (providerOn(on)) out.add(name);
  }
  for (const name of ['fcm', 'apns', 'hms']) if (providerOn(config[name])) out.add(name);
  return out;
}
