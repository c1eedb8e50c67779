// Measures the dashboard against a running substitute service: with the demo's units first, then after
// adding units up to 1,000 and writing 24 months of account sheets for them.
import { execFileSync } from 'node:child_process';
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const [base, db] = process.argv.slice(2);
const RUNS = 5;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;
const browser = await launchChromium();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function page() {
  const { context, page, open } = await signedInPage(browser, base, login);
  // Away from the dashboard first (a screen that is not built yet is a cheap placeholder), then back.
  await open('/admin/analytics');
  await page.getByRole('heading', { level: 1 }).waitFor();
  const start = await open('/dashboard');
  await page.locator('[data-figure="Restanțe totale"]').waitFor();
  await page.locator('.dash-debtors li').first().waitFor();
  await page.locator('.dash-pairs').first().waitFor();
  await page.locator('.dash-ranked').first().waitFor();
  await page.waitForFunction(() => !document.querySelector('.dash-placeholder'));
  await frames(page);
  const ms = Date.now() - start;
  await context.close();
  return ms;
}

async function service(path) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await api('GET', path, token);
    times.push(performance.now() - start);
  }
  return median(times);
}

async function series() {
  await page(); // warm-up
  const pages = [];
  for (let i = 0; i < RUNS; i++) pages.push(await page());
  return { page: median(pages), admin: await service('/dashboard/admin'), debtors: await service('/analytics/debtors?months=12') };
}

const small = await series();
const existing = (await api('GET', '/apartments?per_page=999', token)).total;
for (let n = existing; n < 1000; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
}
// 24 monthly charges for every added unit, each paid in the middle of the next month, except that every
// fifth unit has not paid its last four months; the balances follow the sheets.
const sql = `
.timeout 20000
BEGIN;
CREATE TEMP TABLE added AS SELECT id FROM apartments WHERE tenant_id = 1 AND is_active = 1 AND CAST(number AS INTEGER) >= 100;
WITH RECURSIVE m(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM m WHERE n < 24)
INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani)
SELECT 1, a.id, date('now', 'start of month', printf('-%d months', m.n - 1), '-1 day'), 'Întreținere', 20000 + (a.id % 7) * 1000, 0
FROM added a, m;
WITH RECURSIVE m(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM m WHERE n < 24)
INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani)
SELECT 1, a.id, date('now', 'start of month', printf('-%d months', m.n - 2), '+14 days'), 'Chitanța nr. ' || (a.id * 100 + m.n), 0, 20000 + (a.id % 7) * 1000
FROM added a, m WHERE a.id % 5 <> 0 OR m.n > 5;
UPDATE apartments SET balance_bani = (SELECT COALESCE(SUM(debit_bani - credit_bani), 0) FROM apartment_ledger l WHERE l.apartment_id = apartments.id)
WHERE id IN (SELECT id FROM added);
COMMIT;
`;
execFileSync('sqlite3', [db], { input: sql });
const large = await series();
await browser.close();

const units = (await api('GET', '/apartments?per_page=1', token)).total;
const f = (m) => `page ${m.page} ms, /dashboard/admin ${m.admin.toFixed(1)} ms, /analytics/debtors ${m.debtors.toFixed(1)} ms`;
console.log(`dashboard, ${existing} units: ${f(small)} (median of ${RUNS})`);
console.log(`dashboard, ${units} units with 24 months of sheets: ${f(large)} (median of ${RUNS})`);
console.log(`dashboard ratio (1,000 / ${existing}, page): ${(large.page / small.page).toFixed(2)} (target <= 2)`);
