// Measures the parameters grid in headless Chromium against a running substitute service: with the demo's
// units first, then after adding units up to 1,000 through the API: navigation to the first rows
// painted, then 20 cells typed and committed with Enter. After a warm-up, the median of three runs of
// each size: a single run on a shared machine swings by a factor of two.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const CELLS = 20;
const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  // The shell is warm (signedInPage); only the screen is timed.
  const start = await open('/admin/apartment-parameters');
  await page.locator('[data-apartment]').first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;

  await page.locator('[data-apartment] [role="gridcell"]').first().dispatchEvent('mousedown');
  await page.locator('.apg-editor').waitFor();
  const typingStart = Date.now();
  for (let i = 0; i < CELLS; i++) {
    await page.keyboard.type(String(1 + (i % 5)));
    await page.keyboard.press('Enter');
  }
  await page.getByRole('button', { name: /^Salvează \(\d+\)$/ }).waitFor();
  await frames(page);
  const typing = Date.now() - typingStart;
  const rows = await page.evaluate(() => Number(document.querySelector('[role="grid"]')?.getAttribute('aria-rowcount')));
  const pending = await page.getByRole('button', { name: /^Salvează/ }).textContent();
  await context.close();
  return { firstRows, typing, rows, pending };
}

const RUNS = 3;

async function run() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { ...all[0], firstRows: median('firstRows'), typing: median('typing') };
}

const small = await run();
const existing = (await api('GET', '/apartments?per_page=999', token)).total;
for (let n = existing; n < 1000; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
}
const large = await run();
await browser.close();

const total = (m) => m.firstRows + m.typing;
console.log(`apartment parameters, ${small.rows} units: first rows ${small.firstRows} ms, ${CELLS} cells typed ${small.typing} ms (${small.pending}; median of ${RUNS})`);
console.log(`apartment parameters, ${large.rows} units: first rows ${large.firstRows} ms, ${CELLS} cells typed ${large.typing} ms (${large.pending}; median of ${RUNS})`);
console.log(`apartment parameters ratio (1,000 / 40, first rows + typing): ${(total(large) / total(small)).toFixed(2)} (target <= 1.5)`);
