// The month's readings grid end to end: an administrator types readings with the keyboard (an
// unreadable value refused, a month change asked first) and saves them; a value retyped over a
// saved reading goes through the one-meter call; a reading is corrected and then deleted with its
// reason; the jump to the first apartment without a reading, and a save that cannot reach the
// service keeps what was typed; the month's meters are prepared for the import; a committee member
// reads the grid without the import actions.
import { test, expect } from './fixtures';

test.use({ viewport: { width: 1440, height: 900 } });

test('an administrator types readings with the keyboard and saves them', async ({ page, signIn, service }) => {
  await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  await expect(page.getByRole('heading', { name: 'Citiri contoare', level: 1 })).toBeVisible();
  const grid = page.getByRole('grid', { name: 'Citiri contoare' });
  await expect(grid.locator('[data-apartment]').first()).toBeVisible();

  // An unreadable value is marked and stops the save.
  await grid.focus();
  await page.keyboard.press('Enter');
  const input = grid.locator('input.mr-input');
  await expect(input).toBeFocused();
  await page.keyboard.type('abc');
  await expect(input).toHaveAttribute('aria-invalid', 'true');
  await page.keyboard.press('Control+s');
  await expect(page.getByText('Corectează indexul marcat cu roșu înainte de salvare.')).toBeVisible();

  // Consumption mode: two values, Tab between them, then Enter.
  await page.keyboard.press('Escape');
  await page.getByRole('radio', { name: 'Consum' }).click();
  await grid.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.type('1,5');
  await page.keyboard.press('Tab');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Salvează (2)' })).toBeVisible();

  // Changing the month asks first; "no" keeps the month and the values.
  await page.getByLabel('Luna', { exact: true }).selectOption({ label: 'Aprilie' });
  await expect(page.getByText('Ai 2 citiri necompletate nesalvate. Schimbarea lunii le pierde. Continui?')).toBeVisible();
  await page.getByRole('button', { name: 'Renunță' }).last().click();
  await expect(page.getByLabel('Luna', { exact: true })).toHaveValue('3');

  await page.getByRole('button', { name: 'Salvează (2)' }).click();
  await expect(page.getByText('2 citiri salvate')).toBeVisible();
  const session = await service.session('admin');
  const rows = (await service.api('GET', '/meters/grid?year=2026&month=3&limit=1', { token: session.token, tenant: '1' })).body.data;
  const consumptions = rows[0].meters.map((m: { consumption?: number }) => m.consumption).filter((c: unknown) => c !== undefined);
  expect(consumptions.sort()).toEqual([1.5, 2]);
});

test('a retyped reading is updated alone, then corrected and deleted with a reason', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=2');
  const grid = page.getByRole('grid', { name: 'Citiri contoare' });
  await expect(grid.locator('[data-apartment]').first()).toBeVisible();
  await page.getByRole('radio', { name: 'Consum' }).click();
  await grid.focus();
  await page.keyboard.press('Enter');
  await expect(grid.locator('input.mr-input')).toBeFocused();
  await page.keyboard.type('3');
  const updated = page.waitForRequest((r) => r.method() === 'POST' && /\/meters\/\d+\/readings$/.test(r.url()));
  await page.keyboard.press('Control+s');
  await updated;
  await expect(page.getByText('1 citire salvată')).toBeVisible();

  // The same cell: correct it, then delete it.
  await grid.locator('[data-apartment]').first().locator('[data-cell="consumption"]').first().click();
  await page.getByRole('button', { name: 'Corectează / șterge citirea' }).click();
  const dialog = page.getByRole('dialog', { name: 'Corectează / șterge citirea' });
  const index = dialog.getByLabel(/Index corectat/);
  await expect(index).not.toHaveValue('');
  const value = Number((await index.inputValue()).replace(',', '.'));
  await index.fill(String(value + 0.5).replace('.', ','));
  await dialog.getByRole('button', { name: 'Salvează corecția' }).click();
  await expect(dialog.getByText('Motivul corecției este obligatoriu (cel puțin 3 caractere).')).toBeVisible();
  await dialog.getByLabel('Motivul corecției / ștergerii').fill('greșeală de tastare');
  await dialog.getByRole('button', { name: 'Salvează corecția' }).click();
  await expect(page.getByText('Citirea a fost corectată')).toBeVisible();

  await grid.locator('[data-apartment]').first().locator('[data-cell="consumption"]').first().click();
  await page.getByRole('button', { name: 'Corectează / șterge citirea' }).click();
  await dialog.getByLabel('Motivul corecției / ștergerii').fill('citire dublată');
  await dialog.getByRole('button', { name: 'Șterge citirea' }).click();
  await expect(page.getByText('Citirea a fost ștearsă')).toBeVisible();
  await expect(grid.locator('[data-apartment]').first().getByText('lipsă').first()).toBeVisible();
});

