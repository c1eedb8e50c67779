// Provider invoices end to end: an invoice recorded with its preview and read back, an exclusion
// removed on edit, deletion; the empty form's messages; a duplicate saved only on the second ask; a
// three-line split and a three-month spread adding up; a scanned document with two invoices; a committee
// member who only reads.
import { test, expect, SERVICE_NOW, DEMO_TENANT_ID, REPO_ROOT, type Service } from './fixtures';
import type { Page } from '@playwright/test';
import path from 'node:path';

test.use({ viewport: { width: 1440, height: 900 } });

const REGISTER = '/admin/providers?year=2026&month=2';

/** The browser's today is the service's, so due dates and the working month agree with the seed. */
async function open(page: Page, signIn: (page: Page, role: string, path?: string) => Promise<unknown>, role = 'admin') {
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
  await signIn(page, role, REGISTER);
  await expect(page.getByRole('heading', { name: 'Facturi furnizori', level: 1 })).toBeVisible();
  await expect(page.getByRole('gridcell', { name: 'ANB 3 160194' }).first()).toBeVisible();
}

async function invoices(service: Service, query = '?year=2026&month=2&per_page=100') {
  const { token } = await service.session('admin');
  const answer = await service.api('GET', `/provider-invoices${query}`, { token, tenant: DEMO_TENANT_ID });
  return answer.body.data as Array<Record<string, any>>;
}

async function newInvoice(page: Page, fields: { provider: string; column: string; number: string; total: string }) {
  await page.getByRole('button', { name: /Adaugă factură/ }).click();
  const form = page.getByRole('dialog', { name: 'Adaugă o factură de furnizor' });
  await form.getByLabel('Furnizor').selectOption({ label: fields.provider });
  await form.getByLabel('Categorie de cheltuieli').selectOption({ label: fields.column });
  await form.getByLabel('Serie și număr factură').fill(fields.number);
  await form.getByLabel('Total factură').fill(fields.total);
  await form.getByLabel('Total factură').blur();
  return form;
}

test('an invoice is recorded with its preview, read back, edited and deleted', async ({ page, signIn, service }) => {
  await open(page, signIn);
  const form = await newInvoice(page, { provider: 'Apa Nova București SA', column: 'Întreținere', number: 'ANB 9 000001', total: '1.234,56' });
  await form.getByRole('button', { name: /Opțiuni de repartizare/ }).click();
  await expect(form.getByText('Metoda de repartizare:')).toBeVisible();
  await expect(form.getByTestId('preview-block')).toContainText('40 apartamente · între 30,86 și 30,87');
  await form.getByRole('checkbox', { name: 'Ap. 3 · Bloc Demo · Scara A' }).check();
  await expect(form.getByTestId('preview-block')).toContainText('39 apartamente · între 31,65 și 31,66');
  await expect(form.getByRole('button', { name: /Opțiuni de repartizare/ })).toContainText('1 apartament exclus');
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(page.getByText('Factura furnizorului a fost înregistrată.')).toBeVisible();

  const detail = page.getByRole('dialog', { name: 'Apa Nova București SA' });
  await expect(detail.getByText('ANB 9 000001')).toBeVisible();
  await expect(detail.getByText('1.234,56 lei').first()).toBeVisible();
  let stored = (await invoices(service)).find((i) => i.invoice_number === 'ANB 9 000001')!;
  expect(stored.amount_total).toBe(1234.56);
  expect(stored.excluded_apartment_ids).toHaveLength(1);

  // The exclusion removed on edit is cleared in the service, not kept.
  await detail.getByRole('button', { name: 'Editează' }).click();
  const edit = page.getByRole('dialog', { name: 'Editează factura' });
  await edit.getByRole('button', { name: /Opțiuni de repartizare/ }).click();
  await edit.getByRole('button', { name: 'Scoate apartamentul 3' }).click();
  await expect(edit.getByTestId('preview-block')).toContainText('40 apartamente');
  await edit.getByRole('button', { name: 'Salvează modificările' }).click();
  await expect(page.getByText('Factura furnizorului a fost actualizată.')).toBeVisible();
  stored = (await invoices(service)).find((i) => i.invoice_number === 'ANB 9 000001')!;
  expect(stored.excluded_apartment_ids).toEqual([]);

  await page.getByRole('dialog', { name: 'Apa Nova București SA' }).getByRole('button', { name: 'Șterge factura' }).click();
  await page.getByRole('alertdialog', { name: 'Ștergi factura?' }).getByRole('button', { name: 'Șterge factura' }).click();
  await expect(page.getByText('Factura a fost ștearsă.')).toBeVisible();
  expect((await invoices(service)).some((i) => i.invoice_number === 'ANB 9 000001')).toBe(false);
});

