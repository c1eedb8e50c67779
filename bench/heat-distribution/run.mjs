// Measures the heat preview in headless Chromium against a running substitute service: a thermal-surface
// configuration over the demo's 40 apartments, then one over 1,000 apartments added through the API.
import { frames, launchChromium, serviceApi, signedInPage, signInAdmin } from '../lib/browser.mjs';

const base = process.argv[2];
const PREVIEW_DELAY_MS = 450;
const api = serviceApi(base);
const login = await signInAdmin(api);
const token = login.token;
const browser = await launchChromium();

async function allApartments() {
  const out = [];
  for (let page = 1; ; page++) {
    const answer = await api('GET', `/apartments?per_page=500&page=${page}`, token);
    out.push(...answer.data);
    if (page >= (answer.last_page ?? 1)) return out;
  }
}

async function configuration(name) {
  const apartments = await allApartments();
  const lines = apartments.map((a) => ({
    apartment_id: a.id, status: 'connected', set_value: Number(a.surface_mp) || 50, useful_area: Number(a.surface_mp) || 50,
  }));
  const saved = await api('POST', '/heat-distribution/configs', token, {
    name, method: 'ordin483_set', total_heated_area: 0, common_area_set: 150, substation_loss_percent: 2, settings: {}, apartments: lines,
  });
  return { id: saved.id, lines: lines.length };
}

async function measure(name) {
  const { context, page, open } = await signedInPage(browser, base, login);
  await open('/finance/heat-distribution');
  await page.getByRole('tab', { name: new RegExp(`^${name} #`) }).click();
  await page.getByText(/calcul(e)? salvat|Nu s-a calculat nicio lună/).first().waitFor();
  await page.getByRole('button', { name: 'Calculează luna' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Calculează repartizarea lunii' });
  await dialog.getByLabel('Energie totală').fill('10,5');
  const cost = dialog.getByLabel('Cost total');
  // 525 → 5250 on the last keystroke: the amount really changes, so a new preview is asked.
  await cost.fill('525');
  // The keystroke is timed inside the page, so the driver's own delay in sending it is not counted.
  await page.evaluate(() => addEventListener('keydown', () => { window.lastKeyAt = Date.now(); }, { capture: true, once: true }));
  await cost.press('0');
  await dialog.getByText('Suma apartamentelor = totalul facturii (5.250,00 lei), la ban.').waitFor({ timeout: 60_000 });
  await frames(page);
  const paintedAt = await page.evaluate(() => Date.now());
  const start = await page.evaluate(() => window.lastKeyAt);
  const elapsed = paintedAt - start - PREVIEW_DELAY_MS;
  await context.close();
  return elapsed;
}

const small = await configuration('Bench mic');
const smallMs = await measure('Bench mic');
const existing = (await api('GET', '/apartments?per_page=1', token)).total;
for (let n = existing; n < 1000; n++) {
  await api('POST', '/apartments', token, { number: String(100 + n), staircase_id: 1 + (n % 2), floor: n % 10, rooms: 2 + (n % 3), surface_mp: 50 + (n % 40), shares: 0.1 });
}
const large = await configuration('Bench mare');
const largeMs = await measure('Bench mare');
await browser.close();

console.log(`heat preview, ${small.lines} lines: ${smallMs} ms from the last keystroke to the reconciliation painted (450 ms wait excluded, one run)`);
console.log(`heat preview, ${large.lines} lines: ${largeMs} ms from the last keystroke to the reconciliation painted (450 ms wait excluded, one run)`);
console.log(`heat preview ratio (1,000 / 40): ${(largeMs / Math.max(1, smallMs)).toFixed(2)} (target <= 1.5)`);
