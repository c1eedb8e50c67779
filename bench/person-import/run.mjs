// Measures the person import against a running substitute service: the demo's units are topped up to
// 1,000 through the API, then a CSV of 200 rows and one of 5,000 rows go through the file step to the
// review, each timed from the file chosen to its rows painted, with the longest task the browser reports.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 3;
const api = serviceApi(base);
const login = await signInAdmin(api);

const existing = (await api('GET', '/apartments?per_page=999', login.token)).total;
for (let n = existing; n < 1000; n++) {
  await api('POST', '/apartments', login.token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2, surface_mp: 50, shares: 0.1 });
}

// Rows over every unit, a few unknown or duplicated, as a real association's list would have.
function csv(rows) {
  const lines = ['Nr. ap.;Bloc;Scara;Nr. persoane'];
  for (let i = 0; i < rows; i++) {
    const number = i % 50 === 7 ? 5000 + i : 1 + (i % 40) + (i >= 40 ? 100 + ((i * 7) % 960) : 0);
    lines.push(`Ap. ${number};Bl. Demo;${i % 2 ? 'B' : 'A'};${1 + (i % 5)}`);
  }
  return Buffer.from(lines.join('\r\n'), 'utf-8');
}

const browser = await launchChromium();

async function measure(rows) {
  const { context, page, open } = await signedInPage(browser, base, login);
  await page.addInitScript(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration);
    }).observe({ type: 'longtask', buffered: true });
  });
  await page.reload();
  await page.waitForLoadState('networkidle');
  await open('/admin/person-declaration');
  await page.getByRole('button', { name: 'Importă persoane' }).click();
  const wizard = page.getByRole('dialog', { name: 'Importă persoane' });
  await wizard.getByText('Declarații pentru').waitFor();
  await frames(page);
  await page.evaluate(() => { window.__longest = 0; });
  const start = Date.now();
  await wizard.getByLabel('Alege fișierul').setInputFiles({ name: 'persoane.csv', mimeType: 'text/csv', buffer: csv(rows) });
  await wizard.getByRole('table', { name: 'Rândurile listei' }).waitFor();
  await frames(page);
  const time = Date.now() - start;
  const longest = await page.evaluate(() => window.__longest);
  await context.close();
  return { time, longest };
}

async function series(rows) {
  await measure(rows); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure(rows));
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { time: median('time'), longest: Math.max(...all.map((m) => m.longest)) };
}

const small = await series(200);
const large = await series(5000);
await browser.close();

console.log(`person import, 200 rows against 1,000 apartments: review in ${small.time} ms, longest task ${Math.round(small.longest)} ms (median of ${RUNS})`);
console.log(`person import, 5,000 rows against 1,000 apartments: review in ${large.time} ms, longest task ${Math.round(large.longest)} ms (median of ${RUNS})`);
console.log(`person import ratio (5,000 / 200 rows): ${(large.time / small.time).toFixed(2)} (target <= 30); longest task ${Math.round(Math.max(small.longest, large.longest))} ms (target <= 100)`);
