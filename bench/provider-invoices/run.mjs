// Measures the provider invoices register in headless Chromium and the distribution preview over HTTP,
// against a running substitute service: small sets first, then large ones added through the API.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const SIMULATIONS = 100;
const YEAR = 2024;
const MONTH = 6;

const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;
const provider = (await api('GET', '/providers', token)).data[0].id;
const columns = (await api('GET', '/expense-categories', token)).data;
const column = columns.find((c) => c.name === 'Căldură').id;

let created = 0;
async function addInvoices(upTo) {
  // A few requests at a time: the service writes one transaction after another anyway.
  while (created < upTo) {
    const batch = [];
    for (let k = 0; k < 8 && created < upTo; k++, created++) {
      const n = created;
      batch.push(api('POST', '/provider-invoices', token, {
        provider_id: provider, expense_category_id: column, invoice_number: `BEN ${n}`, year: YEAR, month: MONTH,
        issue_date: `${YEAR}-07-${String(1 + (n % 28)).padStart(2, '0')}`, amount_total: 100 + (n % 900) + 0.37,
        amount_paid: n % 3 === 0 ? 50 : 0, force_duplicate: true,
      }));
    }
    await Promise.all(batch);
  }
}

const browser = await launchChromium();

async function measureRegister() {
  const { context, page, open } = await signedInPage(browser, base, login);
  // The shell is warm (signedInPage); only the screen is timed.
  const start = await open(`/admin/providers?year=${YEAR}&month=${MONTH}`);
  await page.getByRole('gridcell', { name: /^BEN / }).first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;
  let nextPage = 0;
  const more = page.getByRole('button', { name: 'Încarcă încă 100' });
  if (await more.count()) {
    const before = await page.locator('.pi-periodbar__count').innerText();
    const t = Date.now();
    await more.click();
    await page.waitForFunction((b) => document.querySelector('.pi-periodbar__count')?.textContent !== b, before);
    await frames(page);
    nextPage = Date.now() - t;
  }
  await context.close();
  return { firstRows, nextPage };
}

async function registerSeries() {
  await measureRegister();
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measureRegister());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { firstRows: median('firstRows'), nextPage: median('nextPage') };
}

async function simulateSeries() {
  const body = { expense_category_id: column, amount_total: 3412.57 };
  let units = 0;
  for (let i = 0; i < 5; i++) units = (await api('POST', '/provider-invoices/simulate-distribution', token, body)).data.apartment_count;
  const times = [];
  for (let i = 0; i < SIMULATIONS; i++) {
    const t = performance.now();
    const answer = await api('POST', '/provider-invoices/simulate-distribution', token, body);
    times.push(performance.now() - t);
    const sum = answer.data.amounts.reduce((s, a) => s + Math.round(a.amount * 100), 0);
    if (sum !== 341257) throw new Error(`the preview does not add up: ${sum}`);
  }
  times.sort((a, b) => a - b);
  return { units, median: times[Math.floor(times.length / 2)] };
}

const smallSim = await simulateSeries();
await addInvoices(100);
const small = await registerSeries();
await addInvoices(5000);
const large = await registerSeries();
await browser.close();

const existing = (await api('GET', '/apartments?per_page=999', token)).total;
for (let n = existing; n < 1001; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1, person_count: 1 + (n % 4) });
}
const largeSim = await simulateSeries();

const total = (m) => m.firstRows + m.nextPage;
console.log(`provider invoices register, 100 invoices: first rows ${small.firstRows} ms (one page only) (median of ${RUNS})`);
console.log(`provider invoices register, 5,000 invoices: first rows ${large.firstRows} ms, one more page ${large.nextPage} ms (median of ${RUNS})`);
console.log(`provider invoices register ratio (5,000 / 100, first rows + one more page): ${(total(large) / total(small)).toFixed(2)} (target <= 1.5)`);
console.log(`simulate-distribution, ${smallSim.units} units: ${smallSim.median.toFixed(2)} ms; ${largeSim.units} units: ${largeSim.median.toFixed(2)} ms (median of ${SIMULATIONS})`);
console.log(`simulate-distribution ratio (1,000 / 40 units): ${(largeSim.median / smallSim.median).toFixed(2)} (target <= 5)`);
