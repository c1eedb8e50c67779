// The month's distribution in the browser: the demo month's figures as the service computes them, the
// gap closed with a "Restul" line, a 20/80 split on two columns and the way back to the column's method.
import { test, expect, type Service } from './fixtures';

const MONTH = '/admin/distribution?year=2026&month=2';

async function overview(service: Service, token: string) {
  const a = await service.api('GET', '/distribution/overview?year=2026&month=2', { token, tenant: '1' });
  expect(a.status).toBe(200);
  return a.body.data as Array<{ category_name: string; amount_total: number; remaining: number; mode: string; lines: Array<{ amount: number; category_name: string }> }>;
}

test('the demo month closes through the screen and a split goes back to the column', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', MONTH);
  const before = await overview(service, session.token);
  const total = before.reduce((s, i) => s + Math.round(i.amount_total * 100), 0) / 100;

  // The figures are the service's: the month's total and the 120,00 lei the lines leave uncovered.
  const lei = (n: number) => `${Math.round(n).toLocaleString('ro-RO').replace(/\s/g, '.')} lei`;
  await expect(page.getByText(lei(total), { exact: true })).toBeVisible();
  await expect(page.getByText('Sumele nu ajung pe apartamente.')).toBeVisible();
  const gapRow = page.getByRole('row', { name: /Întreținere/ });
  await expect(gapRow.getByText('Diferență', { exact: true })).toBeVisible();
  await expect(gapRow.getByText('120,00')).toBeVisible();

  // The gap closed with a line on the rest.
  await gapRow.click();
  const panel = page.getByRole('dialog');
  await expect(panel.getByText('Liniile acoperă 1.106,00 din 1.226,00 lei · mai rămân 120,00 lei')).toBeVisible();
  await panel.getByRole('button', { name: 'Adaugă linie' }).click();
  await expect(panel.getByText('Restul nerepartizat al facturii: 120,00 lei')).toBeVisible();
  await expect(panel.getByText('Nealocat')).toBeVisible();
  await panel.getByRole('button', { name: 'Adaugă linia' }).click();
  await expect(page.getByText('Linia a fost adăugată')).toBeVisible();
  await expect(panel.getByText('Nu se închide')).toHaveCount(0);
  await expect(panel.getByText('Liniile acoperă 1.226,00 din 1.226,00 lei')).toBeVisible();
  await expect(page.getByText('Luna se închide.')).toBeVisible();
  const closed = await overview(service, session.token);
  expect(closed.reduce((s, i) => s + i.remaining, 0)).toBeCloseTo(0, 6);

  // A 20 % / 80 % split of the waste invoice on two columns.
  await page.keyboard.press('Escape');
  await page.getByRole('row', { name: /Salubritate/ }).click();
  await panel.getByRole('button', { name: 'Împarte pe coloane' }).click();
  await panel.getByLabel('Coloana feliei 2').selectOption({ label: 'Salarii' });
  await expect(panel.getByText('Total 100%')).toBeVisible();
  await panel.getByRole('button', { name: 'Creează liniile' }).click();
  await expect(page.getByText('Factura a fost împărțită')).toBeVisible();
  const split = (await overview(service, session.token)).find((i) => i.category_name === 'Salubritate')!;
  expect(split.mode).toBe('lines');
  expect(split.lines.map((l) => [l.category_name, l.amount])).toEqual([
    ['Salubritate', 132.39],
    ['Salarii', 529.54],
  ]);
  await expect(panel.getByText('Liniile acoperă 661,93 din 661,93 lei')).toBeVisible();

  // Back to the column's method: both lines go, one by one.
  await panel.getByRole('radio', { name: 'Metoda categoriei' }).or(panel.getByRole('button', { name: 'Metoda categoriei' })).first().click();
  await page.getByRole('button', { name: 'Șterge liniile' }).click();
  await expect(page.getByText('Cheltuiala e din nou pe metoda categoriei')).toBeVisible();
  await expect(panel.getByText(/Cheltuiala n-are linii proprii/)).toBeVisible();
  const back = (await overview(service, session.token)).find((i) => i.category_name === 'Salubritate')!;
  expect(back.mode).toBe('category');
});
