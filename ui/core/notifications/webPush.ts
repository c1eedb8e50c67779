// Web Push for the browser build: support test, enabling and disabling the subscription, the weekly
// re-sync and the service worker's messages. Never used inside the desktop host.
import { isDesktopHost } from '../host';
import { readStorage, writeStorage } from '../shell/stores/store';
import { browserDeviceName, safePathOr } from './notifications.logic';
import { createDevice, deleteDevice, fetchPushConfig, updateDevice, type PushConfig } from './notifications.data';

export const WPUSH_KEYS = {
  off: 'domusvera.wpush.off',
  bannerDismissed: 'domusvera.wpush.bannerDismissed',
  syncedAt: 'domusvera.wpush.syncedAt',
  deviceId: 'domusvera.push.deviceId',
} as const;

export const CONFIG_CACHE_MS = 300_000;
const RESYNC_MS = 168 * 3_600_000;
const FAILED = 'Nu am putut activa notificările pe acest browser. Încearcă din nou mai târziu.';

/** Why Web Push cannot run here, or null when it can. */
export function webPushProblem(env: {
  desktop: boolean;
  secure: boolean;
  userAgent: string;
  standalone: boolean;
  serviceWorker: boolean;
  pushManager: boolean;
}): string | null {
  if (env.desktop) return 'Aplicația desktop folosește notificările sistemului.';
  if (!env.secure) return 'Notificările push cer o conexiune sigură (https).';
  if (/iPhone|iPad|iPod/.test(env.userAgent) && !env.standalone)
    return 'Pe iPhone/iPad notificările funcționează doar după ce adaugi aplicația pe ecranul principal (Distribuie › Adaugă pe ecranul principal), apoi o deschizi de acolo.';
  if (!env.serviceWorker) return 'Acest browser nu suportă service worker.';
  if (!env.pushManager) return 'Acest browser nu suportă notificări push (folosește Chrome, Edge, Firefox sau Safari 16.4+).';
  return null;
}

export function currentWebPushProblem(): string | null {
  return webPushProblem({
    desktop: isDesktopHost(),
    secure: typeof window !== 'undefined' && window.isSecureContext,
    userAgent: navigator.userAgent,
    standalone: typeof matchMedia === 'function' && matchMedia('(display-mode: standalone)').matches,
    serviceWorker: 'serviceWorker' in navigator,
    pushManager: typeof window !== 'undefined' && 'PushManager' in window && 'Notification' in window,
  });
}

/** Web Push is offered when the service enables it with a key. */
export function webPushOffered(config: PushConfig | null): boolean {
  const providers = config?.providers;
  const webpush = Array.isArray(providers) ? providers.includes('webpush') : (providers as Record<string, unknown> | undefined)?.webpush === true;
  return config?.enabled === true && webpush && typeof config.vapid_public_key === 'string' && config.vapid_public_key !== '';
}

