// Receipts in the browser: a partial cash collection issued from the dialog with its result and PDF,
// a cancellation from the detail sheet, a censor who reads receipts without cancelling them, and the
// month's payment slips in both layouts, downloaded and read back with the poppler tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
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

test('the payment slips are built in both layouts with the lists\' totals', async ({ page, service, signIn, consoleErrors }) => {
  // Three documents of some 30 apartments each, built in the browser with whole fonts.
  test.setTimeout(180_000);
  const session = await signIn(page, 'admin', '/admin/generate-bills?year=2026&month=1');
  await expect(page.getByText(/^\d+ (de )?liste generate$/).first()).toBeVisible();
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click();
  const dialog = page.getByRole('dialog', { name: 'Tipărire și PDF' });
  await dialog.getByRole('tab', { name: 'Fluturași' }).click();
  await expect(dialog.getByText(/^\d+ (de )?apartamente? fără hârtie exclus/)).toBeVisible({ timeout: 20_000 });

  // A unit on paper with a list this month: its total must be on its slip.
  const units = await service.api('GET', '/apartments?per_page=500', { token: session.token, tenant: '1' });
  const onPaper = new Set(units.body.data.filter((a: any) => !a.paperless_slips).map((a: any) => String(a.id)));
  const bills = await service.api('GET', '/bills/all?year=2026&month=1&per_page=500', { token: session.token, tenant: '1' });
  const bill = bills.body.data.find((b: any) => onPaper.has(String(b.apartment.id)) && Number(b.total_due) > 0);
  const total = Number(bill.total_due).toLocaleString('ro-RO', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

  await dialog.getByRole('button', { name: 'Previzualizează' }).click();
  const line = dialog.getByText(/^\d+ (de )?pagini? · \d+ (de )?fluturași? · \d+ KB · fluturasi_2026_1\.pdf$/);
  await expect(line).toBeVisible({ timeout: 60_000 });
  const slips = Number(/· (\d+) /.exec((await line.textContent()) ?? '')?.[1]);
  expect(slips).toBeGreaterThan(2);

  const folder = mkdtempSync(path.join(tmpdir(), 'dv-slips-'));
  const save = async (name: string) => {
    const download = page.waitForEvent('download');
    await dialog.getByRole('button', { name: 'Descarcă fluturașele' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('fluturasi_2026_1.pdf');
    const saved = path.join(folder, name);
    await file.saveAs(saved);
    await expect(page.getByText('Fluturașe salvate').last()).toBeVisible();
    // Poppler notes on stderr that the fonts are OpenType with CFF outlines; only the answers count.
    const read = (tool: string) => execFileSync(tool, tool === 'pdftotext' ? ['-layout', saved, '-'] : [saved], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    const fonts = read('pdffonts');
    // Inter Regular and Bold, embedded whole (not subset).
    expect(fonts).toMatch(/Inter-Regular\S*\s+CID Type 0C \(OT\)\s+Identity-H\s+yes\s+no/);
    expect(fonts).toMatch(/Inter-Bold\S*\s+CID Type 0C \(OT\)\s+Identity-H\s+yes\s+no/);
    return { info: read('pdfinfo'), text: read('pdftotext') };
  };

  const classic = await save('classic.pdf');
  expect(classic.info).toMatch(new RegExp(`Pages:\\s+${Math.ceil(slips / 2)}\\n`));
  expect(classic.text.match(/FLUTURAȘ DE PLATĂ/g)).toHaveLength(slips);
  expect(classic.text).toContain('Ianuarie 2026');
  expect(classic.text).toContain(`Apartament ${bill.apartment.number}`);
  expect(classic.text).toContain(`${total} lei`);

  await dialog.getByRole('radio', { name: 'Situație individuală' }).click();
  await expect(dialog.getByText('O pagină A4 pe apartament, cu servicii și facturi')).toBeVisible();
  const individual = await save('individual.pdf');
  expect(individual.info).toMatch(new RegExp(`Pages:\\s+${slips}\\n`));
  expect(individual.text).toContain('SITUAȚIE INDIVIDUALĂ IANUARIE 2026');
  expect(individual.text).toContain('Total general:');
  expect(individual.text).toContain(total);

  expect(consoleErrors).toEqual([]);
});
