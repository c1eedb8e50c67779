// Measures the readings grid in headless Chromium against a running substitute service: with the
// demo's units first, then after adding units (each with a cold- and a hot-water meter) up to 1,000
// through the API.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const TYPED = 20;
const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;
const now = new Date();
const path = `/admin/bulk-readings?year=${now.getFullYear()}&month=${now.getMonth() + 1}`;

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  const grid = page.getByRole('grid', { name: 'Citiri contoare' });
  const start = await open(path);
  await grid.locator('[data-apartment]').first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;

  // Twenty values down the first column, each committed with Enter.
  await grid.focus();
  await page.keyboard.press('Enter');
  await grid.locator('input.mr-input').waitFor();
  const typeStart = Date.now();
  for (let i = 0; i < TYPED; i++) {
    await page.keyboard.type(String(900000 + i));
    await page.keyboard.press('Enter');
  }
  await page.getByRole('button', { name: `Salvează (${TYPED})` }).waitFor();
  await frames(page);
  const typing = Date.now() - typeStart;

  // The last row of the column, loading the pages between.
  const rows = await page.evaluate(() => Number(document.querySelector('[role="grid"]')?.getAttribute('aria-rowcount')));
  const jumpStart = Date.now();
  await page.keyboard.press('Control+ArrowDown');
  await page.waitForFunction(() => {
    // The selected row is the grid's last line.
    const row = document.querySelector('input.mr-input')?.closest('[data-apartment]');
    const body = document.querySelector('.mr-body');
    return !!row && !!body && parseFloat(row.style.top) === parseFloat(body.style.height) - 34;
  }, null, { timeout: 10_000 });
  await frames(page);
  const jump = Date.now() - jumpStart;
  await context.close();
  return { firstRows, typing, jump, rows };
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { firstRows: median('firstRows'), typing: median('typing'), jump: median('jump'), rows: all[0].rows };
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
    if (type) await api('POST', '/meters', token, { apartment_id: id, utility_type_id: type, serial_number: `${prefix}-${100000 + n}`, initial_index: (n % 97) + 10 });
  }
}
const large = await series();
await browser.close();

const total = (m) => m.firstRows + m.typing + m.jump;
for (const [name, m] of [['demo', small], ['large', large]]) {
  console.log(`readings grid, ${name} (${m.rows} apartments): first rows ${m.firstRows} ms, ${TYPED} values typed ${m.typing} ms, jump to the last row ${m.jump} ms (median of ${RUNS})`);
}
console.log(`readings grid ratio (1,000 / 40, first rows + typing + jump): ${(total(large) / total(small)).toFixed(2)} (target <= 1.5)`);
