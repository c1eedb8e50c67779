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

test('manual amounts split their rest and an exclusion changes the spread', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', MONTH);

  // Staircase A's electricity line becomes manual amounts; the rest is split so the last apartment takes what is left.
  await page.getByRole('row', { name: /Energie electrică/ }).click();
  const panel = page.getByRole('dialog');
  await panel.getByRole('button', { name: 'Modifică linia' }).first().click();
  await panel.getByLabel('Metoda').selectOption({ label: 'Sume manuale pe apartament' });
  await panel.getByLabel('Suma pentru apartamentul 1', { exact: true }).fill('20');
  await panel.getByLabel('Suma pentru apartamentul 1', { exact: true }).blur();
  await expect(panel.getByText('Introdus 20,00 din 229,96 lei')).toBeVisible();
  await panel.getByRole('button', { name: /Împarte restul \(209,96\)/ }).click();
  await expect(panel.getByText('Introdus 229,96 din 229,96 lei')).toBeVisible();
  await expect(panel.getByText('Nealocat')).toBeVisible();
  await panel.getByRole('button', { name: 'Salvează linia' }).click();
  await expect(page.getByText('Linia a fost salvată')).toBeVisible();
  const items = (await service.api('GET', '/distribution/overview?year=2026&month=2', { token: session.token, tenant: '1' })).body.data;
  const line = items.find((i: { category_name: string }) => i.category_name === 'Energie electrică părți comune').lines[0];
  const amounts = Object.values(line.manual_amounts as Record<string, number>);
  expect(line.method).toBe('manual');
  expect(amounts).toHaveLength(20);
  expect(Math.round(amounts.reduce((s, a) => s + a * 100, 0))).toBe(22996);
  expect(amounts.filter((a) => a === 11.05)).toHaveLength(18); // 209,96 over 19: 11,05 each, the last 10,06
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');

  // Excluding one apartment from the heat invoice leaves it out of the spread.
  await page.getByRole('row', { name: /Căldură/ }).click();
  await expect(panel.getByText('40 de apartamente · calculat acum', { exact: false })).toBeVisible();
  await panel.getByRole('button', { name: 'Arată' }).click();
  await panel.getByRole('checkbox', { name: /^Ap\. 2\b/ }).check();
  await panel.getByRole('button', { name: 'Salvează setările' }).click();
  await expect(page.getByText('Setările facturii au fost salvate')).toBeVisible();
  await expect(panel.getByText('39 de apartamente · calculat acum', { exact: false })).toBeVisible();
});
