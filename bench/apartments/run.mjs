// Measures the register in headless Chromium against a running substitute service: with its demo
// units first, then after adding units up to 1,000 through the API.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  // The shell is warm (signedInPage); only the screen is timed.
  const start = await open('/admin/apartments');
  await page.locator('[data-apartment]').first().waitFor();
  await page.waitForFunction(() => !document.querySelector('.apt-loading-more'));
  await frames(page);
  const firstRows = Date.now() - start;
  const sortStart = Date.now();
  await page.getByRole('button', { name: /Sold lei/ }).click();
  await page.getByRole('button', { name: 'Grupează după bloc' }).waitFor();
  await frames(page);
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
