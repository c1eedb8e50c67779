// Receipts in the browser: a partial cash collection issued from the dialog with its result and PDF,
// a cancellation from the detail sheet, and a censor who reads receipts without cancelling them.
import { readFileSync } from 'node:fs';
import { test, expect, type Service } from './fixtures';

const MONTH = '/finance/receipts?year=2026&month=2';

async function debtOf(service: Service, token: string, apartmentId: string): Promise<number> {
  const a = await service.api('GET', `/apartments/${apartmentId}/debt-breakdown`, { token, tenant: '1' });
  expect(a.status).toBe(200);
  return Math.round(Number(a.body.total) * 100);
}

test('a partial cash collection is issued once, lowers the debt and downloads its PDF', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', MONTH);
  await expect(page.getByRole('grid', { name: 'Chitanțe' })).toBeVisible();

  // A unit in debt, picked through the search with the keyboard.
  const units = await service.api('GET', '/apartments?per_page=500', { token: session.token, tenant: '1' });
  const debtor = units.body.data.find((a: any) => Number(a.balance) > 100);
  const before = await debtOf(service, session.token, String(debtor.id));

  await page.keyboard.press('n');
  const dialog = page.getByRole('dialog', { name: 'Încasează plată' });
  await dialog.getByLabel('Caută apartamentul').fill(String(debtor.number));
  await dialog.getByLabel('Caută apartamentul').press('Enter');
  await expect(dialog.getByText(/^Are de plată /)).toBeVisible();

  await dialog.getByLabel('Total încasat').fill('50');
  await dialog.getByLabel('Total încasat').blur();
  await dialog.locator('input[type="date"]').fill('2026-02-25');
  await dialog.getByRole('button', { name: 'Emite chitanța' }).click();

  const result = page.getByRole('dialog', { name: 'Chitanța a fost emisă' });
  await expect(result.getByText(/^Înregistrată în registrul de casă · a stins facturi cu 50,00 lei/)).toBeVisible();
  expect(before - (await debtOf(service, session.token, String(debtor.id)))).toBe(5000);

  const download = page.waitForEvent('download');
  await result.getByRole('button', { name: 'Descarcă PDF' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(/^chitanta_\d+\.pdf$/);
  expect(readFileSync(await file.path()).subarray(0, 4).toString()).toBe('%PDF');

  await result.getByRole('button', { name: 'Gata' }).click();
  await expect(page.getByRole('grid', { name: 'Chitanțe' }).getByText('25.02.2026').first()).toBeVisible();
});

test('an administrator cancels a receipt once from its details', async ({ page, signIn }) => {
  await signIn(page, 'admin', MONTH);
  const grid = page.getByRole('grid', { name: 'Chitanțe' });
  const row = grid.getByRole('row').filter({ hasText: 'Emisă' }).first();
  const number = (await row.getByRole('gridcell').first().innerText()).trim();
  await row.click();
  const sheet = page.getByRole('dialog', { name: `Chitanța ${number}` });
  await sheet.getByRole('button', { name: 'Anulează chitanța' }).click();
  const confirm = page.getByRole('alertdialog');
  await confirm.getByLabel('Motiv (opțional)').fill('Plată dublă');
  await confirm.getByRole('button', { name: 'Anulează chitanța' }).click();
  await expect(page.getByText(`Chitanța ${number} a fost anulată`)).toBeVisible();
  await expect(grid.getByRole('row').filter({ hasText: number }).getByText('Anulată')).toBeVisible();
});

test('a censor reads receipts without being offered the cancellation', async ({ page, signIn }) => {
  await signIn(page, 'censor', MONTH);
  const grid = page.getByRole('grid', { name: 'Chitanțe' });
  await grid.getByRole('row').nth(1).click();
  await expect(page.getByText('Suma încasată')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Anulează chitanța' })).toHaveCount(0);
});
