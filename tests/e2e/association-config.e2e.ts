// The association's configuration end to end: members (invitations, a raise confirmed by a second
// administrator), apartment parameters saved with their history, areas created, moved and deleted, and
// the roles that may only read or are refused.
import { test, expect, DEMO_TENANT_ID } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });
// Each path signs in once or twice and walks a whole screen: longer than the default half minute on a
// shared machine.
test.describe.configure({ timeout: 90_000 });

const toast = (page: Page, text: string) => page.locator('[data-domusvera-toasts]').getByText(text, { exact: true });

test('members: invitations are checked, a raise to president waits for the president', async ({ page, signIn, service }) => {
  await signIn(page, 'admin', '/admin/members');
  await expect(page.getByRole('heading', { name: 'Membri și roluri', level: 1 })).toBeVisible();
  await expect(page.getByText('11 membri')).toBeVisible();

  // A resident needs an apartment; the refusal keeps what was typed.
  await page.getByRole('button', { name: 'Invită membru' }).click();
  const invite = page.getByRole('dialog', { name: 'Invită membru' });
  await invite.getByLabel('Nume complet').fill('Dana Ilie');
  await invite.getByLabel('Email').fill('dana.ilie@domusvera.test');
  await invite.getByLabel('Rol').selectOption({ label: 'Locatar' });
  await invite.getByRole('button', { name: 'Pregătește invitația' }).click();
  await expect(invite.getByText('Alege cel puțin un apartament: un locatar fără apartament nu vede nimic.')).toBeVisible();
  await expect(invite.getByLabel('Nume complet')).toHaveValue('Dana Ilie');
  // An accountant needs none.
  await invite.getByLabel('Rol').selectOption({ label: 'Contabil' });
  await invite.getByRole('button', { name: 'Pregătește invitația' }).click();
  await page.getByRole('dialog', { name: 'Trimite invitația?' }).getByRole('button', { name: 'Trimite invitația' }).click();
  await expect(toast(page, 'Invitația a fost trimisă.')).toBeVisible();
  const pending = page.locator('[data-pending="Dana Ilie · Contabil"]');
  await expect(pending).toContainText('Așteaptă acceptarea');
  expect((await service.outbox()).some((m) => m.to === 'dana.ilie@domusvera.test' && m.link)).toBe(true);

  // The committee member raised to president: the full-control question, then an information toast.
  await page.getByRole('row', { name: /Mihai Constantin/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Mihai Constantin' });
  await sheet.getByLabel('Rol în asociație').selectOption({ label: 'Președinte' });
  await sheet.getByRole('button', { name: 'Schimbă rolul' }).click();
  const ask = page.getByRole('alertdialog', { name: 'Acorzi un rol cu control complet?' });
  await expect(ask).toContainText('Mihai Constantin ar primi rolul Președinte');
  await ask.getByRole('button', { name: 'Confirmă' }).click();
  await expect(toast(page, 'Cererea pentru rolul Președinte așteaptă confirmarea unui alt administrator.')).toBeVisible();
  await sheet.getByRole('button', { name: 'Închide' }).click();
  await expect(page.locator('[data-pending="Mihai Constantin → Președinte"]')).toBeVisible();

  // The president confirms; the member is president.
  await signIn(page, 'president', '/admin/members');
  await page.locator('[data-pending="Mihai Constantin → Președinte"]').getByRole('button', { name: 'Confirmă' }).click();
  await expect(toast(page, 'Confirmat.')).toBeVisible();
  await expect(page.getByRole('row', { name: /Mihai Constantin/ })).toContainText('Președinte');
  await expect(page.locator('[data-pending="Mihai Constantin → Președinte"]')).toHaveCount(0);
});

test('parameters: two cells saved from a date, with their history', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartment-parameters');
  await expect(page.getByRole('heading', { name: 'Parametrii apartamentelor', level: 1 })).toBeVisible();
  await expect(page.getByText(/41 de apartamente · valori valabile din/)).toBeVisible();
  await page.getByLabel('Valabil de la').fill('2026-03-15');

  const cell = (column: string, number: string) => page.getByRole('gridcell', { name: `${column}, apartament ${number}`, exact: true });
  const editor = (column: string, number: string) => page.getByRole('textbox', { name: `${column}, apartament ${number}`, exact: true });
  await cell('Nr. persoane', '2').click();
  await page.keyboard.type('2,5');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('alert').filter({ hasText: 'Trebuie să fie un număr întreg (fără zecimale).' })).toBeVisible();
  await expect(editor('Nr. persoane', '2')).toHaveValue('2,5');
  await page.keyboard.press('Escape');
  await page.keyboard.type('4');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await expect(editor('Cotă-parte indiviză', '2')).toBeFocused();
  await page.keyboard.type('2,75');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Salvează (2)' })).toBeEnabled();
  await page.getByLabel('Notă (opțional)').fill('PV AG 2/2026');
  await page.keyboard.press('Control+s');
  await expect(page.getByRole('status').filter({ hasText: '2 valori salvate.' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Salvează (0)' })).toBeDisabled();

  await page.getByRole('button', { name: 'Istoric' }).click();
  await cell('Nr. persoane', '2').click();
  const history = page.getByRole('complementary', { name: 'Istoric parametri' });
  const persons = history.locator('li', { hasText: 'Nr. persoane' });
  await expect(persons.first()).toContainText('15 mar. 2026 → prezent');
  await expect(persons.first()).toContainText('PV AG 2/2026');
  await expect(persons.nth(1)).toContainText('→ 14 mar. 2026');
  await expect(history.locator('li', { hasText: 'Cotă-parte indiviză' }).first()).toContainText('2,75');
});

test('areas: a group created, apartments moved into it, the group deleted', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartment-groups');
  await expect(page.getByRole('heading', { name: 'Tronsoane și grupuri', level: 1 })).toBeVisible();
  await page.getByRole('button', { name: 'Grup nou' }).click();
  const editor = page.getByRole('dialog', { name: 'Grup nou' });
  await editor.getByRole('button', { name: 'Salvează' }).click();
  await expect(editor.getByText('Scrie o denumire.')).toBeVisible();
  await editor.getByLabel('Denumire').fill('Grup boxe');
  await editor.getByRole('checkbox', { name: 'Ap. 1', exact: true }).check();
  await expect(editor.getByText('1 din 41 selectate')).toBeVisible();
  await editor.getByRole('button', { name: 'Salvează' }).click();
  await expect(toast(page, 'Grup „Grup boxe" a fost creat.')).toBeVisible();

  // Move 17 and 18 from the drying-room group into it.
  await page.getByRole('row', { name: /Grup uscătorie/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Grup uscătorie' });
  await sheet.getByRole('checkbox', { name: 'Ap. 17' }).check();
  await sheet.getByRole('checkbox', { name: 'Ap. 18' }).check();
  await sheet.getByLabel('Arie destinație').selectOption({ label: 'Grup · Grup boxe' });
  await sheet.getByRole('button', { name: 'Mută' }).click();
  await expect(toast(page, '2 apartamente mutate în „Grup boxe".')).toBeVisible();
  await expect(sheet).toContainText('Grup · 6 apartamente');
  await sheet.getByRole('button', { name: 'Închide' }).click();
  await expect(page.getByRole('row', { name: /Grup boxe/ })).toContainText('Ap. 1, 17, 18');

  await page.getByRole('row', { name: /Grup boxe/ }).getByRole('button', { name: 'Șterge' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Ștergi aria?' });
  await expect(confirm).toContainText('Ștergi grupul „Grup boxe"?');
  await confirm.getByRole('button', { name: 'Șterge' }).click();
  await expect(toast(page, 'Grup „Grup boxe" a fost șters.')).toBeVisible();
  await expect(page.getByRole('row', { name: /Grup boxe/ })).toHaveCount(0);
});

// The committee member was raised to president above (the file shares one database): the censor reads.
test('a censor reads parameters only and is refused members; a resident is refused all', async ({ page, signIn, service }) => {
  await signIn(page, 'censor', '/admin/apartment-parameters');
  await expect(page.getByText(/41 de apartamente/)).toBeVisible();
  await expect(page.getByRole('button', { name: /Salvează/ })).toHaveCount(0);
  const censor = await service.session('censor');
  const put = await service.api('PUT', '/apartment-parameters', {
    token: censor.token,
    tenant: DEMO_TENANT_ID,
    body: { valid_from: '2026-03-01', changes: [{ apartment_id: 1, param_key: 'custom', value: 1 }] },
  });
  expect(put.status).toBe(403);
  await page.goto('/admin/members');
  await expect(page.getByRole('heading', { name: 'Nu ai acces la această pagină' })).toBeVisible();

  await signIn(page, 'resident', '/admin/apartment-groups');
  await expect(page.getByRole('heading', { name: 'Nu ai acces la această pagină' })).toBeVisible();
  await page.goto('/admin/members');
  await expect(page.getByRole('heading', { name: 'Nu ai acces la această pagină' })).toBeVisible();
});
