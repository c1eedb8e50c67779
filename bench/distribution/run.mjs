// Measures the month's distribution in headless Chromium against a running substitute service: the
// working month raised to 40 expenses over the demo's units first, then after adding units up to
// 1,000 through the API. Every spread is computed by the service, four at a time.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 3;
const EXPENSES = 40;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;

// The working month: the month before today's.
const now = new Date();
const index = now.getFullYear() * 12 + now.getMonth() - 1;
const year = Math.floor(index / 12);
const month = (index % 12) + 1;
const pad = (n) => String(n).padStart(2, '0');

const columns = (await api('GET', '/expense-categories?per_page=999', token)).data.filter(
  (c) => c.is_active !== false && ['per_apartment', 'per_person', 'per_quota', 'per_shares', 'per_consumption'].includes(c.distribution_method),
);
const providers = (await api('GET', '/providers', token)).data;
let have = (await api('GET', `/distribution/overview?year=${year}&month=${month}`, token)).data.length;
for (let i = 0; have < EXPENSES; i++, have++) {
  const column = columns[i % columns.length];
  await api('POST', '/provider-invoices', token, {
    provider_id: providers[i % providers.length].id,
    expense_category_id: column.id,
    invoice_number: `BENCH ${i + 1}`,
    year,
    month,
    issue_date: `${year}-${pad(month)}-${pad(1 + (i % 27))}`,
    due_date: `${year}-${pad(month)}-28`,
    amount_total: 1000 + i * 37.13,
    amount_paid: 0,
  });
}

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  const start = await open(`/admin/distribution?year=${year}&month=${month}`);
  await page.waitForFunction((n) => Number(document.querySelector('[data-spreads-settled]')?.getAttribute('data-spreads-settled')) >= n, EXPENSES, { timeout: 120_000 });
  await frames(page);
  const spreads = Date.now() - start;
  await context.close();
  return spreads;
}

async function previewTime() {
  const column = columns.find((c) => c.distribution_method === 'per_shares') ?? columns[0];
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    await api('POST', '/distribution-lines/preview', token, { category_id: column.id, amount: 12345.67, scope_type: 'association', method: 'per_shares', period_year: year, period_month: month });
    times.push(performance.now() - t);
  }
  return times.sort((a, b) => a - b)[2];
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  return { spreads: all.sort((a, b) => a - b)[Math.floor(RUNS / 2)], preview: await previewTime() };
}

const smallUnits = (await api('GET', '/apartments?per_page=999', token)).total;
const small = await series();
for (let n = smallUnits; n < 1000; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
}
const large = await series();
await browser.close();

console.log(`distribution, ${EXPENSES} expenses over ${smallUnits} units: every spread shown ${small.spreads} ms, one preview ${small.preview.toFixed(1)} ms (median)`);
console.log(`distribution, ${EXPENSES} expenses over 1000 units: every spread shown ${large.spreads} ms, one preview ${large.preview.toFixed(1)} ms (median)`);
console.log(`distribution ratio (1,000 / 40 units, every spread shown): ${(large.spreads / small.spreads).toFixed(2)} (target <= 3); preview ${(large.preview / small.preview).toFixed(2)}`);
