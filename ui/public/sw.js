// Service worker of browser builds. Push and notification-click handling are
// added with the notifications feature; until then it only takes control.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
