// Consumption conventions and the consumption history end to end: an administrator creates
// conventions for several apartments (one already has one, so creating waits until it is skipped),
// edits, ends and deletes them and exports the list; the apartment sheet's tab and the readings
// grid open the same conventions; an apartment whose month jumped shows it in every view of its
// history, and a resident reads their own.
import { readFileSync } from 'node:fs';
import { test, expect, SERVICE_NOW } from './fixtures';

test.use({ viewport: { width: 1440, height: 900 } });
test.setTimeout(90_000);

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
});

const row = (page: import('@playwright/test').Page, number: string) =>
  page.getByRole('row').filter({ hasText: new RegExp(`^Ap\\. ${number}( ·|Apă)`) });

test('conventions for several apartments: a conflict skipped, then edited, ended, deleted and exported', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/consumptions?view=conventions');
  await expect(page.getByRole('heading', { name: 'Consumuri', level: 1 })).toBeVisible();
  await expect(row(page, '5')).toContainText('4,5 mc / lună');

  await page.getByRole('button', { name: 'Convenție nouă' }).click();
  const sheet = page.getByRole('dialog', { name: 'Convenție de consum în masă' });
  await sheet.getByLabel('Contor / utilitate').selectOption({ label: 'Apă rece (mc)' });
  for (const n of ['5', '9', '10'])
    await sheet.locator('.cv-apt-row').filter({ has: page.getByText(new RegExp(`^Apartamentul ${n}( ·|$)`)) }).getByRole('checkbox').check();
  await expect(sheet.getByText('3 apartamente alese')).toBeVisible();
  await sheet.getByLabel('Cantitate pe lună (mc)').fill('3,5');
  await sheet.getByRole('textbox', { name: 'Motiv' }).fill('Contor defect');

  // Unit 5 already has a convention: nothing is created until it is skipped.
  await expect(sheet.getByText('1 apartament are deja o convenție pe aceeași utilitate în perioada aleasă.', { exact: false })).toBeVisible();
  const create = sheet.getByRole('button', { name: 'Creează 2 convenții' });
  await expect(create).toBeDisabled();
  await expect(sheet.getByText('Total 7,000 mc / lună')).toBeVisible();
  await sheet.getByRole('switch', { name: 'Sari peste apartamentele cu conflict' }).click();
  await expect(create).toBeEnabled();
  await create.click();
  await expect(page.getByText('2 convenții create')).toBeVisible();
  await expect(page.getByText('1 sărite (conflicte)')).toBeVisible();
  await expect(sheet).toBeHidden();
  await expect(row(page, '9')).toContainText('3,5 mc / lună');

  // Edit: a value that does not read is refused under the field, then the new value is saved.
  await row(page, '9').getByRole('button', { name: 'Modifică convenția' }).click();
  const edit = page.getByRole('dialog', { name: /Modifică convenția · Ap\. 9/ });
  await edit.getByLabel('Cantitate pe lună (mc)').fill('patru');
  await edit.getByRole('button', { name: 'Salvează' }).click();
  await expect(edit.getByText('Introdu un număr, 0 sau mai mare.')).toBeVisible();
  await edit.getByLabel('Cantitate pe lună (mc)').fill('4');
  await edit.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Convenția a fost modificată')).toBeVisible();
  await expect(row(page, '9')).toContainText('4 mc / lună');

  // End: the last month billed on it is the current one.
  await row(page, '10').getByRole('button', { name: 'Încheie' }).click();
  const end = page.getByRole('dialog', { name: /Încheie convenția · Ap\. 10/ });
  await end.getByLabel('Observație (opțional)').fill('contor montat');
  await end.getByRole('button', { name: 'Încheie' }).click();
  await expect(page.getByText('Ultima lună facturată pe convenție: mar. 2026')).toBeVisible();
  await expect(row(page, '10')).toContainText('mar. 2026 – mar. 2026');

  // Delete asks first.
  await row(page, '9').getByRole('button', { name: 'Șterge convenția' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Ștergi convenția?' });
  await confirm.getByRole('button', { name: 'Șterge convenția' }).click();
  await expect(page.getByText('Convenția a fost ștearsă')).toBeVisible();
  await expect(row(page, '9')).toHaveCount(0);

  // Export: the rows shown, with the header and a byte-order mark.
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Exportă CSV' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('conventii-consum-2026-03-16.csv');
  const text = readFileSync(await file.path(), 'utf-8');
  expect(text.charCodeAt(0)).toBe(0xfeff);
  const lines = text.slice(1).split('\r\n');
  expect(lines[0]).toBe('Apartament;Utilitate;Regulă;Cantitate;Unitate;Luna referință;Cantitate luna referință;De la;Până la;Stare;Motiv;Aprobat de;Data aprobării;Creat de');
  expect(lines).toHaveLength(3);
  expect(lines.find((l) => l.startsWith('Ap. 10'))).toContain(';Cantitate fixă;3,5;mc/lună;2026-03;3,5;2026-03;2026-03;Activă;');
  await expect(page.getByText('Lista convențiilor a fost exportată')).toBeVisible();
});

test('the apartment sheet lists its conventions and the readings grid opens the sheet for the selected apartment', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await page.locator('[role="grid"] [data-apartment="5"]').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 5' });
  await sheet.getByRole('tab', { name: 'Convenții' }).click();
  await expect(sheet.getByText('4,5 mc / lună')).toBeVisible();
  await expect(sheet.getByText('Hotărârea AGA nr. 3/2025')).toBeVisible();
  await expect(sheet.getByRole('button', { name: 'Modifică', exact: true })).toBeVisible();

  await page.goto('/admin/bulk-readings?year=2026&month=3');
  const grid = page.getByRole('grid', { name: 'Citiri contoare' });
  await expect(grid.locator('[data-apartment]').first()).toBeVisible();
  await grid.locator('[data-apartment]').first().locator('[data-cell="consumption"]').first().click();
  await page.getByRole('button', { name: 'Convenție de consum…' }).click();
  const create = page.getByRole('dialog', { name: 'Convenție de consum în masă' });
  await expect(create.getByText('1 apartament ales')).toBeVisible();
  await expect(create.getByLabel('De la luna: luna')).toHaveValue('03');
});