test('the empty form says everything at once; a duplicate needs "Salvează oricum"', async ({ page, signIn, service }) => {
  await open(page, signIn);
  const before = (await invoices(service)).length;
  await page.getByRole('button', { name: /Adaugă factură/ }).click();
  const form = page.getByRole('dialog', { name: 'Adaugă o factură de furnizor' });
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  for (const message of [
    'Furnizorul este obligatoriu.',
    'Categoria de cheltuieli este obligatorie.',
    'Numărul facturii este obligatoriu.',
    'Suma totală este obligatorie.',
  ])
    await expect(form.getByText(message)).toBeVisible();
  await form.getByLabel('Total factură').fill('12,3,4x');
  await form.getByLabel('Total factură').blur();
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(form.getByText('Suma totală nu este un număr valid.')).toBeVisible();
  expect((await invoices(service)).length).toBe(before);

  // The seeded cold water invoice of February has this number.
  await form.getByLabel('Furnizor').selectOption({ label: 'Apa Nova București SA' });
  await form.getByLabel('Categorie de cheltuieli').selectOption({ label: 'Apă rece' });
  await form.getByLabel('Serie și număr factură').fill('ANB 3 160194');
  await form.getByLabel('Serie și număr factură').blur();
  await expect(form.getByText('Există deja o factură asemănătoare la acest furnizor.')).toBeVisible();
  await expect(form.getByText(/ANB 3 160194 · .* · același număr/)).toBeVisible();
  await form.getByLabel('Total factură').fill('100');
  await form.getByLabel('Total factură').blur();
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(form.getByText('Dacă e într-adevăr o factură nouă, apasă din nou „Salvează oricum”.')).toBeVisible();
  expect((await invoices(service)).length).toBe(before);
  await form.getByRole('button', { name: 'Salvează oricum' }).click();
  await expect(page.getByText('Factura furnizorului a fost înregistrată.')).toBeVisible();
  expect((await invoices(service)).length).toBe(before + 1);
});

