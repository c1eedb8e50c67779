// Test probe for update.sh, interface path: signs in to the substitute service as the demo
// administrator, then waits for the interface's required-update dialog, reports what it says and
// presses its install button once. The interface itself checks, downloads, installs and restarts.
(() => {
  if (location.protocol !== 'dvapp:' || window !== window.top) return;
  const log = (entry) =>
    fetch('dvipc://localhost/__test/log', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(entry),
    }).catch(() => {});
  const version = (navigator.userAgent.match(/DomusVeraDesktop\/([\d.]+)/) || [])[1];

  window.addEventListener('load', async () => {
    if (!localStorage.getItem('domusvera.token')) {
      const base = window.__DOMUSVERA_CONFIG__ && window.__DOMUSVERA_CONFIG__.apiBase;
      try {
        const r = await fetch(base + '/auth/login', {
          method: 'POST',
          headers: { 'content-type': 'application/json', accept: 'application/json' },
          body: JSON.stringify({ email: 'demo.admin@domusvera.test', password: 'demo1234' }),
        });
        const answer = await r.json();
        localStorage.setItem('domusvera.token', answer.token);
        localStorage.setItem('domusvera.user', JSON.stringify(answer.user));
        await log({ ui: { version, signedIn: r.status } });
      } catch (e) {
        await log({ ui: { version, signedIn: String(e) } });
        return;
      }
      location.replace('/');
      return;
    }
    await log({ ui: { version, ready: true } });
    let clicked = false;
    let last = '';
    const deadline = Date.now() + 90000;
    const timer = setInterval(() => {
      const dialog = document.querySelector('.dv-update-required');
      if (!dialog) {
        if (Date.now() > deadline) clearInterval(timer);
        return;
      }
      const text = dialog.innerText.replace(/\s+/g, ' ').trim();
      if (text !== last) {
        last = text;
        log({ ui: { version, dialog: text } });
      }
      const button = [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Instalează și repornește');
      if (button && !clicked && !button.disabled) {
        clicked = true;
        button.click();
        log({ ui: { version, clicked: true } });
      }
    }, 200);
  });
})();
