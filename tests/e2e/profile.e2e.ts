// "Setările mele" against the substitute service: the profile, a preference and the password are saved
// for real and read back from the service.
import { expect, test } from './fixtures';

test('saves the profile, a notification preference and a new password', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'resident', '/profile');
  await expect(page.getByRole('heading', { name: 'Setările mele' })).toBeVisible();

  // Profile: a blank phone travels as null; the name is trimmed.
  const name = page.getByLabel('Nume');
  await expect(name).toHaveValue('Gabriel Munteanu');
  await name.fill('  Gabriel Munteanu-Ionescu ');
  await expect(page.getByText('Modificări nesalvate')).toBeVisible();
  await page.getByLabel('Telefon').fill('0722 123 456');
  await page.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Profilul a fost salvat')).toBeVisible();
  await expect(page.getByText('Modificări nesalvate')).toHaveCount(0);
  const me = await service.api('GET', '/me', { token: session.token });
  expect(me.body.user).toMatchObject({ name: 'Gabriel Munteanu-Ionescu', phone: '0722 123 456' });
  await expect(page.getByText('Locatar').first()).toBeVisible();

  // A preference is saved at once.
  await page.getByRole('tab', { name: 'Notificări' }).click();
  const electronic = page.getByRole('switch', { name: 'Factura electronică' });
  await expect(electronic).toHaveAttribute('aria-checked', 'false');
  await electronic.click();
  await expect(electronic).toHaveAttribute('aria-checked', 'true');
  await expect
    .poll(async () => (await service.api('GET', '/notification-preferences', { token: session.token, tenant: '1' })).body.data.electronic_bill)
    .toBe(true);
  // The reminder refuses 45 days without a call and puts the old value back.
  const days = page.getByLabel('Zile înainte de scadență');
  await days.fill('45');
  await days.press('Enter');
  await expect(page.getByText('Alege între 1 și 30 de zile')).toBeVisible();
  await expect(days).toHaveValue('3');

  // Password: a wrong current password is refused in the field; the right one changes it.
  await page.getByRole('tab', { name: 'Securitate' }).click();
  await page.getByLabel('Parola curentă').fill('greșită');
  await page.getByLabel('Parola nouă', { exact: true }).fill('Noua-Parola-2026');
  await expect(page.getByText('Foarte bună')).toBeVisible();
  await page.getByLabel('Confirmă parola nouă').fill('Noua-Parola-2026');
  await page.getByRole('button', { name: 'Schimbă parola' }).click();
  await expect(page.getByText('Parola curentă nu este corectă.')).toBeVisible();
  await page.getByLabel('Parola curentă').fill('demo1234');
  await page.getByRole('button', { name: 'Schimbă parola' }).click();
  await expect(page.getByText('Parola a fost schimbată')).toBeVisible();
  await expect(page.getByLabel('Parola curentă')).toHaveValue('');
  const login = await service.api('POST', '/auth/login', { body: { email: 'demo.locatar@domusvera.test', password: 'Noua-Parola-2026' } });
  expect(login.status).toBe(200);
});
