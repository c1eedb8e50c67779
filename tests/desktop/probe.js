// Test probe injected by the host into every frame when DOMUSVERA_TEST_PROBE is set.
// __FOREIGN__ is replaced by run.sh with the address of a page on another origin.
(() => {
  const log = (entry) =>
    fetch('dvipc://localhost/__test/log', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(entry),
    }).catch(() => {});
  const call = async (name, init) => {
    try {
      const r = await fetch('dvipc://localhost/' + name, { method: 'POST', ...init });
      return { status: r.status, body: await r.text() };
    } catch (e) {
      return { status: 0, body: String(e) };
    }
  };

  if (location.protocol !== 'dvapp:') {
    // A page of another origin inside the window: its commands must be refused.
    if (window === window.top) return;
    // The page process's staging function belongs to the app's own page only.
    parent.postMessage({ foreignStage: typeof window.__domusveraStageBytes }, '*');
    fetch('dvipc://localhost/open_bytes', { method: 'POST', headers: { 'content-type': 'text/plain' }, body: 'foreign' })
      .catch(() => {});
    fetch('dvipc://localhost/open_bytes', {
      method: 'POST',
      headers: { 'content-type': 'application/octet-stream', 'x-filename': 'foreign.pdf' },
      body: 'foreign',
    }).catch(() => {});
    return;
  }
  if (window !== window.top) return;

  // Past window.addEventListener, so the probe does not count as the interface listening: the
  // host holds its events until the interface itself listens.
  EventTarget.prototype.addEventListener.call(window, 'domusvera-host-event', (e) => log({ event: e.detail }));
  window.addEventListener('message', (e) => {
    if (e.data && 'foreignStage' in e.data) log({ foreignStage: e.data.foreignStage });
  });
  window.addEventListener('load', async () => {
    if (sessionStorage.getItem('probe.reloaded')) {
      log({ reloaded: location.pathname, title: document.title, root: !!document.getElementById('root') });
      return;
    }
    const results = {};
    results.embed = await call('set_payment_embed', {
      headers: { 'content-type': 'application/json' }, body: JSON.stringify({ active: false }),
    });
    results.unknown = await call('no_such_command', { headers: { 'content-type': 'application/json' }, body: '{}' });
    results.docx = await call('open_bytes', {
      headers: { 'content-type': 'application/octet-stream', 'x-filename': 'raport.docx' },
      body: new Uint8Array([1, 2, 3]),
    });
    results.open = await call('open_bytes', {
      headers: { 'content-type': 'application/octet-stream', 'x-filename': encodeURIComponent('Lista 03/2025.txt') },
      body: new TextEncoder().encode('Listă de plată'),
    });
    const stage = window.__domusveraStageBytes;
    results.stageable = typeof stage === 'function';
    if (results.stageable) {
      const staged = stage(new TextEncoder().encode('Document pregătit'));
      results.staged = await call('open_bytes', {
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ staged, fileName: encodeURIComponent('Pregătit.txt') }),
      });
    }
    results.push = await call('domusvera-push/status', { headers: { 'content-type': 'application/json' }, body: '{}' });
    results.ua = navigator.userAgent;
    await log({ commands: results });

    const frame = document.createElement('iframe');
    frame.src = '__FOREIGN__';
    document.body.appendChild(frame);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await log({ step: 'reload' });
    sessionStorage.setItem('probe.reloaded', '1');
    history.pushState(null, '', '/admin/apartments');
    location.reload();
  });
})();
