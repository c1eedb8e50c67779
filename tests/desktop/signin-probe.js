// Test probe for signin.sh: reports, whenever it changes, where the interface is, whether a
// session is stored and the page title shown, so the test can follow a hand-over sign-in; and,
// as its own entry, how many sign-in events the page heard and how many GET /me it sent.
(() => {
  if (location.protocol !== 'dvapp:' || window !== window.top) return;
  const log = (entry) =>
    fetch('dvipc://localhost/__test/log', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(entry),
    }).catch(() => {});
  const heard = { auth: 0, me: 0 };
  // Attached past window.addEventListener, so the probe does not count as the interface listening.
  EventTarget.prototype.addEventListener.call(window, 'domusvera-host-event', (e) => {
    if (e.detail && e.detail.event === 'domusvera://auth') heard.auth += 1;
  });
  const realFetch = window.fetch;
  window.fetch = function (input, init) {
    try {
      const url = new URL(typeof input === 'string' || input instanceof URL ? input : input.url, location.href);
      const method = ((init && init.method) || (input instanceof Request ? input.method : 'GET')).toUpperCase();
      if (method === 'GET' && url.pathname.endsWith('/api/v1/me')) heard.me += 1;
    } catch (_) { /* an address the probe cannot read is not a GET /me */ }
    return realFetch.call(this, input, init);
  };
  let last = '';
  let lastHeard = '';
  setInterval(() => {
    const title = document.querySelector('[data-testid="page-title"]');
    const state = JSON.stringify({
      signin: {
        path: location.pathname,
        stored: !!localStorage.getItem('domusvera.token'),
        title: title ? title.textContent : null,
      },
    });
    if (state !== last) {
      last = state;
      log(JSON.parse(state));
    }
    const counts = JSON.stringify({ heard });
    if (counts !== lastHeard) {
      lastHeard = counts;
      log(JSON.parse(counts));
    }
  }, 250);
})();
