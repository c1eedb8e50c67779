// Measures the readings review's queue in headless Chromium against a running substitute service: with
// the demo's pending submissions first, then after 1,000 units (each with a cold- and a hot-water
// meter) have each sent both indexes through the portal, about 2,000 pending rows.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const STEPS = 50;
const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;
const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  const start = await open('/admin/readings-review');
  await page.locator('.rr-table tbody tr').first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;
  const rows = await page.locator('.rr-table tbody tr').count();

  // J down the queue: past row 45 the next page is read while the cursor keeps moving.
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  const steps = Math.min(STEPS, rows - 1 + (rows >= 60 ? STEPS : 0));
  const stepStart = Date.now();
  for (let i = 0; i < steps; i++) await page.keyboard.press('j');
  await page.waitForFunction((n) => {
    const all = [...document.querySelectorAll('.rr-table tbody tr')];
    return all.findIndex((r) => r.classList.contains('rr-current')) === Math.min(n, all.length - 1);
  }, steps, { timeout: 20_000 });
  await frames(page);
  const stepping = Date.now() - stepStart;
  const perStep = stepping / Math.max(1, steps);
  await context.close();
  return { firstRows, stepping, perStep, steps };
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  const summary = await api('GET', '/reading-review/summary', token);
  return { firstRows: median('firstRows'), perStep: median('perStep'), steps: all[0].steps, pending: (summary.data ?? summary).pending };
}

const small = await series();
const types = (await api('GET', '/utility-types', token)).data ?? [];
const cold = types.find((t) => t.name === 'Apă rece')?.id;
const hot = types.find((t) => t.name === 'Apă caldă')?.id;
const existing = (await api('GET', '/apartments?per_page=999', token)).total;
for (let n = existing; n < 1000; n++) {
  const apt = await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
  const id = apt.data?.id ?? apt.id;
  for (const [type, prefix] of [[cold, 'BR'], [hot, 'BC']]) {
    if (!type) continue;
    const meter = await api('POST', '/meters', token, { apartment_id: id, utility_type_id: type, serial_number: `${prefix}-${100000 + n}`, initial_index: (n % 97) + 10 });
    const meterId = meter.data?.id ?? meter.id;
    await api('POST', '/reading-portal/submissions', token, { meter_id: meterId, index_value: (n % 97) + 12 + (n % 5), client_request_id: `bench-${prefix}-${n}` });
  }
}
const large = await series();
await browser.close();

for (const [name, m] of [['demo', small], ['large', large]]) {
  console.log(`readings review, ${name} (${m.pending} pending): first rows ${m.firstRows} ms, J step ${m.perStep.toFixed(1)} ms over ${m.steps} steps (median of ${RUNS})`);
}
console.log(`readings review ratio (2,000 / demo, first rows + ${STEPS} J steps): ${((large.firstRows + large.perStep * STEPS) / (small.firstRows + small.perStep * STEPS)).toFixed(2)} (target <= 1.5)`);
