// The people of a unit end to end: an administrator adds a resident, makes them the primary contact,
// marks them moved out and back, confirms a resident's own declaration and adds a co-owner; a committee
// member reads the same tabs without actions and without identity data.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });

const openUnit = async (page: Page, number: string) => {
  await page.locator(`[role="grid"] [data-apartment="${number}"]`).click();
  return page.getByRole('dialog', { name: `Apartamentul ${number}` });
};

test('an administrator keeps the residents and owners of a unit', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  const sheet = await openUnit(page, '3');
  await sheet.getByRole('tab', { name: /Locatari/ }).click();
  await expect(sheet.getByText('1 locatar activ')).toBeVisible();
  // The owner's CNP is masked until asked for.
  await expect(sheet.getByText(/^•+\d{4}$/).first()).toBeVisible();
  await sheet.getByRole('button', { name: 'Arată' }).click();
  await expect(sheet.getByText(/^[1-9]\d{12}$/)).toBeVisible();

  // A new tenant: the form refuses a CNP starting with 0 and keeps what was typed.
  await sheet.getByRole('button', { name: 'Adaugă locatar' }).click();
  await sheet.getByLabel(/^Nume( \*)?$/).fill('Enache');
  await sheet.getByLabel('Prenume').fill('Larisa');
  await sheet.getByLabel('CNP').fill('0123456789012');
  await sheet.getByRole('button', { name: 'Adaugă locatarul' }).click();
  await expect(sheet.getByText('CNP-ul are 13 cifre și nu începe cu 0.')).toBeVisible();
  await expect(sheet.getByLabel('Prenume')).toHaveValue('Larisa');
  await sheet.getByLabel('CNP').fill('');
  await sheet.getByLabel('Telefon', { exact: true }).fill('0722 111 222');
  await sheet.getByLabel('Data mutării').fill('2024-01-01');
  await sheet.getByRole('button', { name: 'Adaugă locatarul' }).click();
  await expect(page.getByText('Locatarul a fost adăugat.')).toBeVisible();
  await expect(sheet.getByText('2 locatari activi')).toBeVisible();

  // She becomes the primary contact; the owner loses the mark.
  const larisa = sheet.locator('li.apt-person', { hasText: 'Enache Larisa' });
  await larisa.getByRole('button', { name: 'Contact principal' }).click();
  await expect(page.getByText('Enache Larisa e acum contactul principal.')).toBeVisible();
  await expect(larisa.getByText('Contact principal', { exact: true })).toBeVisible();
  const owner = sheet.locator('li.apt-person', { hasText: 'Proprietar' }).first();
  await expect(owner.getByRole('button', { name: 'Contact principal' })).toBeVisible();

  // She moves out today and comes back.
  await larisa.getByRole('button', { name: 'Marchează plecat' }).click();
  const leaving = page.getByRole('dialog', { name: 'Marchezi plecat pe Enache Larisa?' });
  await leaving.getByRole('button', { name: 'Marchează plecat' }).click();
  await expect(page.getByText('Enache Larisa figurează ca plecat(ă).')).toBeVisible();
  await expect(sheet.getByText('1 locatar activ · 1 plecat')).toBeVisible();
  await expect(larisa.getByText('A plecat')).toBeVisible();
  await larisa.getByRole('button', { name: 'Anulează plecarea' }).click();
  await expect(page.getByText('Enache Larisa figurează din nou ca locatar.')).toBeVisible();
  await expect(sheet.getByText('2 locatari activi')).toBeVisible();

  // A co-owner: a share typed as letters is refused under the field, then saved with a comma.
  await sheet.getByRole('tab', { name: 'Proprietari' }).click();
  await expect(sheet.getByText('Niciun coproprietar sau chiriaș')).toBeVisible();
  await sheet.getByRole('button', { name: 'Adaugă coproprietar' }).click();
  await sheet.getByLabel(/^Nume( \*)?$/).fill('Stoica');
  await sheet.getByLabel('Prenume').fill('Maria');
  await sheet.getByLabel('Cotă-parte').fill('jumătate');
  await sheet.getByRole('button', { name: 'Adaugă coproprietarul' }).click();
  await expect(sheet.getByText('Scrie cota-parte ca număr, de exemplu 33,5.')).toBeVisible();
  await sheet.getByLabel('Cotă-parte').fill('50,5');
  await sheet.getByRole('button', { name: 'Adaugă coproprietarul' }).click();
  await expect(page.getByText('Coproprietarul a fost adăugat.')).toBeVisible();
  await expect(sheet.getByText('1 coproprietar · 0 chiriași')).toBeVisible();
  await expect(sheet.getByText('50,5%')).toBeVisible();
});

test('a resident declaration is confirmed, and a committee member only reads without identity data', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/apartments');
  let sheet = await openUnit(page, '8');
  await sheet.getByRole('tab', { name: /Locatari/ }).click();
  const pending = sheet.locator('li.apt-person', { hasText: 'Ene Sorina' });
  await expect(pending.getByText('În așteptare')).toBeVisible();
  await pending.getByRole('button', { name: 'Confirmă' }).click();
  await expect(page.getByText('Persoana a fost confirmată.')).toBeVisible();
  await expect(pending.getByText('Locuiește')).toBeVisible();

  await signIn(page, 'committee_member', '/admin/apartments');
  sheet = await openUnit(page, '3');
  await sheet.getByRole('tab', { name: /Locatari/ }).click();
  await expect(sheet.getByText(/locatar/).first()).toBeVisible();
  await expect(sheet.getByText('Telefon', { exact: true }).first()).toBeVisible();
  await expect(sheet.getByText('CNP', { exact: true })).toHaveCount(0);
  await expect(sheet.getByRole('button', { name: /Editează|Adaugă locatar|Marchează plecat/ })).toHaveCount(0);
});

test('persons are declared for a month, and nothing is sent while a value is out of range', async ({ page, signIn, service }) => {
  await signIn(page, 'admin', '/admin/person-declaration');
  await expect(page.getByRole('heading', { name: 'Declarare persoane', level: 1 })).toBeVisible();
  // The service's month, so the register's count (the latest declaration not after it) follows.
  await page.getByLabel('Luna', { exact: true }).selectOption({ label: 'Martie' });
  await page.getByLabel('Anul', { exact: true }).selectOption('2026');
  const field = (number: string) => page.getByLabel(`Persoane declarate, ap. ${number}`, { exact: true });
  await field('1').fill('4');
  await field('2').fill('51');
  await page.getByRole('button', { name: 'Salvează declarațiile' }).click();
  await expect(page.getByText('Numărul de persoane trebuie să fie un întreg între 0 și 50.')).toBeVisible();
  await expect(field('2')).toHaveValue('51');
  await field('2').fill('0');
  await page.getByRole('button', { name: 'Salvează declarațiile' }).click();
  await expect(page.getByText('2 declarații salvate.')).toBeVisible();
  await expect(field('1')).toHaveValue('');
  await expect(page.getByRole('button', { name: 'Salvează declarațiile' })).toBeDisabled();

  const session = await service.session('admin');
  const list = (await service.api('GET', '/apartments?per_page=999', { token: session.token, tenant: '1' })).body.data;
  const count = (number: string) => list.find((a: { number: string }) => a.number === number).person_count;
  expect([count('1'), count('2')]).toEqual([4, 0]);
});
