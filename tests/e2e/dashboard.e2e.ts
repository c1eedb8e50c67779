// The home screen end to end: the administrator's figures are the service's and the register's, a unit
// added elsewhere shows after "Reîmprospătează", a return to the window re-reads with fresh=1 only after
// a save, one failing analysis leaves the others drawn, and the resident's view.
import { test, expect, SERVICE_NOW, DEMO_TENANT_ID } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
});

const lei = (n: number) => new Intl.NumberFormat('ro-RO', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(n);
const figure = (page: Page, label: string) => page.locator(`[data-figure="${label}"]`);

test('the administrator sees the service\'s figures, which agree with the register', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin');
  const opts = { token: session.token, tenant: DEMO_TENANT_ID };
  const summary = (await service.api('GET', '/dashboard/admin', opts)).body.data;
  const register = (await service.api('GET', '/apartments?per_page=999', opts)).body.data as { balance: number }[];
  const owed = register.filter((a) => a.balance > 0.005);
  expect(summary.kpis.outstanding_total).toBeCloseTo(owed.reduce((s, a) => s + a.balance, 0), 2);
  expect(summary.kpis.debtor_apartments).toBe(owed.length);
  expect(summary.kpis.apartments).toBe(register.length);

  await expect(page.getByRole('heading', { name: 'Acasă', level: 1 })).toBeVisible();
  await expect(page.getByText(`luna de lucru: ${summary.period.label}`)).toBeVisible();
  await expect(figure(page, 'Restanțe totale')).toContainText(lei(summary.kpis.outstanding_total));
  await expect(figure(page, 'Datornici')).toContainText(String(owed.length));
  await expect(figure(page, 'Datornici')).toContainText('din 41 de apartamente');
  await expect(figure(page, 'Facturat')).toContainText(lei(summary.kpis.billed_this_month));
  await expect(figure(page, 'Datorii furnizori')).toContainText(lei(summary.kpis.supplier_debt));
  await expect(figure(page, 'Sold casă')).toContainText('nu se ține registru de casă');
  // The checklist reads each step from the service; debts older than 90 days come first.
  await expect(page.getByRole('heading', { name: /Închiderea lunii/ })).toBeVisible();
  await expect(page.getByText('3 din 7 pași gata')).toBeVisible();
  await expect(page.getByRole('button', { name: /Indexuri 40 din 40/ })).toBeVisible();
  await expect(page.getByRole('button', { name: /Liste generate Încă negenerate/ })).toBeVisible();
  await expect(page.getByText('Restanțe mai vechi de 90 de zile')).toBeVisible();
  const debtors = page.locator('section', { has: page.getByRole('heading', { name: 'Top datornici' }) });
  await expect(debtors).toContainText(`${lei(summary.kpis.outstanding_total)} lei`);
  await expect(debtors).toContainText('peste 90 de zile');
});

test('a unit added elsewhere shows after "Reîmprospătează"; a return to the window re-reads only after a save', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin');
  const opts = { token: session.token, tenant: DEMO_TENANT_ID };
  await expect(figure(page, 'Facturat')).toContainText('41 de apartamente');
  const stairs = (await service.api('GET', '/messages/staircases', opts)).body.data as { id: number; name: string }[];
  const added = await service.api('POST', '/apartments', { ...opts, body: { number: '99', staircase_id: stairs.find((s) => s.name === 'B')!.id } });
  expect(added.status).toBe(201);

  const fresh = page.waitForRequest((r) => r.url().includes('/dashboard/admin?fresh=1'));
  await page.getByRole('button', { name: /Reîmprospătează/ }).click();
  await fresh;
  await expect(figure(page, 'Facturat')).toContainText('42 de apartamente');

  // Coming back without a save reads nothing; after a save (the marker every write leaves) it reads fresh.
  const reads: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/dashboard/admin')) reads.push(r.url());
  });
  const comeBack = () => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await comeBack();
  await page.waitForTimeout(500);
  expect(reads).toEqual([]);
  await page.evaluate(() => sessionStorage.setItem('domusvera.dashboardDirty', '1'));
  await comeBack();
  await expect.poll(() => reads.length).toBe(1);
  expect(reads[0]).toContain('fresh=1');
  expect(await page.evaluate(() => sessionStorage.getItem('domusvera.dashboardDirty'))).toBeNull();
});

test('one analysis failing leaves the others drawn, and its retry draws it', async ({ page, signIn }) => {
  let fail = true;
  await page.route('**/api/v1/analytics/expenses**', (route) =>
    fail
      ? route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ message: 'Analiza cheltuielilor nu a răspuns.' }) })
      : route.continue(),
  );
  await signIn(page, 'admin');
  const panel = (title: string) => page.locator('section', { has: page.getByRole('heading', { name: title, exact: true }) });
  await expect(panel('Cheltuieli pe categorii')).toContainText('Analiza cheltuielilor nu a răspuns.');
  await expect(panel('Top datornici').getByText(/^Ap\. /).first()).toBeVisible();
  await expect(panel('Încasat față de facturat').getByText('Cum s-a încasat')).toBeVisible();
  await expect(figure(page, 'Restanțe totale')).toBeVisible();
  fail = false;
  await panel('Cheltuieli pe categorii').getByRole('button', { name: 'Încearcă din nou' }).click();
  await expect(panel('Cheltuieli pe categorii')).toContainText('Căldură');
});

test('the resident sees their own apartment', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'resident');
  const mine = (await service.api('GET', '/dashboard', { token: session.token, tenant: DEMO_TENANT_ID })).body.data;
  expect((await service.api('GET', '/dashboard/admin', { token: session.token, tenant: DEMO_TENANT_ID })).status).toBe(403);
  await expect(page.getByText(/apartamentul 5/)).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Apartamentul tău' })).toBeVisible();
  await expect(page.getByText('Sold curent').locator('..')).toContainText(lei(mine.current_balance));
  await expect(page.getByRole('heading', { name: 'Întreținerea ta, lună de lună' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Ultimele plăți' })).toBeVisible();
  await expect(page.getByText('Cifrele asociației')).toHaveCount(0);
});

test('screenshots of both views, light and dark, wide and narrow', async ({ page, signIn }) => {
  test.skip(!process.env.DASHBOARD_SHOTS, 'screenshots only on request');
  for (const role of ['admin', 'resident'] as const) {
    await signIn(page, role);
    await expect(page.getByRole('heading', { name: 'Acasă', level: 1 })).toBeVisible();
    await page.waitForTimeout(1500);
    for (const theme of ['light', 'dark'] as const) {
      for (const width of [1440, 700]) {
        await page.setViewportSize({ width, height: role === 'admin' ? (width < 1000 ? 4200 : 2600) : 1600 });
        await page.emulateMedia({ colorScheme: theme });
        await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
        await page.waitForTimeout(300);
        await page.screenshot({ path: `/tmp/msg/shots/${role}-${theme}-${width}.png`, fullPage: true });
      }
    }
  }
});