test('an apartment whose month jumped shows it in its checks, chart and table; a resident reads their own', async ({ page, signIn, service }) => {
  const session = await service.session('admin');
  const units = (await service.api('GET', '/apartments?per_page=500', { token: session.token, tenant: '1' })).body.data as { id: number; number: string }[];
  // The demo's jump is in the eighth apartment by id, in the current month.
  const jumped = [...units].sort((a, b) => a.id - b.id)[7];
  await signIn(page, 'admin', '/consumptions');
  await expect(page.getByRole('heading', { name: 'Consumuri', level: 1 })).toBeVisible();
  await page.getByLabel('Apartament', { exact: true }).selectOption(String(jumped.id));
  const checks = page.getByRole('region', { name: 'De verificat' });
  await expect(checks.getByText('consum neobișnuit').first()).toBeVisible();
  await expect(checks).toContainText('Martie 2026');
  await expect(page.getByRole('region', { name: 'Evoluția consumului' }).locator('.cs-bar--warn').first()).toBeVisible();
  const table = page.getByRole('grid', { name: 'Istoricul citirilor' });
  await expect(table.getByRole('row').filter({ hasText: 'Martie 2026' }).first()).toBeVisible();
  await expect(page.getByRole('region', { name: 'Contoarele apartamentului' })).toContainText('ultimul index înregistrat');

  // A resident reads their own history, without the association's conventions.
  await signIn(page, 'resident', '/consumptions');
  await expect(page.getByRole('region', { name: 'Contoarele apartamentului' })).toBeVisible();
  await expect(page.getByRole('grid', { name: 'Istoricul citirilor' })).toBeVisible();
  await expect(page.getByRole('radio', { name: 'Convenții de consum' })).toHaveCount(0);
});
