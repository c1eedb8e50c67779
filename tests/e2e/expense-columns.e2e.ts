// The expense columns end to end: add a column, move it up twice, hide it, change its method,
// remove it; a committee member only reads.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });

const names = (page: Page) => page.locator('tbody tr').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-column')));

test('an administrator adds, orders, hides, edits and removes a column', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/expense-columns');
  await expect(page.getByRole('heading', { name: 'Coloane tabel întreținere', level: 1 })).toBeVisible();
  await expect(page.getByText('10 coloane')).toBeVisible();

  await page.getByRole('button', { name: 'Coloană nouă' }).click();
  const form = page.getByRole('dialog', { name: 'Coloană nouă' });
  await form.getByLabel('Denumire').fill('Gaz scară');
  await form.getByLabel('Mod de repartizare').selectOption({ label: 'Pe consum (contor)' });
  await form.getByLabel('Tarif').fill('-2');
  await form.getByRole('button', { name: 'Salvează' }).click();
  await expect(form.getByText('Tariful trebuie să fie un număr pozitiv (de exemplu 12,50). Lasă-l gol dacă nu se folosește.')).toBeVisible();
  await form.getByLabel('Tarif').fill('12,50');
  await form.getByRole('button', { name: 'Salvează' }).click();
  await expect(form.getByText('Alege tipul de contor — fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi.')).toBeVisible();
  await form.getByLabel('Tip de contor').selectOption({ label: 'Gaz (mc)' });
  await expect(form.getByRole('button', { name: 'Bloc Demo · Scara A' })).toBeVisible();
  await form.getByRole('checkbox', { name: 'Ap. 3 · Bloc Demo · Scara A' }).check();
  await expect(form.getByRole('button', { name: 'Scoate apartamentul 3' })).toBeVisible();
  await form.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Coloană adăugată')).toBeVisible();
  await expect.poll(() => names(page)).toContain('Gaz scară');
  expect((await names(page)).at(-1)).toBe('Gaz scară');
  await expect(page.locator('tr[data-column="Gaz scară"]')).toContainText('12,5');

  // Up twice: from 11th to 9th.
  const up = page.getByRole('button', { name: 'Mută „Gaz scară” mai sus' });
  await up.click();
  await expect.poll(async () => (await names(page)).indexOf('Gaz scară')).toBe(9);
  await up.click();
  await expect.poll(async () => (await names(page)).indexOf('Gaz scară')).toBe(8);
  // The list moves at once; the button comes back when the new order is stored, and only then may the page reload.
  await expect(up).toBeEnabled();
  await page.reload();
  await expect.poll(async () => (await names(page)).indexOf('Gaz scară')).toBe(8);

  // Hide it: it stays listed, struck through, and the hidden filter drops it.
  await page.getByRole('switch', { name: 'Afișează coloana „Gaz scară” pe lista de plată' }).click();
  await expect(page.getByText('Coloana nu mai apare pe listă')).toBeVisible();
  await expect(page.locator('tr[data-column="Gaz scară"] s')).toHaveText('Gaz scară');
  await page.getByRole('switch', { name: 'Arată și coloanele ascunse' }).click();
  await expect(page.locator('tr[data-column="Gaz scară"]')).toHaveCount(0);
  await page.getByRole('button', { name: 'Șterge filtrele' }).click();

  // Change its method.
  await page.getByRole('button', { name: 'Modifică „Gaz scară”' }).click();
  const edit = page.getByRole('dialog', { name: 'Modifică coloana' });
  await expect(edit.getByLabel('Tarif')).toHaveValue('12,5');
  await edit.getByLabel('Mod de repartizare').selectOption({ label: 'Pe persoană' });
  await edit.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Coloana a fost salvată')).toBeVisible();
  await expect(page.locator('tr[data-column="Gaz scară"]')).toContainText('Pe persoană');

  // Remove it (the service deactivates it).
  await page.getByRole('button', { name: 'Scoate „Gaz scară” de pe lista de plată' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Scoți coloana de pe lista de plată?' });
  await confirm.getByRole('button', { name: 'Scoate coloana' }).click();
  await expect(page.getByText('Coloana a fost dezactivată')).toBeVisible();
});

test('the nature follows the name as it is typed', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/expense-columns');
  await page.getByRole('button', { name: 'Coloană nouă' }).click();
  const form = page.getByRole('dialog', { name: 'Coloană nouă' });
  await form.getByLabel('Denumire').fill('Fond de reparații bloc');
  await expect(form.locator('.ec-note strong').nth(1)).toHaveText('fond reparații');
  await form.getByLabel('Denumire').fill('Apă');
  await expect(form.locator('.ec-note strong').nth(1)).toHaveText('cheltuială');
});

test('a committee member sees the columns read-only', async ({ page, signIn }) => {
  await signIn(page, 'committee_member', '/admin/expense-columns');
  await expect(page.locator('tr[data-column="Apă rece"]')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Coloană nouă' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Modifică „Apă rece”' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Mută „Apă rece” mai sus' })).toBeDisabled();
  await expect(page.getByRole('switch', { name: 'Afișează coloana „Apă rece” pe lista de plată' })).toBeDisabled();
});