test('a three-line split and a three-month spread add up to the total', async ({ page, signIn, service }) => {
  await open(page, signIn);
  let form = await newInvoice(page, { provider: 'Romprest Service SA', column: 'Salubritate', number: 'RPS 9 000001', total: '1000' });
  await form.getByRole('button', { name: /Opțiuni de repartizare/ }).click();
  await form.getByRole('switch', { name: 'Împarte factura procentual' }).click();
  await form.getByRole('button', { name: 'Adaugă o linie' }).click();
  for (const i of [1, 2, 3]) await form.getByLabel(`Procent linia ${i}`).fill('33,33');
  await form.getByLabel('Denumire linia 1').fill('părți comune');
  await expect(form.getByTestId('split-sum')).toHaveText('Total 99,99% · mai lipsesc 0,01%');
  await expect(form.getByRole('button', { name: 'Salvează factura' })).toBeDisabled();
  await form.getByRole('button', { name: 'Completează ultima linie cu restul' }).click();
  await expect(form.getByLabel('Procent linia 3')).toHaveValue('33,34');
  await expect(form.getByTestId('split-sum')).toHaveText('Total 100% · e în regulă');
  await expect(form.getByTestId('preview-block')).toHaveCount(3);
  await expect(form.getByTestId('preview-block').first()).toContainText('Linia 1 · 33,33% · părți comune');
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(page.getByText('Factura a fost împărțită în 3 înregistrări.')).toBeVisible();
  const lines = (await invoices(service)).filter((i) => i.invoice_number === 'RPS 9 000001');
  expect(lines.map((l) => l.amount_total).sort()).toEqual([333.3, 333.3, 333.4]);

  // The first line opens in the detail panel; closing it leaves the register.
  const detail = page.getByRole('dialog', { name: 'Romprest Service SA' });
  await expect(detail.getByText('RPS 9 000001')).toBeVisible();
  await detail.getByRole('button', { name: 'Închide' }).click();
  await expect(detail).toHaveCount(0);
  form = await newInvoice(page, { provider: 'Construct Renov SRL', column: 'Fond de reparații', number: 'CRV 9 000001', total: '1000' });
  await form.getByRole('button', { name: /Opțiuni de repartizare/ }).click();
  await form.getByLabel('Repartizare pe luni').fill('3');
  await expect(form.getByText('Cota lunară = 333,33 (1.000,00 ÷ 3 luni)')).toBeVisible();
  await expect(form.getByTestId('preview-block')).toContainText('pe lună');
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(page.getByText('Factura furnizorului a fost înregistrată.')).toBeVisible();
  const spread = (await invoices(service)).find((i) => i.invoice_number === 'CRV 9 000001')!;
  expect(spread.monthly_distribution_amount).toBe(333.33);
  expect(spread.distribution_schedule.map((m: { amount: number }) => m.amount)).toEqual([333.33, 333.33, 333.34]);
});

test('a document holding two invoices fills the form twice and stays attached', async ({ page, signIn, service }) => {
  await open(page, signIn);
  await page.getByRole('button', { name: /Adaugă factură/ }).click();
  const form = page.getByRole('dialog', { name: 'Adaugă o factură de furnizor' });
  await form.getByLabel('Fișierul facturii').setInputFiles(path.join(REPO_ROOT, 'devservice/samples/facturi-termoenergetica.pdf'));
  await expect(form.getByText('Am găsit 2 facturi în document. Le salvezi pe rând: alege pe care o completezi acum.')).toBeVisible();
  await expect(form.getByLabel('Serie și număr factură')).toHaveValue('TEB 4 160310');
  await expect(form.getByLabel('Total factură')).toHaveValue('8.912,33');
  await expect(form.getByLabel('Luna de consum')).toHaveValue('3');
  await expect(form.getByText('Completat de AI — verifică.').first()).toBeVisible();
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(page.getByText('Factura a fost înregistrată. Mai ai 1 factură din document.')).toBeVisible();
  await expect(form.getByLabel('Serie și număr factură')).toHaveValue('TEB 4 160311');
  await expect(form.getByText(/IBAN-ul de pe factură \(RO11 BRDE/)).toBeVisible();
  await form.getByRole('button', { name: 'Salvează factura' }).click();
  await expect(page.getByText('Factura furnizorului a fost înregistrată.')).toBeVisible();
  const read = (await invoices(service, '?year=2026&month=3&per_page=100')).filter((i) => String(i.invoice_number).startsWith('TEB 4 1603'));
  expect(read.map((i) => i.amount_total).sort()).toEqual([2874.1, 8912.33]);
  expect(read.every((i) => typeof i.document_url === 'string' && !i.document_url.includes('Bearer'))).toBe(true);
});

test('a committee member reads the register and cannot write', async ({ page, signIn, service }) => {
  await open(page, signIn, 'committee_member');
  await expect(page.getByRole('button', { name: /Adaugă factură/ })).toHaveCount(0);
  await page.getByRole('gridcell', { name: 'ANB 3 160194' }).first().click();
  const detail = page.getByRole('dialog', { name: 'Apa Nova București SA' });
  await expect(detail.getByText('Total facturat')).toBeVisible();
  await expect(detail.getByRole('button', { name: 'Editează' })).toHaveCount(0);
  const { token } = await service.session('committee_member');
  const refused = await service.api('POST', '/provider-invoices', { token, tenant: DEMO_TENANT_ID, body: {} });
  expect(refused.status).toBe(403);
});
