// The association's configuration end to end: members (invitations, a raise confirmed by a second
// administrator), apartment parameters saved with their history, areas created, moved and deleted, the
// settings' IBAN and penalties, and the roles that may only read or are refused.
import { test, expect, DEMO_TENANT_ID } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });
// Each path signs in once or twice and walks a whole screen: longer than the default half minute on a
// shared machine.
test.describe.configure({ timeout: 90_000 });

const toast = (page: Page, text: string) => page.locator('[data-domusvera-toasts]').getByText(text, { exact: true });

// First in the file, which shares one database: the committee member is raised to president further on.
test('a committee member reads parameters only and is refused members; a resident is refused all', async ({ page, signIn, service }) => {
  await signIn(page, 'committee_member', '/admin/apartment-parameters');
  await expect(page.getByText(/41 de apartamente/)).toBeVisible();
  await expect(page.getByRole('button', { name: /Salvează/ })).toHaveCount(0);
  const committee = await service.session('committee_member');
  const put = await service.api('PUT', '/apartment-parameters', {
    token: committee.token,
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
  await page.goto('/admin/settings');
  await expect(page.getByRole('heading', { name: 'Nu ai acces la această pagină' })).toBeVisible();
});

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

test('settings: a mistyped IBAN refused, the right one saved; penalties saved and read again', async ({ page, signIn, service }) => {
  await signIn(page, 'admin', '/admin/settings');
  await expect(page.getByRole('heading', { name: 'Setări asociație', level: 1 })).toBeVisible();
  const iban = page.getByLabel('IBAN');
  await iban.fill('ro49 aaaa 1b31 0075 9384 0001');
  await expect(page.getByText('IBAN-ul nu este valid: cifrele de control nu se potrivesc.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Salvează modificările' })).toBeDisabled();
  await expect(page.getByRole('tab', { name: 'Date asociație •' })).toBeVisible();
  await iban.fill('RO49AAAA1B31007593840000');
  await expect(iban).toHaveValue('RO49 AAAA 1B31 0075 9384 0000');
  await page.getByRole('button', { name: 'Salvează modificările' }).click();
  await expect(toast(page, 'Datele asociației au fost salvate.')).toBeVisible();
  const admin = await service.session('admin');
  const stored = await service.api('GET', `/tenants/${DEMO_TENANT_ID}`, { token: admin.token, tenant: DEMO_TENANT_ID });
  expect(stored.body.data.iban).toBe('RO49AAAA1B31007593840000');

  // Penalties: 0,21 refused under the field; leaving with changes asks; saved and read back.
  await page.getByRole('tab', { name: 'Penalizări' }).click();
  await page.getByLabel('Cotă zilnică').fill('0,21');
  await expect(page.getByText('Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77).')).toBeVisible();
  await page.getByLabel('Cotă zilnică').fill('0,1');
  await page.getByLabel('Zile de grație').fill('20');
  await expect(page.getByText('La 100 lei restanți, penalizarea e de 0,10 lei pe zi, începând cu ziua 21 după scadență, până la plafon (după 1000 de zile).')).toBeVisible();
  await page.getByRole('tab', { name: 'Facturare' }).click();
  const leave = page.getByRole('alertdialog', { name: 'Ai modificări nesalvate' });
  await leave.getByRole('button', { name: 'Salvează și continuă' }).click();
  await expect(toast(page, 'Setările de penalizare au fost salvate.')).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Facturare', selected: true })).toBeVisible();
  const again = await service.api('GET', `/tenants/${DEMO_TENANT_ID}`, { token: admin.token, tenant: DEMO_TENANT_ID });
  expect(again.body.data.settings.penalties).toMatchObject({ rate_per_day: 0.1, daily_rate: 0.1, start_day_after_due: 20, start_after_days: 20 });
  await page.reload();
  await page.getByRole('tab', { name: 'Penalizări' }).click();
  await expect(page.getByLabel('Cotă zilnică')).toHaveValue('0,1');
  await expect(page.getByLabel('Zile de grație')).toHaveValue('20');
});
