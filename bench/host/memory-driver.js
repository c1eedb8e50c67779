// The memory benchmark's page driver, the same in both programs: given as the host's test probe
// and as a script at the top of the start document MiniBrowser loads. __STAGE__ is replaced by
// run.sh (with the stage, or an expression that reads it from the address); __PAINTED__ by the
// loopback server's /painted address; __SESSION__ by the signed-in session (token and user).
//   signin:   reports "signin" once the sign-in form has painted.
//   register: stores the session before the interface starts, opens the apartments register from
//             the dashboard as a user would, and reports "register-<rows>" once every row has loaded
//             and painted.
((stage) => {
  if (window !== window.top || (stage !== 'signin' && stage !== 'register')) return;
  const session = __SESSION__;
  const report = (mark) => fetch(`__PAINTED__?mark=${encodeURIComponent(mark)}`).catch(() => {});
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  if (stage === 'register' && localStorage.getItem('domusvera.token') !== session.token) {
    localStorage.setItem('domusvera.token', session.token);
    localStorage.setItem('domusvera.user', JSON.stringify(session.user));
    localStorage.setItem('domusvera.tenantId', String(session.tenantId));
    localStorage.setItem('domusvera.storageVersion', '3');
  }
  let opened = false;
  const step = async () => {
    if (stage === 'signin') {
      if (location.pathname === '/login' && document.querySelector('input[autocomplete="current-password"]')) {
        await painted();
        report('signin');
        return;
      }
    } else {
      if (!opened && location.pathname === '/dashboard' && document.querySelector('[data-testid="page-title"]')) {
        opened = true;
        history.pushState({}, '', '/admin/apartments');
        dispatchEvent(new PopStateEvent('popstate'));
      }
      if (opened && document.querySelector('[data-apartment]') && !document.querySelector('.apt-loading-more')) {
        await painted();
        const grid = document.querySelector('[role="grid"]');
        report(`register-${grid ? grid.getAttribute('aria-rowcount') : 'unknown'}`);
        return;
      }
    }
    setTimeout(step, 100);
  };
  setTimeout(step, 100);
})(__STAGE__);
