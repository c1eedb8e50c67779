// Shared pieces of the browser benchmarks: calls to the substitute service, the demo administrator's
// session, Debian's Chromium, and a signed-in page that opens a screen by in-app navigation.
import { chromium } from '@playwright/test';

/** A JSON caller for the service at `base`; a token adds the bearer and the demo association. */
export function serviceApi(base) {
  return async (method, path, token, body) => {
    const r = await fetch(`${base}/api/v1${path}`, {
      method,
      headers: { 'content-type': 'application/json', accept: 'application/json', ...(token ? { authorization: `Bearer ${token}`, 'x-tenant-id': '1' } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return r.json();
  };
}

/** Signs the demo administrator in: `{ token, user }`. */
export async function signInAdmin(api) {
  const login = await api('POST', '/auth/login', null, { email: 'demo.admin@domusvera.test', password: 'demo1234' });
  return { token: login.token, user: login.user };
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/** Waits for two animation frames, so what was rendered has been painted. */
export const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/**
 * A 1440×900 page holding the session, warmed on the dashboard (shell and browser cache loaded), so a
 * measurement that follows times only the screen: `{ context, page, open(path) }`, where `open` navigates
 * inside the app and answers the time it started.
 */
export async function signedInPage(browser, base, session) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await context.addInitScript(([t, user]) => {
    localStorage.setItem('domusvera.token', t);
    localStorage.setItem('domusvera.user', JSON.stringify(user));
    localStorage.setItem('domusvera.tenantId', '1');
    localStorage.setItem('domusvera.storageVersion', '3');
  }, [session.token, session.user]);
  const page = await context.newPage();
  await page.goto(`${base}/dashboard`);
  await page.waitForLoadState('networkidle');
  const open = async (path) => {
    const start = Date.now();
    await page.evaluate((p) => {
      history.pushState({}, '', p);
      dispatchEvent(new PopStateEvent('popstate'));
    }, path);
    return start;
  };
  return { context, page, open };
}