test('jumps to the first apartment without a reading; a save that cannot reach the service keeps the value', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  const grid = page.getByRole('grid', { name: 'Citiri contoare' });
  await expect(grid.locator('[data-apartment]').first()).toBeVisible();
  await page.getByRole('button', { name: 'Salt la primul fără citire' }).click();
  const input = grid.locator('input.mr-input');
  await expect(input).toBeFocused();
  const row = grid.locator('[data-apartment]').filter({ has: page.locator('input.mr-input') });
  await expect(row.getByText('lipsă').first()).toBeVisible();

  // Every call of the save fails on the network: after its retries nothing is saved and the value stays.
  await page.route('**/api/v1/meters/readings/import-confirm', (route) => route.abort());
  await page.keyboard.type('99999');
  await page.keyboard.press('Control+s');
  await expect(page.getByText('Nicio citire nu a fost salvată')).toBeVisible({ timeout: 10_000 });
  await expect(page.getByRole('button', { name: 'Salvează (1)' })).toBeVisible();
  await expect(row.locator('input.mr-input')).toHaveValue('99999');
  await expect(row.locator('.mr-typed')).toHaveCount(1); // its consumption, against the last index
});

test('a spreadsheet of readings is matched to the month\'s meters, reviewed and saved', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  await expect(page.getByRole('grid', { name: 'Citiri contoare' }).locator('[data-apartment]').first()).toBeVisible();
  await page.getByRole('button', { name: 'Importă citiri' }).click();
  const panel = page.getByRole('dialog', { name: 'Importă citiri' });
  // Consumptions only: each index is the meter's last one plus the consumption. Apartment 7's hot
  // water is already read this month, apartment 11 has two cold-water meters, 99 does not exist, and
  // the total row is not a reading.
  const csv = 'Apartament;Tip contor;Consum\r\n6;Apă rece;3,5\r\n7;Apă caldă;2\r\n11;Apă rece;1\r\n99;Apă rece;1\r\nTOTAL;;7,5\r\n';
  await panel.getByLabel('Alege fișierul cu citiri').setInputFiles({ name: 'citiri.csv', mimeType: 'text/csv', buffer: Buffer.from(csv, 'utf-8') });
  // Titles without a serial or an index score low: the columns are shown for a check first.
  await expect(panel.getByText('Primele rânduri din fișier')).toBeVisible();
  await panel.getByRole('button', { name: 'Continuă la verificare' }).click();
  const table = panel.getByRole('table', { name: 'Rândurile fișierului' });
  await expect(table.locator('tbody tr')).toHaveCount(4);
  await expect(table.locator('tr', { hasText: 'Contor negăsit' })).toContainText('99');
  await expect(table.locator('tr', { hasText: 'Ambiguu' })).toContainText('11');
  const existing = table.locator('tr', { hasText: 'Există deja' });
  await expect(existing).toContainText('AC-');
  await existing.getByRole('button', { name: 'Înlocuiește' }).click();
  await panel.getByRole('button', { name: /^Salvează 2 citiri$/ }).click();
  const confirm = page.getByRole('dialog', { name: /^Se salvează 2 citiri/ });
  await expect(confirm).toContainText('1 citire existentă va fi înlocuită.');
  await confirm.getByRole('button', { name: 'Salvează 2', exact: true }).click();
  await expect(panel.getByText('2 citiri salvate pentru martie 2026.', { exact: false })).toBeVisible();
  await panel.getByRole('button', { name: 'Închide' }).last().click();
  await expect(panel).toHaveCount(0);
});

