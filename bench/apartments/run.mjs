// Measures the register in headless Chromium against a running substitute service: with its demo
// units first, then after adding units up to 1,000 through the API.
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

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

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
    history.pushState({}, '', '/admin/apartments');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await page.locator('[data-apartment]').first().waitFor();
  await page.waitForFunction(() => !document.querySelector('.apt-loading-more'));
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const firstRows = Date.now() - start;
  const sortStart = Date.now();
  await page.getByRole('button', { name: /Sold lei/ }).click();
  await page.getByRole('button', { name: 'Grupează după bloc' }).waitFor();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const sort = Date.now() - sortStart;
  const rows = await page.evaluate(() => Number(document.querySelector('[role="grid"]')?.getAttribute('aria-rowcount')));
  await context.close();
  return { firstRows, sort, rows };
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { firstRows: median('firstRows'), sort: median('sort'), rows: all[0].rows };
}

const small = await series();
const existing = (await api('GET', '/apartments?per_page=999', token)).total;
for (let n = existing; n < 1000; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
}
const large = await series();
await browser.close();

const total = (m) => m.firstRows + m.sort;
console.log(`apartments register, ${small.rows} units: first rows ${small.firstRows} ms, sort ${small.sort} ms (median of ${RUNS})`);
console.log(`apartments register, ${large.rows} units: first rows ${large.firstRows} ms, sort ${large.sort} ms (median of ${RUNS})`);
console.log(`apartments register ratio (1,000 / 40, first rows + sort): ${(total(large) / total(small)).toFixed(2)} (target <= 1.5)`);
