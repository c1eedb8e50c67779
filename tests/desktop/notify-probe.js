// Test probe for notify.sh: the notification and badge commands as the desktop notifier calls them.
(() => {
  if (location.protocol !== 'dvapp:' || window !== window.top) return;
  const call = async (name, args) => {
    const r = await fetch('dvipc://localhost/' + name, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(args ?? {}),
    });
    return { status: r.status, body: await r.text() };
  };
  window.addEventListener('load', async () => {
    const results = {};
    results.permission = await call('notification/permission_state');
    results.requested = await call('notification/request_permission');
    results.notify = await call('notification/notify', { title: 'Factură nouă', body: 'Lista <b>martie</b> & restanțe' });
    results.noTitle = await call('notification/notify', { body: 'fără titlu' });
    results.badge = await call('window/set_badge_count', { count: 12 });
    results.badgeTooBig = await call('window/set_badge_count', { count: 100000 });
    results.badgeNegative = await call('window/set_badge_count', { count: -1 });
    results.badgeClear = await call('window/set_badge_count', { count: null });
    await fetch('dvipc://localhost/__test/log', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ notifications: results }),
    });
  });
})();
