// Measures the announcements list in headless Chromium against a running substitute service: with
// 100 messages first, then after sending messages up to 5,000 through the API.
import { chromium } from '@playwright/test';

const base = process.argv[2];
const RUNS = 5;
const api = async (method, path, token, body) => {
  const r = await fetch(`${base}/api/v1${path}`, {
    method,
    headers: { 'content-type': 'application/json', accept: 'application/json', ...(token ? { authorization: `Bearer ${token}`, 'x-tenant-id': '1' } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return r.json();
};

const login = await api('POST', '/auth/login', null, { email: 'demo.admin@domusvera.test', password: 'demo1234' });
const token = login.token;

const TYPES = ['announcement', 'notice', 'reminder', 'maintenance'];
const PRIORITIES = ['normal', 'important', 'urgent'];
// Sends messages until the administrator sees `target` announcements, eight calls at a time.
async function fillTo(target) {
  const have = (await api('GET', '/messages?per_page=1', token)).total;
  const todo = Array.from({ length: Math.max(0, target - have) }, (_, i) => have + i);
  while (todo.length > 0) {
    await Promise.all(todo.splice(0, 8).map((n) => api('POST', '/messages', token, {
      type: TYPES[n % TYPES.length],
      priority: PRIORITIES[n % PRIORITIES.length],
      subject: `Anunțul de test ${n}`,
      body: `Textul anunțului ${n}, pe care îl primesc locatarii blocului. Scara ${n % 2 ? 'A' : 'B'}.`,
      target_type: 'all',
      send_notification: false,
    })));
  }
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function measure() {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await context.addInitScript(([t, user]) => {
    localStorage.setItem('domusvera.token', t);
    localStorage.setItem('domusvera.user', JSON.stringify(user));
    localStorage.setItem('domusvera.tenantId', '1');
    localStorage.setItem('domusvera.storageVersion', '3');
  }, [token, login.user]);
  const page = await context.newPage();
  // Warm the shell (and the browser cache) on another screen, then navigate inside the app.
  await page.goto(`${base}/dashboard`);
  await page.waitForLoadState('networkidle');
  const start = Date.now();
  await page.evaluate(() => {
    history.pushState({}, '', '/messages');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await page.locator('.msg-subject').first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;
  await page.locator('.dv-result-count').waitFor();
  await page.waitForFunction(() => !document.body.textContent?.includes('Se încarcă restul…'));
  await frames(page);
  const complete = Date.now() - start;
  const rows = await page.evaluate(() => document.querySelector('.dv-result-count')?.textContent ?? '');
  const filterStart = Date.now();
  await page.getByLabel('Tip').selectOption({ label: 'Memento' });
  await page.waitForFunction(() => /\bdin\b/.test(document.querySelector('.dv-result-count')?.textContent ?? ''));
  await frames(page);
  const filter = Date.now() - filterStart;
  await context.close();
  return { firstRows, complete, filter, rows };
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { firstRows: median('firstRows'), complete: median('complete'), filter: median('filter'), rows: all[0].rows };
}

await fillTo(100);
const small = await series();
await fillTo(5000);
const large = await series();
await browser.close();

const line = (m) => `first rows ${m.firstRows} ms, complete list ${m.complete} ms, filter ${m.filter} ms (median of ${RUNS})`;
console.log(`messages, ${small.rows}: ${line(small)}`);
console.log(`messages, ${large.rows}: ${line(large)}`);
const ratio = (k) => (large[k] / Math.max(1, small[k])).toFixed(2);
console.log(`messages ratios (5,000 / 100): first rows ${ratio('firstRows')} (target <= 1.5), complete list ${ratio('complete')}, filter ${ratio('filter')}`);
