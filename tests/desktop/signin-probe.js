// Test probe for signin.sh: reports, whenever it changes, where the interface is, whether a
// session is stored and the page title shown, so the test can follow a hand-over sign-in.
(() => {
  if (location.protocol !== 'dvapp:' || window !== window.top) return;
  const log = (entry) =>
    fetch('dvipc://localhost/__test/log', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(entry),
    }).catch(() => {});
  let last = '';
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
  }, 250);
})();
