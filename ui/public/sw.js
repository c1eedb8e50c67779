// DomusVera service worker: shows Web Push notifications and opens their links. It does not intercept
// requests. Links are checked the same way as every in-interface path.
'use strict';

function isSafePath(value) {
  if (typeof value !== 'string') return false;
  const path = value.trim();
  return path !== '' && path.length <= 512 && path.startsWith('/') && !path.startsWith('//') && !path.includes('\\') && !path.includes('://');
}

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('push', (event) => {
  let payload = {};
  if (event.data) {
    try {
      payload = event.data.json() || {};
    } catch {
      payload = { title: 'DomusVera', body: event.data.text() };
    }
  }
  if (typeof payload !== 'object' || payload === null) payload = { body: String(payload) };
  const inner = payload.data && typeof payload.data === 'object' ? payload.data : {};
  const link = payload.deep_link ?? inner.deep_link;
  const tenant = payload.tenant_id ?? inner.tenant_id ?? null;
  const work = [
    self.registration.showNotification(typeof payload.title === 'string' && payload.title ? payload.title : 'DomusVera', {
      body: typeof payload.body === 'string' ? payload.body : '',
      icon: 'pwa-192.png',
      badge: 'push-badge.png',
      tag: typeof payload.type === 'string' && payload.type ? payload.type : 'domusvera',
      renotify: false,
      data: { link: isSafePath(link) ? link.trim() : '/', tenantId: tenant },
    }),
  ];
  const badge = Number(payload.badge);
  if (payload.badge !== undefined && payload.badge !== null && Number.isFinite(badge) && self.navigator && 'setAppBadge' in self.navigator) {
    work.push(badge > 0 ? self.navigator.setAppBadge(Math.trunc(badge)) : self.navigator.clearAppBadge());
  }
  event.waitUntil(Promise.all(work).catch(() => undefined));
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const data = event.notification.data || {};
  const link = isSafePath(data.link) ? data.link.trim() : '/';
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
      const open = windows[0];
      if (open) {
        open.postMessage({ type: 'domusvera:navigate', to: link });
        return open.focus();
      }
      return self.clients.openWindow(link);
    }),
  );
});

self.addEventListener('pushsubscriptionchange', (event) => {
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
      for (const w of windows) w.postMessage({ type: 'domusvera:push-resubscribe' });
    }),
  );
});
