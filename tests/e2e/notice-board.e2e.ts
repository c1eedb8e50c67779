// The notice board end to end: an administrator publishes, schedules, pins, edits and withdraws a
// notice; refused forms store nothing; markup in a notice is shown as text; a withdrawal that fails
// after the new version went up says so.
import { test, expect, SERVICE_NOW, DEMO_TENANT_ID } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });

test.beforeEach(async ({ page }) => {
  // The browser's today is the service's, so "today" and the statuses agree with the seeded board.
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
});

const row = (page: Page, title: string) => page.getByRole('row').filter({ has: page.locator('.nb-title', { hasText: title }) });

async function titles(service: { api: (m: string, p: string, o: object) => Promise<{ body: any }> }, token: string): Promise<string[]> {
  const answer = await service.api('GET', '/notices?per_page=100', { token, tenant: DEMO_TENANT_ID });
  return answer.body.data.map((n: { title: string }) => n.title);
}

test('an administrator publishes, schedules, pins, edits and withdraws notices', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin', '/admin/notice-board');
  await expect(page.getByRole('heading', { name: 'Avizier online', level: 1 })).toBeVisible();
  await expect(page.getByRole('tab', { name: /Active și programate/ })).toContainText('10');
  await expect(page.getByRole('tab', { name: /Expirate/ })).toContainText('2');
  await expect(row(page, 'Verificarea instalației de gaz')).toContainText('Programat');
  await expect(row(page, 'Programul administrației')).toContainText('Fixat');

  // The refusals: nothing is sent while a message stands.
  await page.keyboard.press('n');
  let sheet = page.getByRole('dialog', { name: 'Anunț nou' });
  await sheet.getByLabel('Conținut').fill('Text fără titlu.');
  await sheet.getByRole('button', { name: 'Publică anunțul' }).click();
  await expect(sheet.getByText('Scrie un titlu.')).toBeVisible();
  await sheet.getByLabel('Titlu').fill('Schimbarea apometrelor');
  await sheet.getByLabel('Expiră la').fill('2026-03-16');
  await sheet.getByRole('button', { name: 'Publică anunțul' }).click();
  await expect(sheet.getByText('Data expirării trebuie să fie după data publicării.')).toBeVisible();
  expect(await titles(service, session.token)).not.toContain('Schimbarea apometrelor');

  // Published for tomorrow: scheduled, with what the preview promised.
  await sheet.getByLabel('Publică la').fill('2026-03-17');
  await sheet.getByLabel('Expiră la').fill('2026-03-31');
  await expect(sheet.getByText('Andrei Popescu · 17 martie 2026 · valabil până la 31 martie 2026')).toBeVisible();
  await sheet.getByRole('button', { name: 'Publică anunțul' }).click();
  await expect(page.getByText('Anunțul a fost publicat')).toBeVisible();
  await expect(row(page, 'Schimbarea apometrelor')).toContainText('Programat');
  await expect(row(page, 'Schimbarea apometrelor')).toContainText('31.03.2026');

  // Pinned: the new version leads the list and only one copy is left.
  await row(page, 'Schimbarea apometrelor').getByRole('button', { name: 'Fixează în capul listei' }).click();
  await expect(page.getByText('Anunțul e fixat în capul listei')).toBeVisible();
  await expect(row(page, 'Schimbarea apometrelor')).toContainText('Fixat');
  expect((await titles(service, session.token)).filter((t) => t === 'Schimbarea apometrelor')).toHaveLength(1);

  // Edited from a row click: one version left, with the new text; a double click publishes once.
  await row(page, 'Schimbarea apometrelor').locator('.nb-excerpt').click();
  sheet = page.getByRole('dialog', { name: 'Editează anunțul' });
  await expect(sheet.getByLabel('Publică la')).toHaveValue('2026-03-17');
  await expect(sheet.getByText('Anunță locatarii prin notificare')).toHaveCount(0);
  await sheet.getByLabel('Titlu').fill('Schimbarea apometrelor pe scara A');
  await sheet.getByRole('button', { name: 'Salvează modificările' }).dblclick();
  await expect(page.getByText('Anunțul a fost actualizat')).toBeVisible();
  await expect.poll(async () => (await titles(service, session.token)).filter((t) => t.startsWith('Schimbarea apometrelor'))).toEqual([
    'Schimbarea apometrelor pe scara A',
  ]);

  // Withdrawn after the confirmation.
  await row(page, 'Schimbarea apometrelor pe scara A').getByRole('button', { name: 'Retrage' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Retragi anunțul?' });
  await expect(confirm).toContainText('„Schimbarea apometrelor pe scara A” dispare din avizier pentru toți locatarii. Nu se poate anula.');
  await confirm.getByRole('button', { name: 'Retrage anunțul' }).click();
  await expect(page.getByText('Anunțul a fost retras')).toBeVisible();
  await expect(row(page, 'Schimbarea apometrelor pe scara A')).toHaveCount(0);
  expect(await titles(service, session.token)).not.toContain('Schimbarea apometrelor pe scara A');

  // Expired notices sit in their own tab, their pin disabled.
  await page.getByRole('tab', { name: /Expirate/ }).click();
  await expect(row(page, 'Întrerupere curent electric').getByRole('button', { name: 'Fixează în capul listei' })).toBeDisabled();
});

test('a notice written as markup shows its characters and runs nothing', async ({ page, signIn, service, consoleErrors }) => {
  const session = await service.session('admin');
  const markup = '<img src=x onerror="window.__ran=1">';
  const created = await service.api('POST', '/notices', {
    token: session.token,
    tenant: DEMO_TENANT_ID,
    body: { title: markup, content: `<b>gros</b> ${markup}` },
  });
  expect(created.status).toBe(201);
  await signIn(page, 'admin', '/admin/notice-board');
  await expect(page.locator('.nb-title', { hasText: markup })).toBeVisible();
  await expect(page.locator('.nb-excerpt', { hasText: `<b>gros</b> ${markup}` })).toBeVisible();
  await page.locator('.nb-title', { hasText: markup }).click();
  await expect(page.locator('.nb-preview__title')).toContainText(markup);
  expect(await page.locator('img[src="x"]').count()).toBe(0);
  expect(await page.evaluate(() => (window as unknown as { __ran?: number }).__ran)).toBeUndefined();
  expect(consoleErrors).toEqual([]);
});

test('an edit whose old version cannot be withdrawn says what was saved', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin', '/admin/notice-board');
  await page.route(/\/api\/v1\/notices\/\d+$/, (route) =>
    route.request().method() === 'DELETE'
      ? route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ message: 'Serviciul nu răspunde.' }) })
      : route.continue(),
  );
  await row(page, 'Deratizare în subsol').locator('.nb-title').click();
  const sheet = page.getByRole('dialog', { name: 'Editează anunțul' });
  await sheet.getByLabel('Titlu').fill('Deratizare în subsol și în boxe');
  await sheet.getByRole('button', { name: 'Salvează modificările' }).click();
  await expect(sheet.getByText('Varianta nouă a fost salvată, dar cea veche n-a putut fi retrasă: Serviciul nu răspunde. Retrage-o manual din listă.')).toBeVisible();
  const stored = await titles(service, session.token);
  expect(stored).toContain('Deratizare în subsol');
  expect(stored).toContain('Deratizare în subsol și în boxe');
  // Both versions are listed, and a second save replaces the new version rather than adding a third.
  await expect(row(page, 'Deratizare în subsol și în boxe')).toHaveCount(1);
  await page.unroute(/\/api\/v1\/notices\/\d+$/);
  await sheet.getByLabel('Titlu').fill('Deratizare în subsol și boxe');
  await sheet.getByRole('button', { name: 'Salvează modificările' }).click();
  await expect(page.getByText('Anunțul a fost actualizat')).toBeVisible();
  const after = (await titles(service, session.token)).filter((t) => t.startsWith('Deratizare'));
  expect(after.sort()).toEqual(['Deratizare în subsol', 'Deratizare în subsol și boxe']);
});