test('a committee member reads the grid without the import actions', async ({ page, signIn }) => {
  await signIn(page, 'committee_member', '/admin/bulk-readings?year=2026&month=3');
  await expect(page.getByRole('grid', { name: 'Citiri contoare' }).locator('[data-apartment]').first()).toBeVisible();
  await expect(page.getByRole('button', { name: 'Import contoare' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Importă citiri' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: /^Salvează/ })).toHaveCount(0);
});

test('new meters are read from a spreadsheet, checked, and the accepted ones created', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  await expect(page.getByRole('grid', { name: 'Citiri contoare' }).locator('[data-apartment]').first()).toBeVisible();
  await page.getByRole('button', { name: 'Import contoare' }).click();
  const dialog = page.getByRole('dialog', { name: 'Import contoare' });
  // A title above the header; row 4 repeats row 3's gas serial, row 5 names no apartment of the association.
  const csv = 'Contoare gaz\r\nNr. ap.;Tip contor;Serie contor;Index inițial;Data montării\r\n5;gaz;GZ-E2E-1;2,5;01.03.2026\r\n6;Gaz;gz-e2e-1;0;\r\n999;gaz;GZ-E2E-3;0;\r\n';
  await dialog.getByLabel('Fișierul cu contoare').setInputFiles({ name: 'contoare.csv', mimeType: 'text/csv', buffer: Buffer.from(csv, 'utf-8') });
  await expect(dialog.getByText('contoare.csv')).toBeVisible();
  await expect(dialog.getByRole('radio', { name: 'Respinse (2)' })).toHaveAttribute('aria-checked', 'true');
  await expect(dialog.locator('tr', { hasText: 'GZ-E2E-3' })).toContainText('Apartamentul „999” nu există în asociație.');
  await expect(dialog.locator('tr', { hasText: 'gz-e2e-1' })).toContainText('Seria „gz-e2e-1” apare și în rândul 3.');
  await dialog.getByRole('radio', { name: 'Corecte (1)' }).click();
  await expect(dialog.locator('tbody tr')).toHaveCount(1);
  await expect(dialog.locator('tbody tr')).toContainText('2,5');
  await expect(dialog.getByText('1 contor corect · 2 respinse')).toBeVisible();

  await dialog.getByRole('button', { name: 'Am verificat: creează 1' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Creezi 1 contor?' }).or(page.getByRole('dialog', { name: 'Creezi 1 contor?' }));
  await expect(confirm).toContainText('2 rânduri respinse nu se vor crea.');
  await confirm.getByRole('button', { name: 'Creează contoarele' }).click();
  await expect(dialog.getByText('1 contor creat. 2 rânduri respinse. Corectează-le în fișier și importă-le din nou.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Descarcă raportul de respinse' })).toBeVisible();
  await dialog.getByRole('button', { name: 'Gata' }).click();
  await expect(dialog).toHaveCount(0);

  const meters = await service.api('GET', '/meters?status=active&per_page=500', { token: session.token, tenant: '1' });
  const made = (meters.body.data as any[]).filter((m) => String(m.serial_number).toLowerCase() === 'gz-e2e-1');
  expect(made.map((m) => [m.initial_index, m.install_date])).toEqual([[2.5, '2026-03-01']]);
});
