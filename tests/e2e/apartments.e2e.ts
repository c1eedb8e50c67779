// The apartments register end to end: an administrator adds, edits, refuses a duplicate and
// deactivates a unit (the sidebar's apartment switcher follows), reads its account sheet; the balance and
// the totals stay in view at small widths; a committee member only reads; a failed save keeps everything
// typed.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';

// Wide enough for every column of the register, the low-priority ones included.
test.use({ viewport: { width: 1440, height: 900 } });

const rowOf = (page: Page, number: string) => page.locator(`[role="grid"] [data-apartment="${number}"]`);

test('an administrator adds, edits and deactivates a unit', async ({ page, signIn, service }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await expect(page.getByRole('heading', { name: 'Apartamente', level: 1 })).toBeVisible();
  await expect(page.getByText('Bloc Demo · Scara A')).toBeVisible();
  const switcherCount = page.getByTestId('apartment-switcher').locator('.dv-switcher__count');
  await expect(switcherCount).toHaveText('41');

  // New unit with an owner and declared persons, on staircase B.
  await page.getByRole('button', { name: /Adaugă apartament/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Apartament nou' });
  await sheet.getByLabel('Număr').fill('25A');
  await sheet.getByLabel('Scară').selectOption({ label: 'B' });
  await sheet.getByLabel('Etaj').fill('1.5');
  await sheet.getByLabel('Persoane declarate').fill('3');
  await sheet.getByLabel('Nume', { exact: true }).fill('Vasilescu');
  await sheet.getByRole('button', { name: /Adaugă apartamentul/ }).click();
  await expect(sheet.getByText('Etajul e un număr întreg (0 = parter, −1 = demisol).')).toBeVisible();
  await expect(sheet.getByText('Scrie prenumele proprietarului.')).toBeVisible();
  await sheet.getByLabel('Etaj').fill('6');
  await sheet.getByLabel('Prenume').fill('Irina');
  await sheet.getByRole('button', { name: /Adaugă apartamentul/ }).click();
  await expect(page.getByText('Apartamentul 25A a fost adăugat.')).toBeVisible();
  const unit = page.getByRole('dialog', { name: 'Apartamentul 25A' });
  await expect(unit).toBeVisible();
  await expect(switcherCount).toHaveText('42');
  await expect(unit.getByText('Persoane declarate')).toBeVisible();

  // It sits in its group, between 25 and 26.
  await expect(rowOf(page, '25A')).toBeVisible();
  const around = await page.locator('[role="grid"] [data-apartment]').evaluateAll((rows) => {
    const numbers = rows.map((r) => r.getAttribute('data-apartment'));
    const at = numbers.indexOf('25A');
    return [numbers[at - 1], numbers[at + 1]];
  });
  expect(around).toEqual(['25', '26']);
  const session = await service.session('admin');
  const record = (await service.api('GET', '/apartments?per_page=999', { token: session.token, tenant: '1' })).body.data.find(
    (a: { number: string }) => a.number === '25A',
  );
  expect(record.person_count).toBe(3);
  expect(record.residents[0].name).toBe('Vasilescu Irina');
  expect(record.staircase.name).toBe('B');

  // Edit: rooms and exemption.
  await unit.getByRole('button', { name: /Editează/ }).click();
  const edit = page.getByRole('dialog', { name: 'Editează apartamentul 25A' });
  await edit.getByLabel('Camere').fill('3');
  await edit.getByLabel('Număr').fill('21');
  await edit.getByRole('button', { name: /Salvează/ }).click();
  await expect(edit.getByText('Există deja apartamentul 21 pe această scară.')).toBeVisible();
  await edit.getByLabel('Număr').fill('25A');
  await edit.getByRole('button', { name: /Salvează/ }).click();
  await expect(page.getByText('Apartamentul 25A a fost salvat.')).toBeVisible();
  await expect(rowOf(page, '25A').getByRole('gridcell').nth(4)).toHaveText('3');

  // Deactivate with the typed number.
  const view = page.getByRole('dialog', { name: 'Apartamentul 25A' });
  await view.getByRole('button', { name: 'Șterge' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Ștergi apartamentul 25A?' });
  const button = confirm.getByRole('button', { name: 'Șterge apartamentul' });
  await expect(button).toBeDisabled();
  await confirm.getByLabel('Scrie „25A” ca să confirmi').fill(' 25a ');
  await expect(button).toBeDisabled();
  await confirm.getByLabel('Scrie „25A” ca să confirmi').fill(' 25A ');
  await button.click();
  await expect(page.getByText('Apartamentul 25A a fost dezactivat.')).toBeVisible();
  await expect(rowOf(page, '25A')).toHaveCount(0);
  // The switcher drops it without a reload.
  await expect(switcherCount).toHaveText('41');
  await page.getByTestId('apartment-switcher').click();
  await page.getByPlaceholder('Caută apartamentul…').fill('25A');
  await expect(page.getByText('Niciun apartament nu se potrivește.')).toBeVisible();
});

test('from 700 to 880 px the number, owner, balance and totals stay in view', async ({ page, signIn }) => {
  await page.setViewportSize({ width: 880, height: 700 });
  await signIn(page, 'admin', '/admin/apartments');
  const grid = page.getByRole('grid', { name: 'Apartamente' });
  for (const width of [880, 800, 700]) {
    await page.setViewportSize({ width, height: 700 });
    await expect(rowOf(page, '3')).toBeVisible();
    // Nothing hides behind a sideways scroll of the table, and the table ends inside the window.
    await expect.poll(() => grid.evaluate((el) => el.scrollWidth - el.clientWidth)).toBeLessThanOrEqual(0);
    await expect(grid).toBeInViewport({ ratio: 1 });
    for (const name of [/Număr/, /Proprietar/, /Sold lei/]) await expect(grid.getByRole('columnheader', { name })).toBeVisible();
    await expect(rowOf(page, '3').getByRole('gridcell').last()).toHaveText('742,33');
    await expect(grid.locator('.apt-foot [role="gridcell"]').last()).toHaveText('10.585,33');
  }
});

test('the groups keep the default order; sort by balance and back; the account sheet pages by 40', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await expect(rowOf(page, '1')).toBeVisible();
  const firstRows = await page.locator('[role="grid"] [data-apartment]').evaluateAll((rows) =>
    rows.slice(0, 4).map((r) => r.getAttribute('data-apartment')),
  );
  expect(firstRows).toEqual(['1', '2', '3', '4']);

  await page.getByRole('button', { name: /Sold lei/ }).click();
  await expect(page.getByRole('button', { name: 'Grupează după bloc' })).toBeVisible();
  await expect(page.getByText('Bloc Demo · Scara A')).toHaveCount(0);
  const balances = await page.locator('[role="grid"] [data-apartment]').evaluateAll((rows) =>
    rows.slice(0, 3).map((r) => r.querySelectorAll('[role="gridcell"]')[r.querySelectorAll('[role="gridcell"]').length - 1].textContent),
  );
  const values = balances.map((t) => Number((t ?? '').replace(/\./g, '').replace(',', '.')));
  expect(values[0]).toBeGreaterThanOrEqual(values[1]);
  await page.getByRole('button', { name: /Sold lei/ }).click();
  await page.getByRole('button', { name: /Sold lei/ }).click();
  await expect(page.getByText('Bloc Demo · Scara A')).toBeVisible();

  await rowOf(page, '1').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 1' });
  await sheet.getByRole('tab', { name: 'Fișa de cont' }).click();
  await expect(sheet.getByText('Sold final')).toBeVisible();
  await expect(sheet.locator('tbody tr')).toHaveCount(40);
  // The seeded sheet has a year of charges and receipts: 40 first, then the older ones on request.
  const more = sheet.getByRole('button', { name: /^Arată încă/ });
  const [, next, rest] = /^Arată încă (\d+) din (\d+) de intrări mai vechi$/.exec((await more.textContent()) ?? '') ?? [];
  expect(Number(next)).toBeGreaterThan(0);
  await more.click();
  await expect(sheet.locator('tbody tr')).toHaveCount(40 + Number(next));
  if (next === rest) await expect(more).toHaveCount(0);
});

test('a committee member reads the register without changing it', async ({ page, signIn }) => {
  await signIn(page, 'committee_member', '/admin/apartments');
  await expect(rowOf(page, '1')).toBeVisible();
  await expect(page.getByRole('button', { name: /Adaugă apartament/ })).toHaveCount(0);
  await rowOf(page, '2').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 2' });
  await expect(sheet.getByText('Tip', { exact: true })).toBeVisible();
  await expect(sheet.getByRole('button', { name: /Editează/ })).toHaveCount(0);
  await expect(sheet.getByRole('button', { name: 'Șterge' })).toHaveCount(0);
  await expect(sheet.getByRole('switch')).toHaveCount(0);
  await page.keyboard.press('e');
  await expect(page.getByRole('dialog', { name: /Editează apartamentul/ })).toHaveCount(0);
});

test('a failed save keeps everything typed', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await expect(rowOf(page, '1')).toBeVisible();
  await page.keyboard.press('n');
  const sheet = page.getByRole('dialog', { name: 'Apartament nou' });
  await sheet.getByLabel('Număr').fill('88');
  await sheet.getByLabel('Scară').selectOption({ label: 'A' });
  await sheet.getByLabel('Cotă-parte').fill('1,23456');
  await sheet.getByLabel('Nume', { exact: true }).fill('Marin');
  await sheet.getByLabel('Prenume').fill('Oana');
  // The service goes away while the form is open.
  await page.route('**/api/v1/apartments', (route) => (route.request().method() === 'POST' ? route.abort('failed') : route.continue()));
  await sheet.getByRole('button', { name: /Adaugă apartamentul/ }).click();
  await expect(sheet.getByRole('alert')).toBeVisible();
  await expect(sheet.getByLabel('Număr')).toHaveValue('88');
  await expect(sheet.getByLabel('Cotă-parte')).toHaveValue('1,23456');
  await expect(sheet.getByLabel('Nume', { exact: true })).toHaveValue('Marin');
  await expect(sheet.getByLabel('Prenume')).toHaveValue('Oana');
  // Back online, the same form goes through and the share is rounded to four decimals.
  await page.unroute('**/api/v1/apartments');
  let sent: Record<string, unknown> | null = null;
  page.on('request', (r) => {
    if (r.method() === 'POST' && r.url().endsWith('/api/v1/apartments')) sent = r.postDataJSON();
  });
  await sheet.getByRole('button', { name: /Adaugă apartamentul/ }).click();
  await expect(page.getByText('Apartamentul 88 a fost adăugat.')).toBeVisible();
  expect(sent).toMatchObject({ number: '88', shares: 1.2346 });
});
