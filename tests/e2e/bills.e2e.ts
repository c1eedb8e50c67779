// The payment lists in the browser: the demo month previewed, generated, regenerated and deleted; the
// register with its side panel; a resident's own bills only; penalties simulated, applied and waived.
import { test, expect, type Service } from './fixtures';

const MONTH = '/admin/generate-bills?year=2026&month=2';

async function generatedCount(service: Service, token: string): Promise<number> {
  const a = await service.api('GET', '/bills/generation-status?year=2026&month=2', { token, tenant: '1' });
  expect(a.status).toBe(200);
  return Number((a.body.data ?? a.body).count);
}

test('the demo month is previewed, generated, regenerated and deleted', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', MONTH);
  await expect(page.getByRole('heading', { name: 'Înainte de generare' })).toBeVisible();
  const generate = page.getByRole('button', { name: 'Generează listele' });
  await expect(generate).toBeDisabled();

  // The preview asks the engine for every line and fills one row per apartment.
  await page.getByRole('button', { name: 'Previzualizează' }).click();
  await expect(page.getByRole('grid', { name: 'Previzualizarea listelor de plată pe apartamente' })).toBeVisible();
  await expect(page.getByText(/^\d+ (de )?apartamente · total estimat .* pentru februarie 2026$/)).toBeVisible();

  await generate.click();
  await expect(page.getByText('Listele de plată au fost generate')).toBeVisible();
  const count = await generatedCount(service, session.token);
  expect(count).toBeGreaterThan(0);
  await expect(page.getByText(new RegExp(`^${count} (de )?liste generate$`)).first()).toBeVisible();

  // Regeneration asks first, then deletes and builds the lists again.
  await page.getByRole('button', { name: 'Regenerează listele' }).click();
  await page.getByRole('button', { name: 'Șterge și regenerează' }).click();
  await expect(page.getByText('Listele de plată au fost generate')).toBeVisible();
  expect(await generatedCount(service, session.token)).toBe(count);

  // Deletion is confirmed by typing the word, diacritics optional.
  await page.getByRole('button', { name: 'Mai multe' }).click();
  await page.getByRole('menuitem', { name: 'Șterge listele lunii…' }).click();
  const dialog = page.getByRole('alertdialog');
  const confirm = dialog.getByRole('button', { name: 'Șterge listele' });
  await expect(confirm).toBeDisabled();
  await dialog.getByLabel('Confirmare').fill('sterge');
  await confirm.click();
  await expect(page.getByText(new RegExp(`^${count} (de )?liste șterse$`))).toBeVisible();
  await expect(page.getByText('Nicio listă generată')).toBeVisible();
  expect(await generatedCount(service, session.token)).toBe(0);
});

test('the register lists the seeded bills and its panel explains one', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/bills');
  const grid = page.getByRole('grid', { name: 'Liste de plată' });
  await expect(grid).toBeVisible();
  await expect(page.getByText('Total facturat')).toBeVisible();
  await grid.getByRole('row').nth(1).click();
  const panel = page.getByRole('dialog', { name: 'Listă de plată' });
  await expect(panel.getByText('Cum se face totalul')).toBeVisible();
  await expect(panel.getByText(/^\d+ (de )?rânduri?$/)).toBeVisible();
  await expect(panel.locator('.bl-row').first()).toBeVisible();
  await page.keyboard.press('ArrowDown');
  await expect(panel.getByText(/^Lista 2 din \d+$/)).toBeVisible();
});

test('a resident sees only the bills of apartment 5', async ({ page, signIn }) => {
  const calls: string[] = [];
  page.on('request', (r) => { if (r.url().includes('/api/v1/bills')) calls.push(new URL(r.url()).pathname); });
  await signIn(page, 'resident', '/bills');
  const grid = page.getByRole('grid', { name: 'Liste de plată' });
  await expect(grid.getByRole('row').nth(1)).toBeVisible();
  const numbers = await grid.getByRole('row').evaluateAll((rows) => rows.slice(1).map((r) => r.querySelectorAll('[role="gridcell"]')[1]?.textContent?.trim()));
  expect(numbers.length).toBeGreaterThan(0);
  expect(new Set(numbers)).toEqual(new Set(['5']));
  expect(calls.some((p) => p.endsWith('/bills/all'))).toBe(false);
});

test('penalties are simulated, applied and one is waived', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/penalties');
  await page.getByRole('button', { name: 'Simulează și calculează' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Simulare: ce ar face calcularea penalizărilor' });
  await expect(dialog.getByText('Apartamente afectate')).toBeVisible();
  const anomaly = dialog.getByLabel('Am verificat lanțul de liste și vreau să aplic totuși calcularea.');
  if (await anomaly.isVisible()) await anomaly.check();
  await dialog.getByRole('button', { name: 'Confirmă și aplică' }).click();
  await expect(page.getByText(/facturi? procesate?/)).toBeVisible();

  const grid = page.getByRole('grid', { name: 'Penalizările asociației' });
  await expect(grid.getByRole('row').nth(1)).toBeVisible();
  await grid.getByRole('button', { name: 'Scutește' }).first().click();
  const waiver = page.getByRole('dialog', { name: 'Scutești penalizările?' });
  const confirm = waiver.getByRole('button', { name: 'Confirmă scutirea' });
  await waiver.getByLabel('Motiv').fill('AG 1');
  await expect(confirm).toBeDisabled();
  await waiver.getByLabel('Motiv').fill('Hotărârea AG nr. 3');
  await confirm.click();
  await expect(page.getByText(/scutite/).first()).toBeVisible();
  await expect(grid.getByText('Scutită').first()).toBeVisible();
});
