// The readings import with documents the window cannot read as a table: a scanned reading sheet sent
// to the service and its recognised rows reviewed and saved (an unknown serial refused), and a
// document without any text answered with nothing recognised.
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { test, expect } from './fixtures';

test.use({ viewport: { width: 1440, height: 900 } });
// The PDF reader is loaded on first use in each page: slow on a busy machine.
test.setTimeout(60_000);

async function pdfOf(lines: string[]): Promise<Buffer> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([595, 842]);
  lines.forEach((line, i) => page.drawText(line, { x: 40, y: 780 - i * 22, size: 11, font }));
  if (lines.length === 0) page.drawRectangle({ x: 40, y: 400, width: 300, height: 200 });
  return Buffer.from(await doc.save());
}

async function openImport(page: import('@playwright/test').Page) {
  await expect(page.getByRole('grid', { name: 'Citiri contoare' }).locator('[data-apartment]').first()).toBeVisible({ timeout: 20_000 });
  await page.getByRole('button', { name: 'Importă citiri' }).click();
  return page.getByRole('dialog', { name: 'Importă citiri' });
}

test('a scanned sheet is recognised by the service, reviewed and saved', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  const grid = (await service.api('GET', '/meters/grid?year=2026&month=3&limit=5', { token: session.token, tenant: '1' })).body.data as
    { number: string; meters: { id: number; serial: string; old_index: number }[] }[];
  const meter = grid.find((r) => r.number === '2')!.meters.find((m) => m.serial === 'AR-40231')!;
  const index = Math.round((meter.old_index + 6.5) * 1000) / 1000;
  const panel = await openImport(page);
  // One line a reading, without a table header: the text is not a table, so the service reads it.
  const pdf = await pdfOf(['Citiri apometre martie', `Ap. 2 Serie AR-40231 index ${String(index).replace('.', ',')}`, 'Ap. 40 Serie ZZ-999 index 5']);
  await panel.getByLabel('Alege fișierul cu citiri').setInputFiles({ name: 'scan.pdf', mimeType: 'application/pdf', buffer: pdf });
  const table = panel.getByRole('table', { name: 'Rândurile fișierului' });
  // The PDF reader loads on first use, then the service reads the document.
  await expect(table.locator('tbody tr')).toHaveCount(2, { timeout: 30_000 });
  await expect(panel.getByText('din 1 pagină, prin OCR')).toBeVisible();
  await expect(panel.getByRole('listitem').filter({ hasText: 'Coloane' })).toHaveCount(0);
  await expect(table.locator('tr', { hasText: 'Contor negăsit' })).toContainText('ZZ-999');
  const ready = table.locator('tr', { hasText: 'AR-40231' });
  await expect(ready).toContainText('Gata');
  await expect(ready).toContainText('OCR');
  await panel.getByRole('button', { name: /^Salvează 1 citire$/ }).click();
  await page.getByRole('dialog', { name: /^Se salvează 1 citire/ }).getByRole('button', { name: 'Salvează 1', exact: true }).click();
  await expect(panel.getByText('1 citire salvată pentru martie 2026.', { exact: false })).toBeVisible();

  const readings = (await service.api('GET', `/meters/${meter.id}/readings?year=2026&month=3`, { token: session.token, tenant: '1' })).body.data as { index_value: number }[];
  expect(readings.map((r) => r.index_value)).toEqual([index]);
});

test('a document without text gives nothing recognised and a way back', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/bulk-readings?year=2026&month=3');
  const panel = await openImport(page);
  await panel.getByLabel('Alege fișierul cu citiri').setInputFiles({ name: 'poza.pdf', mimeType: 'application/pdf', buffer: await pdfOf([]) });
  await expect(panel.getByText('Nu s-a recunoscut nicio citire în document.', { exact: false })).toBeVisible({ timeout: 30_000 });
  await panel.getByRole('button', { name: 'Alt fișier' }).click();
  // An unsupported file is refused by its kind, before anything is read.
  await panel.getByLabel('Alege fișierul cu citiri').setInputFiles({ name: 'note.docx', mimeType: 'application/octet-stream', buffer: Buffer.from('salut') });
  await expect(panel.getByText('Formatul fișierului „note.docx” nu e acceptat.', { exact: false })).toBeVisible();
});
