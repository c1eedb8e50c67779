// Measures the announcements list in headless Chromium against a running substitute service: with
// 100 messages first, then after sending messages up to 5,000 through the API.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const api = serviceApi(base);

const login = await signInAdmin(api);
const token = login.token;

const TYPES = ['announcement', 'notice', 'reminder', 'maintenance'];
const PRIORITIES = ['normal', 'important', 'urgent'];
// Sends messages until the administrator sees `target` announcements, eight calls at a time.
async function fillTo(target) {
  const have = (await api('GET', '/messages?per_page=1', token)).total;
  const todo = Array.from({ length: Math.max(0, target - have) }, (_, i) => have + i);
  while (todo.length > 0) {
    await Promise.all(todo.splice(0, 8).map((n) => api('POST', '/messages', token, {
      type: TYPES[n % TYPES.length],
      priority: PRIORITIES[n % PRIORITIES.length],
      subject: `Anunțul de test ${n}`,
      body: `Textul anunțului ${n}, pe care îl primesc locatarii blocului. Scara ${n % 2 ? 'A' : 'B'}.`,
      target_type: 'all',
      send_notification: false,
    })));
  }
}

const browser = await launchChromium();

async function measure() {
  const { context, page, open } = await signedInPage(browser, base, login);
  // The shell is warm (signedInPage); only the screen is timed.
  const start = await open('/messages');
  await page.locator('.msg-subject').first().waitFor();
  await frames(page);
  const firstRows = Date.now() - start;
  await page.locator('.dv-result-count').waitFor();
  await page.waitForFunction(() => !document.body.textContent?.includes('Se încarcă restul…'));
  await frames(page);
  const complete = Date.now() - start;
  const rows = await page.evaluate(() => document.querySelector('.dv-result-count')?.textContent ?? '');
  const filterStart = Date.now();
  await page.getByLabel('Tip').selectOption({ label: 'Memento' });
  await page.waitForFunction(() => /\bdin\b/.test(document.querySelector('.dv-result-count')?.textContent ?? ''));
  await frames(page);
  const filter = Date.now() - filterStart;
  await context.close();
  return { firstRows, complete, filter, rows };
}

async function series() {
  await measure(); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure());
  const median = (k) => all.map((m) => m[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  return { firstRows: median('firstRows'), complete: median('complete'), filter: median('filter'), rows: all[0].rows };
}

await fillTo(100);
const small = await series();
await fillTo(5000);
const large = await series();
await browser.close();

const line = (m) => `first rows ${m.firstRows} ms, complete list ${m.complete} ms, filter ${m.filter} ms (median of ${RUNS})`;
console.log(`messages, ${small.rows}: ${line(small)}`);
console.log(`messages, ${large.rows}: ${line(large)}`);
const ratio = (k) => (large[k] / Math.max(1, small[k])).toFixed(2);
console.log(`messages ratios (5,000 / 100): first rows ${ratio('firstRows')} (target <= 1.5), complete list ${ratio('complete')}, filter ${ratio('filter')}`);
