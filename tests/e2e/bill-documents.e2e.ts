// The print dialog of the payment lists: the service's official documents previewed, switched to the
// final variant and downloaded (read back with the poppler tools), and a month without lists.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test, expect } from './fixtures';

// A small transparent PNG with a pen stroke, as a scanned signature would be.
const SIGNATURE_PNG =
  'iVBORw0KGgoAAAANSUhEUgAAADwAAAAUCAYAAADRA14pAAAAbklEQVR42u2Wyw0AIAhD2X9pdAAjJFQF7KE3QvuCH0RV5ScJgQlMYAKbJtNmpzbAFugL6BSwN8GvwKLrg5kwJtFpnZr2om/cABn2dC9BTyX7aaly71w+nvoaLyswV4m/E5mrxHbkzcVdmsAE7q8Bra+cDZBnudoAAAAASUVORK5CYII=';

test('official documents are previewed, downloaded and explained for a month without lists', async ({ page, signIn, consoleErrors }) => {
  await signIn(page, 'admin', '/admin/generate-bills?year=2026&month=1');
  await expect(page.getByText(/^\d+ (de )?liste generate$/).first()).toBeVisible();
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click();
  const dialog = page.getByRole('dialog', { name: 'Tipărire și PDF' });
  await expect(dialog.getByText('Liste de plată · Ianuarie 2026')).toBeVisible();
  await expect(dialog.getByRole('tab', { name: 'Documente oficiale' })).toHaveAttribute('aria-selected', 'true');

  // The draft of the notice-board list is previewed in the viewer, page by page.
  const viewer = dialog.getByRole('document', { name: 'Previzualizare cheltuieli_2026_1_draft.pdf' });
  await expect(viewer.locator('canvas').first()).toBeVisible({ timeout: 20_000 });
  await expect(dialog.getByText(/^Pagina 1 din \d+$/)).toBeVisible();
  const percent = dialog.getByTitle('Potrivește la lățime (Ctrl 0)');
  const fitted = await percent.textContent();
  await dialog.getByRole('button', { name: 'Mărește (Ctrl +)' }).click();
  await expect(percent).not.toHaveText(fitted ?? '');
  await dialog.getByRole('button', { name: 'Potrivit lățimii' }).click();
  await expect(percent).toHaveText(fitted ?? '');

  // The final summary, downloaded: the service's text with Romanian letters, no watermark.
  await dialog.getByRole('radio', { name: /Centralizator/ }).click();
  await dialog.getByRole('radio', { name: 'Final' }).click();
  await expect(dialog.getByRole('document', { name: 'Previzualizare centralizator_2026_1.pdf' }).locator('canvas').first()).toBeVisible({ timeout: 20_000 });
  const download = page.waitForEvent('download');
  await dialog.getByRole('button', { name: 'Descarcă final' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('centralizator_2026_1.pdf');
  const saved = path.join(mkdtempSync(path.join(tmpdir(), 'dv-docs-')), file.suggestedFilename());
  await file.saveAs(saved);
  expect(execFileSync('pdfinfo', [saved]).toString()).toMatch(/Title:\s+Centralizator — Ianuarie 2026/);
  const text = execFileSync('pdftotext', ['-layout', saved, '-']).toString();
  expect(text).toContain('Asociația de Proprietari Bloc Demo');
  expect(text).toContain('Total general de încasat');
  expect(text).not.toContain('PENTRU VERIFICARE');
  await expect(page.getByText('PDF salvat')).toBeVisible();

  // The working month has no lists: only the explanation, and the way back.
  await dialog.getByRole('button', { name: 'Închide' }).click();
  // A full reload starts the application again, which takes a while on a busy machine.
  await page.goto('/admin/generate-bills?year=2026&month=2');
  await expect(page.getByText('Nicio listă generată')).toBeVisible({ timeout: 20_000 });
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click();
  const empty = page.getByRole('dialog', { name: 'Tipărire și PDF' });
  await expect(empty.getByText('Nu există liste generate')).toBeVisible();
  await expect(empty.getByRole('tab')).toHaveCount(0);
  await empty.getByRole('button', { name: 'Înapoi la generare' }).click();
  await expect(empty).toBeHidden();
  expect(consoleErrors).toEqual([]);
});

test('the custom list prints the bills to the ban, signs them, takes a layout and keeps a template', async ({ page, service, signIn, consoleErrors }) => {
  // The list is laid out in the page itself: on a busy machine each build takes several seconds.
  test.setTimeout(240_000);
  const session = await signIn(page, 'admin', '/admin/generate-bills?year=2026&month=1');
  const bills = await service.api('GET', '/bills/all?year=2026&month=1&per_page=500', { token: session.token, tenant: '1' });
  const payable = (bills.body.data as any[]).reduce((sum, b) => {
    const bani = (v: unknown) => Math.round(Number(v) * 100);
    const month = bani(b.total_amount) + bani(b.repair_fund) + bani(b.rolling_fund);
    return sum + Math.max(bani(b.total_due), month + bani(b.balance_brought_forward) + bani(b.penalties));
  }, 0);
  const total = (payable / 100).toFixed(2).replace('.', ',').replace(/\B(?=(\d{3})+(?!\d))/g, '.');

  await expect(page.getByText(/^\d+ (de )?liste generate$/).first()).toBeVisible();
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click();
  const dialog = page.getByRole('dialog', { name: 'Tipărire și PDF' });
  await dialog.getByRole('tab', { name: 'PDF personalizat' }).click();

  // The default list is previewed, then downloaded final and read back: the grand total is the bills' own.
  await expect(dialog.getByText(/^\d+ (pagină|pagini|de pagini) · \d+ (de )?apartamente · \d+ KB · liste_plata_2026_1_draft\.pdf$/)).toBeVisible({ timeout: 90_000 });
  await expect(dialog.getByRole('document', { name: 'Previzualizare liste_plata_2026_1_draft.pdf' })).toBeVisible();
  await expect(dialog.getByText(/^Pagina 1 din \d+$/)).toBeVisible({ timeout: 60_000 });
  await dialog.getByRole('radio', { name: /Final/ }).click();
  await expect(dialog.getByText(/· liste_plata_2026_1\.pdf$/)).toBeVisible({ timeout: 90_000 });
  const download = page.waitForEvent('download');
  await dialog.getByRole('button', { name: 'Descarcă final' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('liste_plata_2026_1.pdf');
  const saved = path.join(mkdtempSync(path.join(tmpdir(), 'dv-list-')), file.suggestedFilename());
  await file.saveAs(saved);
  expect(execFileSync('pdfinfo', [saved]).toString()).toMatch(/Title:\s+Listă de plată — Ianuarie 2026\n/);
  // Poppler notes that Inter's CFF outlines are name-keyed under a CID font; it reads them all the same.
  const text = execFileSync('pdftotext', ['-layout', saved, '-'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  expect(text).toMatch(new RegExp(`TOTAL GENERAL[^\\n]*\\s${total.replace(/\./g, '\\.')}\\s`));
  expect(text).not.toContain('DE VERIFICAT');
  const fonts = execFileSync('pdffonts', [saved], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim().split('\n').slice(2);
  for (const line of fonts) expect(line).toMatch(/ yes +no +yes /);

  // A layout from the list is applied and marked active; portrait is kept after a full reload.
  await dialog.getByRole('button', { name: /Avizier/ }).click();
  await expect(dialog.getByRole('button', { name: /Avizier/ })).toHaveAttribute('aria-pressed', 'true');
  await expect(dialog.getByRole('radiogroup', { name: 'Orientare' }).getByRole('radio', { name: 'Portret' })).toHaveAttribute('aria-checked', 'true');

  // A scanned signature is kept on this computer and drawn above its line with the printed name.
  await dialog.getByRole('checkbox', { name: 'Semnătură administrator' }).click();
  await dialog.getByLabel('Încarcă semnătura').setInputFiles({ name: 'semnatura.png', mimeType: 'image/png', buffer: Buffer.from(SIGNATURE_PNG, 'base64') });
  await expect(dialog.getByRole('img', { name: 'Semnătura administrator' })).toBeVisible();
  await dialog.getByRole('textbox', { name: 'Nume administrator' }).fill('Andrei Popescu');
  await expect(dialog.getByText(/· liste_plata_2026_1\.pdf$/)).toBeVisible({ timeout: 90_000 });
  const signedDownload = page.waitForEvent('download');
  await dialog.getByRole('button', { name: 'Descarcă final' }).click();
  const signed = path.join(path.dirname(saved), 'semnat.pdf');
  await (await signedDownload).saveAs(signed);
  expect(execFileSync('pdftotext', [signed, '-'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString()).toContain('Andrei Popescu');
  expect(execFileSync('pdfimages', ['-list', signed], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim().split('\n').length).toBeGreaterThan(2);

  // A template saved under a name is offered, and deleting the last one leaves none.
  await dialog.getByPlaceholder('ex.: Lista avizier').fill('Lista mare');
  await dialog.getByRole('button', { name: 'Salvează', exact: true }).click();
  await expect(dialog.getByRole('option', { name: 'Lista mare' })).toBeAttached();
  await dialog.getByRole('button', { name: 'Șterge șablonul „Lista mare”' }).click();
  await expect(dialog.getByRole('button', { name: 'Șterge șablonul „Lista mare”' })).toBeHidden();
  await expect(dialog.getByRole('combobox').first()).toContainText('— niciun șablon salvat —');

  // No column at all is refused with its reason, and the downloads wait for a working layout.
  await page.reload();
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click({ timeout: 20_000 });
  await dialog.getByRole('tab', { name: 'PDF personalizat' }).click();
  await expect(dialog.getByRole('radiogroup', { name: 'Orientare' }).getByRole('radio', { name: 'Portret' })).toHaveAttribute('aria-checked', 'true', { timeout: 20_000 });
  await dialog.getByRole('checkbox', { name: 'Include coloana Apartament' }).click();
  await dialog.getByRole('checkbox', { name: 'Include coloana Total de achitat' }).click();
  await expect(dialog.getByText('Alege cel puțin o coloană.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Descarcă final' })).toBeDisabled();
  expect(consoleErrors).toEqual([]);
});

test('a layout picked among the official documents opens the custom list with it applied', async ({ page, signIn, consoleErrors }) => {
  test.setTimeout(180_000);
  await signIn(page, 'admin', '/admin/generate-bills?year=2026&month=1');
  await expect(page.getByText(/^\d+ (de )?liste generate$/).first()).toBeVisible();
  await page.getByRole('button', { name: 'Tipărire și PDF' }).click();
  const dialog = page.getByRole('dialog', { name: 'Tipărire și PDF' });
  const customTab = dialog.getByRole('tab', { name: 'PDF personalizat' });

  // The whole catalogue opens with the stored options, none of them forced on.
  await dialog.getByRole('button', { name: 'Vezi toate cele 15 formate' }).click();
  await expect(customTab).toHaveAttribute('aria-selected', 'true');
  await expect(dialog.getByRole('button', { name: /Ca la Velisa/ })).toHaveAttribute('aria-pressed', 'false', { timeout: 30_000 });

  // One of the four offered beside the official documents is applied once the month is loaded.
  await dialog.getByRole('tab', { name: 'Documente oficiale' }).click();
  await dialog.getByRole('button', { name: /Ca la Velisa/ }).click();
  await expect(customTab).toHaveAttribute('aria-selected', 'true');
  await expect(dialog.getByRole('button', { name: /Ca la Velisa/ })).toHaveAttribute('aria-pressed', 'true', { timeout: 30_000 });
  await expect(dialog.getByRole('radiogroup', { name: 'Orientare' }).getByRole('radio', { name: 'Peisaj' })).toHaveAttribute('aria-checked', 'true');
  await expect(dialog.getByText(/· liste_plata_2026_1_draft\.pdf$/)).toBeVisible({ timeout: 90_000 });
  expect(consoleErrors).toEqual([]);
});
