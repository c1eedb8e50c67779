// Measures the receipts listing in headless Chromium against a running substitute service: one month
// holding 50 receipts and another holding 5,000, both issued through the API beforehand (cash, on the
// demo's units in turn), far from the demo's own months so nothing else is listed with them.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const YEAR = 2031;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;

const units = (await api('GET', '/apartments?per_page=500', token)).data.map((a) => a.id);

async function issue(month, count) {
  let next = 0;
  const worker = async () => {
    while (next < count) {
      const i = next++;
      const day = String(1 + (i % 28)).padStart(2, '0');
      const answer = await api('POST', '/receipts', token, {
        receipt_date: `${YEAR}-${String(month).padStart(2, '0')}-${day}`,
        apartment_id: units[i % units.length],
        payer_name: `Plătitor ${i + 1}`,
        amount: 10,
        description: 'Plată întreținere',
        payment_method: 'cash',
        items: [{ category: 'intretinere', amount: 10 }],
      });
      if (!answer.receipts) throw new Error(`receipt ${i + 1} refused: ${JSON.stringify(answer)}`);
    }
  };
  await Promise.all([worker(), worker(), worker(), worker()]);
}

const browser = await launchChromium();

async function measure(month) {
  const { context, page, open } = await signedInPage(browser, base, login);
  const start = await open(`/finance/receipts?year=${YEAR}&month=${month}`);
  await page.locator('[role="grid"] [role="row"][aria-rowindex="2"]').first().waitFor({ timeout: 120_000 });
  await frames(page);
  const firstRows = Date.now() - start;
  await context.close();
  return firstRows;
}

async function series(month) {
  await measure(month); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure(month));
  return all.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}

await issue(1, 50);
await issue(2, 5000);
const small = await series(1);
const large = await series(2);
await browser.close();

console.log(`receipts listing, 50 receipts: first rows ${small} ms (median of ${RUNS})`);
console.log(`receipts listing, 5,000 receipts: first rows ${large} ms (median of ${RUNS})`);
console.log(`receipts listing ratio (5,000 / 50, first rows): ${(large / small).toFixed(2)} (target <= 1.5)`);
