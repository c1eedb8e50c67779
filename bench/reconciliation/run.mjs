// Measures the reconciliation against a running substitute service: MT940 statements of the primary
// account with a small and a large number of incoming lines (each naming a demo unit in turn, with
// amounts that match no debt exactly, so all are scored and none posted), uploaded and processed
// through the API (service time per line), then each statement opened from the list in headless
// Chromium (time from the click to its first lines painted).
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const RUNS = 5;
const SMALL = 100;
const LARGE = Number(process.env.LINES) || 2000;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;

const accounts = (await api('GET', '/bank-accounts', token)).data;
const iban = accounts.find((a) => a.is_primary).iban.replace(/\s/g, '');
const units = (await api('GET', '/apartments?per_page=500', token)).data.map((a) => a.number);

function statement(tag, count) {
  const lines = [];
  for (let i = 0; i < count; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    const bani = 1000 + i * 7 + 3;
    const amount = `${Math.floor(bani / 100)},${String(bani % 100).padStart(2, '0')}`;
    lines.push(`:61:2011${day}11${day}C${amount}NTRFNONREF//${tag}-${i}\r\n:86:Intretinere ap ${units[i % units.length]} plata ${i}\r\n`);
  }
  return `:20:${tag}\r\n:25:${iban}/RON\r\n:60F:C201101RON0,00\r\n${lines.join('')}:62F:C201130RON0,00\r\n-\r\n`;
}

async function upload(name, text) {
  const form = new FormData();
  form.append('file', new Blob([text], { type: 'text/plain' }), name);
  const r = await fetch(`${base}/api/v1/reconciliation/upload`, {
    method: 'POST', headers: { authorization: `Bearer ${token}`, 'x-tenant-id': '1', accept: 'application/json' }, body: form,
  });
  const answer = await r.json();
  if (!answer.data?.id) throw new Error(`upload refused: ${JSON.stringify(answer)}`);
  const start = performance.now();
  const processed = await api('POST', `/reconciliation/${answer.data.id}/process`, token, {});
  const ms = performance.now() - start;
  if (processed.stats?.inserted !== (text.match(/:61:/g) ?? []).length) throw new Error(`processing: ${JSON.stringify(processed)}`);
  return ms;
}

const smallMs = await upload('bench-mic.sta', statement('BS', SMALL));
const largeMs = await upload('bench-mare.sta', statement('BL', LARGE));

const browser = await launchChromium();
async function measure(fileName) {
  const { context, page, open } = await signedInPage(browser, base, login);
  await open('/admin/reconciliation');
  const row = page.getByRole('grid', { name: 'Extrase' }).getByRole('row').filter({ hasText: fileName });
  await row.waitFor({ timeout: 120_000 });
  await frames(page);
  const start = Date.now();
  await row.click();
  await page.locator('[role="grid"][aria-label="Liniile extrasului"] [role="row"][aria-rowindex="2"]').first().waitFor({ timeout: 120_000 });
  await frames(page);
  const ms = Date.now() - start;
  await context.close();
  return ms;
}
async function series(fileName) {
  await measure(fileName); // warm-up
  const all = [];
  for (let i = 0; i < RUNS; i++) all.push(await measure(fileName));
  return all.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}
const smallView = await series('bench-mic.sta');
const largeView = await series('bench-mare.sta');
await browser.close();

const perSmall = smallMs / SMALL, perLarge = largeMs / LARGE;
console.log(`reconciliation processing, ${SMALL} lines: ${smallMs.toFixed(0)} ms (${perSmall.toFixed(2)} ms per line)`);
console.log(`reconciliation processing, ${LARGE} lines: ${largeMs.toFixed(0)} ms (${perLarge.toFixed(2)} ms per line)`);
console.log(`reconciliation processing ratio (per line, ${LARGE} / ${SMALL}): ${(perLarge / perSmall).toFixed(2)} (target <= 1.5)`);
console.log(`statement view, ${SMALL} lines: first lines ${smallView} ms (median of ${RUNS})`);
console.log(`statement view, ${LARGE} lines: first lines ${largeView} ms (median of ${RUNS})`);
console.log(`statement view ratio (${LARGE} / ${SMALL}, first lines): ${(largeView / smallView).toFixed(2)} (target <= 1.5)`);