export function base64UrlDecode(text: string): Uint8Array {
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  const raw = atob(padded);
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

let cachedConfig: { value: PushConfig | null; at: number } | null = null;

export async function pushConfig(force = false): Promise<PushConfig | null> {
  if (!force && cachedConfig && Date.now() - cachedConfig.at < CONFIG_CACHE_MS) return cachedConfig.value;
  try {
    cachedConfig = { value: await fetchPushConfig(), at: Date.now() };
  } catch {
    cachedConfig = { value: null, at: Date.now() };
  }
  return cachedConfig.value;
}

function sameKey(a: ArrayBuffer | null | undefined, b: Uint8Array): boolean {
  if (!a) return false;
  const x = new Uint8Array(a);
  return x.length === b.length && x.every((v, i) => v === b[i]);
}

/** Turns Web Push on for this browser; rejects with the Romanian reason. */
export async function enableWebPush(tenantId: string | null): Promise<void> {
  const problem = currentWebPushProblem();
  if (problem) throw new Error(problem);
  const config = await pushConfig(true);
  if (!webPushOffered(config)) throw new Error('Notificările push nu sunt încă activate pentru acest server.');
  const permission = await Notification.requestPermission();
  if (permission === 'denied') throw new Error('Notificările sunt blocate în browser. Le poți permite din setările site-ului.');
  if (permission !== 'granted') throw new Error('Permisiunea nu a fost acordată.');
  try {
    const key = base64UrlDecode(config!.vapid_public_key as string);
    const registration = await navigator.serviceWorker.register('/sw.js', { scope: '/' });
    let subscription = await registration.pushManager.getSubscription();
    if (subscription && !sameKey(subscription.options.applicationServerKey, key)) {
      await subscription.unsubscribe();
      subscription = null;
    }
    subscription ??= await registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key as BufferSource });
    const answer = await createDevice({
      platform: 'web',
      provider: 'webpush',
      token: JSON.stringify(subscription),
      device_name: browserDeviceName(navigator.userAgent),
      locale: 'ro',
      ...(tenantId ? { tenant_id: tenantId } : {}),
    });
    if (answer?.id !== undefined && answer?.id !== null) writeStorage('local', WPUSH_KEYS.deviceId, String(answer.id));
    writeStorage('local', WPUSH_KEYS.off, null);
    writeStorage('local', WPUSH_KEYS.syncedAt, String(Date.now()));
  } catch {
    throw new Error(FAILED);
  }
}

async function currentSubscription(): Promise<PushSubscription | null> {
  if (!('serviceWorker' in navigator)) return null;
  const registration = await navigator.serviceWorker.getRegistration('/');
  return (await registration?.pushManager.getSubscription()) ?? null;
}

export async function disableWebPush(): Promise<void> {
  writeStorage('local', WPUSH_KEYS.off, '1');
  const id = readStorage('local', WPUSH_KEYS.deviceId);
  if (id) await deleteDevice(id).catch(() => undefined);
  writeStorage('local', WPUSH_KEYS.deviceId, null);
  await (await currentSubscription().catch(() => null))?.unsubscribe().catch(() => false);
}

/** At start and when the service worker asks: refresh the subscription at the service once a week. */
export async function resyncWebPush(tenantId: string | null): Promise<void> {
  if (currentWebPushProblem() || readStorage('local', WPUSH_KEYS.off) === '1') return;
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  const id = readStorage('local', WPUSH_KEYS.deviceId);
  const subscription = await currentSubscription().catch(() => null);
  if (!id || !subscription) return;
  if (Date.now() - Number(readStorage('local', WPUSH_KEYS.syncedAt) ?? 0) < RESYNC_MS) return;
  const token = JSON.stringify(subscription);
  try {
    await updateDevice(id, { token, tenant_id: tenantId, locale: 'ro' });
  } catch {
    const answer = await createDevice({ platform: 'web', provider: 'webpush', token, device_name: browserDeviceName(navigator.userAgent), locale: 'ro', tenant_id: tenantId }).catch(() => null);
    if (answer?.id !== undefined && answer?.id !== null) writeStorage('local', WPUSH_KEYS.deviceId, String(answer.id));
  }
  writeStorage('local', WPUSH_KEYS.syncedAt, String(Date.now()));
}

/** Sign-out: unsubscribe and forget the device, the sync time and the off flag. */
export async function forgetWebPush(): Promise<void> {
  await (await currentSubscription().catch(() => null))?.unsubscribe().catch(() => false);
  for (const key of [WPUSH_KEYS.deviceId, WPUSH_KEYS.syncedAt, WPUSH_KEYS.off]) writeStorage('local', key, null);
}

/** The page's side of the service worker's messages. */
export function listenToServiceWorker(navigate: (path: string) => void, resync: () => void): () => void {
  if (typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return () => undefined;
  const onMessage = (event: MessageEvent) => {
    const data = event.data as { type?: unknown; to?: unknown } | null;
    if (data?.type === 'domusvera:navigate') navigate(safePathOr(data.to));
    else if (data?.type === 'domusvera:push-resubscribe') resync();
  };
  navigator.serviceWorker.addEventListener('message', onMessage);
  return () => navigator.serviceWorker.removeEventListener('message', onMessage);
}
