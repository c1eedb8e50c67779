// The print dialog of the payment lists: the service's official documents previewed, switched to the
// final variant and downloaded (read back with the poppler tools), and a month without lists.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test, expect } from './fixtures';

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
