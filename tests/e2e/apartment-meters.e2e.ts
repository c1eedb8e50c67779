// The meters of a unit end to end: an administrator adds a meter (the form keeps what was typed when a
// check refuses it), records a reading that jumps and confirms it, then replaces the meter, confirming
// the final index, and finds the old meter among the retired ones; a committee member reads the same
// tab without any action.
import { test, expect } from './fixtures';

test.use({ viewport: { width: 1440, height: 900 } });
// Many dialog round trips against the service: more than the default half minute on a busy machine.
test.setTimeout(120_000);

const MONTHS = ['Ianuarie', 'Februarie', 'Martie', 'Aprilie', 'Mai', 'Iunie', 'Iulie', 'August', 'Septembrie', 'Octombrie', 'Noiembrie', 'Decembrie'];

test('an administrator adds, reads and replaces the meters of a unit', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await page.locator('[role="grid"] [data-apartment="2"]').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 2' });
  await sheet.getByRole('tab', { name: 'Contoare' }).click();
  const cold = sheet.getByRole('region', { name: 'Apă rece' }).locator('li.apt-meter').first();
  await expect(cold).toContainText('· Februarie 2026');
  await expect(sheet.getByRole('region', { name: 'Apă caldă' })).toBeVisible();

  // A gas meter: without a serial the dialog refuses and keeps the index typed.
  await sheet.getByRole('button', { name: 'Adaugă contor' }).click();
  const add = page.getByRole('dialog', { name: 'Contor nou' });
  await add.getByLabel('Utilitate').selectOption({ label: 'Gaz (mc)' });
  await add.getByLabel('Index inițial').fill('12,5');
  await add.getByRole('button', { name: 'Adaugă contorul' }).click();
  await expect(add.getByText('Seria contorului este obligatorie.')).toBeVisible();
  await expect(add.getByLabel('Index inițial')).toHaveValue('12,5');
  await add.getByLabel('Serie').fill('GZ-2201');
  await add.getByRole('button', { name: 'Adaugă contorul' }).click();
  await expect(page.getByText('Contorul a fost adăugat')).toBeVisible();
  await expect(sheet.getByRole('region', { name: 'Gaz' })).toContainText('Nicio citire încă · pornește de la 12,5');

  // A consumption far above the usual month is refused until confirmed.
  await cold.getByRole('button', { name: 'Citire' }).click();
  const reading = page.getByRole('dialog', { name: 'Citire rapidă' });
  await reading.getByRole('radio', { name: 'Consum' }).click();
  await reading.getByLabel('Consum (mc)').fill('400');
  await reading.getByRole('button', { name: 'Salvează citirea' }).click();
  await expect(reading.getByText(/ori peste obișnuitul apartamentului/)).toBeVisible();
  await reading.getByRole('button', { name: 'Confirm valoarea' }).click();
  await reading.getByRole('button', { name: 'Salvează citirea' }).click();
  await expect(page.getByText('Citirea a fost înregistrată')).toBeVisible();
  const now = new Date();
  await expect(cold).toContainText(`· ${MONTHS[now.getMonth()]} ${now.getFullYear()}`);

  // The replacement closes the old meter in this month at its last index, a jump from February again.
  await cold.getByRole('button', { name: 'Înlocuiește' }).click();
  const replace = page.getByRole('dialog', { name: 'Înlocuiește contorul' });
  await expect(replace.getByLabel(/Index final vechi/)).not.toHaveValue('');
  await replace.getByLabel('Serie contor nou').fill('AR-NOU-2');
  await replace.getByRole('button', { name: 'Înlocuiește contorul' }).click();
  await replace.getByRole('button', { name: 'Confirm indexul final' }).click();
  await replace.getByRole('button', { name: 'Înlocuiește contorul' }).click();
  await expect(page.getByText('Contorul a fost înlocuit')).toBeVisible();
  const fresh = sheet.getByRole('region', { name: 'Apă rece' }).locator('li.apt-meter').first();
  await expect(fresh).toContainText('AR-NOU-2');
  await expect(fresh).toContainText('Nicio citire încă · pornește de la 0');

  await sheet.getByRole('button', { name: 'Arată contoarele scoase din uz (1)' }).click();
  await expect(sheet.locator('li.apt-meter--retired')).toContainText('Contor înlocuit');
  await expect(sheet.locator('li.apt-meter--retired')).toContainText('înlocuit cu AR-NOU-2');
});

test('a committee member reads the meters without their actions', async ({ page, signIn }) => {
  await signIn(page, 'committee_member', '/admin/apartments');
  await page.locator('[role="grid"] [data-apartment="1"]').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 1' });
  await sheet.getByRole('tab', { name: 'Contoare' }).click();
  await expect(sheet.getByRole('region', { name: 'Apă rece' })).toContainText('Ultimul index');
  await sheet.getByRole('button', { name: 'Arată contoarele scoase din uz (1)' }).click();
  await expect(sheet.locator('li.apt-meter--retired')).toContainText('Contor înlocuit');
  await expect(sheet.getByRole('button', { name: /Adaugă contor|Citire|Modifică|Înlocuiește|Scoate din uz/ })).toHaveCount(0);
});

test('the payments tab of a debtor shows what it owes, month by month and payment by payment', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  await page.locator('[role="grid"] [data-apartment="3"]').click();
  const sheet = page.getByRole('dialog', { name: 'Apartamentul 3' });
  await sheet.getByRole('tab', { name: 'Plăți și fonduri' }).click();
  // What is outstanding is the register's balance of the unit.
  await expect(sheet.locator('.apt-pay__figure', { hasText: 'Restant acum' })).toContainText('742,33 lei');
  const months = sheet.getByRole('table', { name: 'Pe luni: facturat și plătit' });
  await expect(months.locator('tbody tr').first()).toBeVisible();
  // The newest unpaid list leaves a rest in the danger colour.
  await expect(months.locator('tbody tr').first().locator('td').last()).toHaveClass(/apt-bal--debt/);
  await expect(sheet.getByRole('heading', { name: 'Pe ce fonduri a plătit' })).toBeVisible();
  await expect(sheet.getByRole('heading', { name: 'Plăți' })).toBeVisible();
});
