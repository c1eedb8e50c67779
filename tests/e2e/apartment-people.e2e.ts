// The people of a unit end to end: an administrator adds a resident, makes them the primary contact,
// marks them moved out and back, confirms a resident's own declaration and adds a co-owner; a committee
// member reads the same tabs without actions and without identity data; persons are declared by hand
// and imported from a CSV whose rejected rows come back in the report.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';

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

test('a CSV of persons is imported: good rows sent, the others held back and listed in the report', async ({ page, signIn, service }) => {
  test.setTimeout(60_000);
  await signIn(page, 'admin', '/admin/person-declaration');
  await page.getByLabel('Luna', { exact: true }).selectOption({ label: 'Martie' });
  await page.getByLabel('Anul', { exact: true }).selectOption('2026');
  await page.getByRole('button', { name: 'Importă persoane' }).click();
  const wizard = page.getByRole('dialog', { name: 'Importă persoane' });
  await expect(wizard.getByText('Declarații pentru Martie 2026')).toBeVisible();

  // A title above the header row, two good rows, one apartment twice, a value that is not a number, an unknown unit.
  const csv = ['Lista persoane martie', '', 'Nr. ap.;Bloc;Nr. persoane', '5;Bl. Demo;7', 'Ap. 009;;6', '6;;2', '6;;3', '8;;abc', '99;;2'].join('\r\n');
  await wizard.getByLabel('Alege fișierul').setInputFiles({ name: 'persoane.csv', mimeType: 'text/csv', buffer: Buffer.from(csv, 'utf-8') });
  const table = wizard.getByRole('table', { name: 'Rândurile listei' });
  await expect(table.getByText('Duplicat în fișier')).toHaveCount(2);
  await expect(table.getByText('Valoare invalidă')).toBeVisible();
  await expect(table.getByText('Apartament negăsit')).toBeVisible();
  await expect(table.getByText('„abc" nu este un număr.')).toBeVisible();
  await expect(wizard.getByText('2 declarații de trimis · 4 cu probleme (nu se trimit)')).toBeVisible();

  await wizard.getByRole('button', { name: 'Aplică 2 modificări' }).click();
  const confirm = page.getByRole('dialog', { name: 'Aplici modificările?' });
  await expect(confirm.getByText(/^Vei modifica 2 apartamente pentru Martie 2026\./)).toBeVisible();
  await confirm.getByRole('button', { name: 'Aplică 2' }).click();
  await expect(wizard.getByText('Toate cele 2 operații au fost aplicate pentru Martie 2026. Lista din ecran a fost reîncărcată.')).toBeVisible();

  const download = page.waitForEvent('download');
  await wizard.getByRole('button', { name: 'Descarcă raportul' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe('raport-import-persoane.csv');
  const report = readFileSync(await file.path(), 'utf-8');
  expect(report.split('\r\n')[0]).toBe('\uFEFFRând în fișier;Tip;Apartament;Bloc;Scară;Valoare;Categorie;Motiv;Ce poți face');
  expect(report).toContain('6;Declarație;6;;;2;Netrimis: Duplicat în fișier;Apare și pe rândul 7. Păstrează un singur rând.;Lasă un singur rând pentru acest apartament.');
  expect(report).toContain('9;Declarație;99;;;2;Netrimis: Apartament negăsit;Niciun apartament cu acest număr în asociație.;');
  expect(report).toContain('Netrimis: Valoare invalidă');

  const session = await service.session('admin');
  const list = (await service.api('GET', '/apartments?per_page=999', { token: session.token, tenant: '1' })).body.data;
  const count = (number: string) => list.find((a: { number: string }) => a.number === number).person_count;
  expect([count('5'), count('9')]).toEqual([7, 6]);
  const history = (await service.api('GET', '/apartments/person-declaration/history', { token: session.token, tenant: '1' })).body.data;
  expect(history[0]).toMatchObject({ source: 'csv', file_name: 'persoane.csv', applied: 2, failed: 0, rows: 6 });
});
