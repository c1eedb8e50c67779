// Measures the bills register in headless Chromium against a running substitute service: with the
// demo's bills first, then after raising the association to 1,000 units and generating through the API
// every month it lets us (lists go month after month, closed months refuse, so the months after the
// last closed one are deleted newest first and generated again oldest first). The register reads 400
// bills a page, so its first rows should not grow with the history. Generation is timed per unit on the
// demo's units and on 1,000, and should stay linear.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const UNITS = 1000;
const MONTHS = 12;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;
const pad = (n) => String(n).padStart(2, '0');

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  const start = await open('/bills');
  await page.locator('[role="grid"] [role="row"][aria-rowindex="2"]').first().waitFor({ timeout: 120_000 });
  await frames(page);
  const firstRows = Date.now() - start;
  await context.close();
  return firstRows;
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  return all.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}

const billCount = async () => Number((await api('GET', '/bills/all?per_page=1', token)).total) || 0;

const smallBills = await billCount();
const small = await series();

// Generation on the demo's own units: the working month generated and deleted a few times, so the
// per-unit cost below has a small association to be compared with.
const nowSmall = new Date();
const workIndex = nowSmall.getFullYear() * 12 + nowSmall.getMonth() - 1;
const work = { year: Math.floor(workIndex / 12), month: (workIndex % 12) + 1 };
const smallUnits = Number((await api('GET', '/apartments?per_page=1', token)).total) || 0;
const smallGeneration = [];
for (let i = 0; i < RUNS; i++) {
  const started = Date.now();
  const answer = await api('POST', '/bills/generate', token, work);
  if (answer.data?.count == null) {
    console.log(`bills: the working month was not generated on the demo: ${answer.message ?? JSON.stringify(answer)}`);
    break;
  }
  smallGeneration.push((Date.now() - started) / answer.data.count);
  await api('POST', '/bills/delete-period', token, work);
}

// 1,000 units, then twelve months of lists ending at the working month (the month before today's).
const existing = Number((await api('GET', '/apartments?per_page=1', token)).total) || 0;
for (let n = existing; n < UNITS; n += 20) {
  const batch = [];
  for (let k = n; k < Math.min(UNITS, n + 20); k++) {
    batch.push(api('POST', '/apartments', token, { number: String(1000 + k), staircase_id: 1 + (k % 2), floor: k % 10, rooms: 2 + (k % 3), surface_mp: 50 + (k % 40), shares: 0 }));
  }
  await Promise.all(batch);
}
const column = (await api('GET', '/expense-categories?per_page=999', token)).data.find((c) => c.is_active !== false && c.distribution_method === 'per_apartment');
const provider = (await api('GET', '/providers', token)).data[0];
const now = new Date();
const last = now.getFullYear() * 12 + now.getMonth() - 1;
const months = [];
for (let i = last - MONTHS + 1; i <= last; i++) months.push({ year: Math.floor(i / 12), month: (i % 12) + 1 });
const periods = new Map();
for (const year of new Set(months.map((m) => m.year))) {
  for (const p of (await api('GET', `/accounting-periods?year=${year}`, token)).data ?? []) periods.set(`${p.year}-${p.month}`, p.status);
}
const lastClosed = months.map((m, i) => (periods.get(`${m.year}-${m.month}`) === 'closed' ? i : -1)).reduce((a, b) => Math.max(a, b), -1);
const open = months.slice(lastClosed + 1);
for (const { year, month } of [...open].reverse()) {
  const status = await api('GET', `/bills/generation-status?year=${year}&month=${month}`, token);
  if (Number(status.data?.count ?? status.count) > 0) await api('POST', '/bills/delete-period', token, { year, month });
}
const generationMs = [];
for (const { year, month } of open) {
  const overview = await api('GET', `/distribution/overview?year=${year}&month=${month}`, token);
  if (!overview.data?.length && column && provider) {
    await api('POST', '/provider-invoices', token, {
      provider_id: provider.id, expense_category_id: column.id, invoice_number: `BILLS ${year}-${pad(month)}`, year, month,
      issue_date: `${year}-${pad(month)}-05`, due_date: `${year}-${pad(month)}-25`, amount_total: 12000 + month * 13.37, amount_paid: 0,
    });
  }
  const started = Date.now();
  const answer = await api('POST', '/bills/generate', token, { year, month });
  if (answer.data?.count == null) console.log(`bills: ${year}-${pad(month)} not generated: ${answer.message ?? JSON.stringify(answer)}`);
  else generationMs.push((Date.now() - started) / answer.data.count);
}

const largeBills = await billCount();
const large = await series();
await browser.close();

console.log(`bills register, ${smallBills} bills: first rows ${small} ms (median of ${RUNS})`);
console.log(`bills register, ${largeBills} bills: first rows ${large} ms (median of ${RUNS})`);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
if (smallGeneration.length && generationMs.length) {
  const perSmall = median(smallGeneration);
  const perLarge = median(generationMs);
  console.log(`bills generation, ${smallUnits} units: ${perSmall.toFixed(2)} ms a unit (median of ${smallGeneration.length})`);
  console.log(`bills generation, ${UNITS} units: ${perLarge.toFixed(2)} ms a unit (median of ${generationMs.length} months)`);
  console.log(`bills generation ratio (${UNITS} / ${smallUnits} units, time a unit): ${(perLarge / perSmall).toFixed(2)} (target <= 1.5)`);
}
console.log(`bills register ratio (${largeBills} / ${smallBills} bills, first rows): ${(large / small).toFixed(2)} (target <= 1.5)`);
