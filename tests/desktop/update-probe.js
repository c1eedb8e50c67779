// Test probe for update.sh: drives the updater commands the way the interface's update dialog
// does (check, download and install, restart) and logs every answer.
(() => {
  if (location.protocol !== 'dvapp:' || window !== window.top) return;
  const log = (entry) =>
    fetch('dvipc://localhost/__test/log', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(entry),
    }).catch(() => {});
  const call = async (name, args) => {
    try {
      const r = await fetch('dvipc://localhost/' + name, {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(args ?? {}),
      });
      return { status: r.status, body: await r.text() };
    } catch (e) {
      return { status: 0, body: String(e) };
    }
  };
  let progress = { started: null, received: 0, finished: false };
  window.addEventListener('domusvera-host-event', (e) => {
    const { event, payload } = e.detail || {};
    if (event !== 'updater://progress') return;
    if (payload.event === 'Started') progress.started = payload.data.contentLength;
    if (payload.event === 'Progress') progress.received += payload.data.chunkLength;
    if (payload.event === 'Finished') progress.finished = true;
  });
  window.addEventListener('load', async () => {
    const version = (navigator.userAgent.match(/DomusVeraDesktop\/([\d.]+)/) || [])[1];
    const check = await call('updater/check');
    await log({ update: { version, check } });
    if (check.status !== 200 || check.body === 'null') return;
    const offer = JSON.parse(check.body);
    const install = await call('updater/download_and_install', { id: offer.id });
    await log({ update: { version, install, progress } });
    if (install.status !== 200) return;
    const restart = await call('process/restart');
    await log({ update: { version, restart } });
  });
})();
