// Measures the readings import against a running substitute service: a workbook (a title row above the
// column titles, one reading a meter) is chosen in the panel, and the time runs until the review's rows
// are painted and then until the "Cu probleme" filter has been applied. First on the demo association
// (40 rows), then with the units topped up to 1,000 through the API and their meters created by the bulk
// meter import (1,000 rows, and 5,000 rows that name meters several times).
import ExcelJS from 'exceljs';
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 3;
const api = serviceApi(base);
const login = await signInAdmin(api);

async function targets() {
  const out = [];
  for (let offset = 0; ; offset += 100) {
    const page = await api('GET', `/meters/grid?year=2026&month=3&limit=100&offset=${offset}`, login.token);
    const rows = page.data ?? [];
    for (const r of rows) for (const m of r.meters) if (m.serial) out.push({ apartment: r.number, serial: m.serial, old: m.old_index ?? 0 });
    if (rows.length < 100) return out;
  }
}

async function workbook(meters, rows) {
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet('Citiri');
  sheet.addRow(['Centralizator citiri apometre, martie 2026']);
  sheet.addRow(['Apartament', 'Serie contor', 'Index anterior', 'Index nou']);
  for (let i = 0; i < rows; i++) {
    const m = meters[i % meters.length];
    sheet.addRow([m.apartment, m.serial, m.old, Math.round((m.old + 1 + (i % 7)) * 1000) / 1000]);
  }
  return Buffer.from(await book.xlsx.writeBuffer());
}

const browser = await launchChromium();

async function measure(file) {
  const { context, page, open } = await signedInPage(browser, base, login);
  await open('/admin/bulk-readings?year=2026&month=3');
  await page.getByRole('grid', { name: 'Citiri contoare' }).locator('[data-apartment]').first().waitFor();
  await page.getByRole('button', { name: 'Importă citiri' }).click();
  const panel = page.getByRole('dialog', { name: 'Importă citiri' });
  await panel.getByLabel('Alege fișierul cu citiri').waitFor({ state: 'attached' });
  await frames(page);
  const start = Date.now();
  await panel.getByLabel('Alege fișierul cu citiri').setInputFiles({ name: 'citiri.xlsx', mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', buffer: file });
  await panel.getByRole('table', { name: 'Rândurile fișierului' }).locator('tbody tr').first().waitFor({ timeout: 120_000 });
  await frames(page);
  const review = Date.now() - start;
  const filterStart = Date.now();
  await panel.getByLabel('Arată').selectOption('problems');
  await page.waitForFunction(() => document.querySelector('[aria-label="Arată"]')?.value === 'problems');
  await frames(page);
  const filter = Date.now() - filterStart;
  await context.close();
  return { review, filter, total: review + filter };
}

async function series(file) {
  await measure(file); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure(file));
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { review: median('review'), filter: median('filter'), total: median('total') };
}

const demo = await targets();
const small = await series(await workbook(demo, 40));

// 1,000 units, each with a cold-water meter made by the bulk meter import.
const existing = (await api('GET', '/apartments?per_page=999', login.token)).total;
const created = [];
for (let n = existing; n < 1000; n++) {
  const number = String(100 + n);
  await api('POST', '/apartments', login.token, { number, staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2, surface_mp: 50, shares: 0.1 });
  created.push({ row: created.length + 2, apartment: number, utility: 'apă rece', serial: `BR-${100000 + n}`, initial_index: String((n % 97) + 10) });
}
for (let i = 0; i < created.length; i += 500) await api('POST', '/meters/import', login.token, { rows: created.slice(i, i + 500) });
const all = await targets();
const large = await series(await workbook(all, 1000));
const huge = await series(await workbook(all, 5000));
await browser.close();

for (const [name, rows, units, m] of [['demo', 40, 40, small], ['large', 1000, 1000, large], ['5,000 rows', 5000, 1000, huge]]) {
  console.log(`readings import, ${name} (${rows} rows, ${units} units, ${name === 'demo' ? demo.length : all.length} meters): review ${m.review} ms, filter change ${m.filter} ms (median of ${RUNS})`);
}
console.log(`readings import ratio (1,000 rows on 1,000 units / 40 rows on 40 units, review + filter): ${(large.total / small.total).toFixed(2)} (target <= 1.5)`);
