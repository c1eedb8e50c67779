// The cash book and the bank books in the browser: a cash income and a cash payment of a provider
// invoice recorded from the dialog (the empty form's messages, the invoice filling the amount, one ban
// above its remainder refused); a bank account refused with a wrong IBAN check digit, saved with the
// right one, and a transaction typed Romanian style landing with its balance; a bank statement
// uploaded and reconciled (its exact line applied, a line to check confirmed by hand), and the same
// file uploaded again booking nothing.
import { test, expect } from './fixtures';

async function showMarch2026(page: import('@playwright/test').Page) {
  await page.getByRole('combobox', { name: 'Luna' }).selectOption('3');
  await page.getByRole('combobox', { name: 'Anul' }).selectOption('2026');
}

test('a cash income and a cash payment of an invoice are recorded in the month', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/finance/cash-register');
  await showMarch2026(page);
  const grid = page.getByRole('grid', { name: 'Registru casă' });
  await expect(grid.getByText('Materiale de curățenie')).toBeVisible();

  await page.keyboard.press('n');
  const dialog = page.getByRole('dialog', { name: 'Adaugă operațiune în registrul de casă' });
  await expect(dialog.getByText(/Pentru o încasare cu chitanță se emite automat și chitanța/)).toBeVisible();
  await dialog.getByRole('button', { name: 'Salvează' }).click();
  await expect(dialog.getByText('Scrie o explicație pentru operațiune.')).toBeVisible();
  await expect(dialog.getByText('Suma trebuie să fie cel puțin 0,01 lei.')).toBeVisible();

  await dialog.locator('input[type="date"]').fill('2026-03-10');
  await dialog.getByLabel('Suma').fill('1.250,50');
  await dialog.getByLabel('Explicație').fill('Chirie sală festivă');
  await dialog.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Încasarea a fost înregistrată')).toBeVisible();
  await expect(page.getByText('1.250,50 lei · 10.03.2026')).toBeVisible();
  await expect(grid.getByRole('row').filter({ hasText: 'Chirie sală festivă' })).toContainText('1.250,50');

  // A payment of an invoice: choosing it fills the amount with its remainder and the explanation.
  await page.getByRole('button', { name: 'Adaugă operațiune' }).click();
  await dialog.getByRole('radio', { name: 'Plată' }).click();
  const invoiceSelect = dialog.getByLabel('Factură de furnizor');
  await expect(invoiceSelect.locator('option').nth(1)).toBeAttached();
  const choice = invoiceSelect.locator('option').nth(1);
  const label = (await choice.textContent()) ?? '';
  const invoiceId = await choice.getAttribute('value');
  await invoiceSelect.selectOption({ index: 1 });
  const rest = /rest ([\d.,]+) lei$/.exec(label)![1];
  await expect(dialog.getByLabel('Suma')).toHaveValue(rest);
  await expect(dialog.getByLabel('Explicație')).toHaveValue(/^Plată factura /);

  // One ban above the remainder is refused while typing.
  const restBani = Math.round(Number(rest.replace(/\./g, '').replace(',', '.')) * 100);
  const above = ((restBani + 1) / 100).toFixed(2).replace('.', ',');
  await dialog.getByLabel('Suma').fill(above);
  await expect(dialog.getByText(`Suma depășește restul de plată al facturii (${rest} lei).`)).toBeVisible();
  await dialog.getByLabel('Suma').fill(rest);
  await dialog.locator('input[type="date"]').fill('2026-03-12');
  await dialog.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Plata a fost înregistrată')).toBeVisible();

  const invoice = await service.api('GET', `/provider-invoices/${invoiceId}`, { token: session.token, tenant: '1' });
  expect(invoice.body.data.amount_paid).toBe(invoice.body.data.amount_total);
  expect(String(invoice.body.data.paid_at).slice(0, 10)).toBe('2026-03-12');
  await expect(grid.getByRole('row').filter({ hasText: 'Plată factura' })).toContainText(rest);
});

test('a bank account needs a right IBAN; a transaction lands with its balance', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/finance/bank-accounts');
  await expect(page.getByRole('grid', { name: 'Conturi bancare' }).getByText('Banca Demo').first()).toBeVisible();
  await page.keyboard.press('n');
  const panel = page.getByRole('dialog', { name: 'Cont bancar nou' });
  await panel.getByLabel('Nume cont').fill('Cont fond rulment');
  await panel.getByLabel('IBAN').fill('ro49 aaaa 1b31 0075 9384 0001');
  await expect(panel.getByText('Cifra de control a IBAN-ului este greșită — verifică dacă ai scris corect toate caracterele.')).toBeVisible();
  await panel.getByLabel('Bancă').fill('Banca Test');
  await panel.getByRole('button', { name: 'Salvează contul' }).click();
  await expect(panel).toBeVisible();
  await panel.getByLabel('IBAN').fill('RO49 AAAA 1B31 0075 9384 0000');
  await expect(panel.getByText(/Cifra de control/)).toHaveCount(0);
  await panel.getByRole('button', { name: 'Salvează contul' }).click();
  await expect(page.getByText('Contul bancar a fost adăugat.')).toBeVisible();

  const row = page.getByRole('grid', { name: 'Conturi bancare' }).getByRole('row').filter({ hasText: 'Cont fond rulment' });
  await expect(row).toContainText('RO49 AAAA 1B31 0075 9384 0000');
  await row.click();
  await expect(page.getByRole('heading', { name: 'Cont fond rulment' })).toBeVisible();
  await expect(page.getByText('Nu există tranzacții')).toBeVisible();

  await page.getByRole('button', { name: 'Adaugă tranzacție' }).click();
  const tx = page.getByRole('dialog', { name: 'Tranzacție bancară' });
  await tx.locator('input[type="date"]').fill('2026-03-11');
  await tx.getByLabel('Descriere').fill('Depunere fond rulment');
  await tx.getByLabel('Sumă').fill('1.234,50');
  await tx.getByRole('button', { name: 'Salvează tranzacția' }).click();
  await expect(page.getByText('Tranzacția a fost înregistrată.')).toBeVisible();
  const movement = page.getByRole('grid', { name: 'Tranzacții bancare' }).getByRole('row').filter({ hasText: 'Depunere fond rulment' });
  await expect(movement).toContainText('1.234,50');
  await expect(page.getByText('Sold curent').locator('..')).toContainText('1.234,50');
});

test('a statement is uploaded, its exact line applied, a review line confirmed, and the same file again books nothing', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/admin/reconciliation');
  const call = (method: string, p: string) => service.api(method, p, { token: session.token, tenant: '1' });
  const accounts = (await call('GET', '/bank-accounts')).body.data as Array<{ iban: string; is_primary: boolean }>;
  const iban = accounts.find((a) => a.is_primary)!.iban.replace(/\s/g, '');
  // A unit that owes money, with a number no other unit has and not named by the demo's statements.
  const targets = (await call('GET', '/reconciliation/targets?type=apartment&q=')).body.data as Array<{ id: number; label: string; remaining: number }>;
  const numbers = targets.map((t) => /^Ap\. (\S+)/.exec(t.label)![1]);
  const unit = targets.filter((t, i) => t.remaining > 1 && numbers.filter((n) => n === numbers[i]).length === 1)[2];
  const number = /^Ap\. (\S+)/.exec(unit.label)![1];
  const debt = unit.remaining.toFixed(2);
  const entry = (amount: string, ref: string, details: string) =>
    `<Ntry><Amt Ccy="RON">${amount}</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-03-14</Dt></BookgDt><ValDt><Dt>2026-03-14</Dt></ValDt>` +
    `<AcctSvcrRef>${ref}</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Plătitor E2E</Nm></Dbtr></RltdPties>` +
    `<RmtInf><Ustrd>${details}</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>`;
  const camt = '<?xml version="1.0"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt>' +
    `<Acct><Id><IBAN>${iban}</IBAN></Id></Acct>` + entry(debt, 'E2E-1', `Intretinere ap ${number}`) + entry('10.00', 'E2E-2', `avans ap ${number}`) +
    '</Stmt></BkToCstmrStmt></Document>';
  const file = { name: 'extras-e2e.xml', mimeType: 'application/xml', buffer: Buffer.from(camt) };

  await expect(page.getByRole('grid', { name: 'Extrase' }).getByText(/extras_cont_curent_/).first()).toBeVisible();
  await page.getByTestId('statement-file').setInputFiles(file);
  await expect(page.getByText('Extras procesat (CAMT.053 (XML))')).toBeVisible();
  await expect(page.getByText('2 linii noi, 1 potrivire exactă aplicată. Verifică restul.')).toBeVisible();

  // The statement opens on what is left to resolve: the 10 lei line, for review.
  const grid = page.getByRole('grid', { name: 'Liniile extrasului' });
  const row = grid.getByRole('row').filter({ hasText: `avans ap ${number}` });
  await expect(row).toContainText('De verificat');
  await row.click();
  const detail = page.locator('.rc-detail');
  await expect(detail.getByText('De ce această potrivire')).toBeVisible();
  await detail.getByRole('button', { name: 'Confirmă' }).first().click();
  await expect(page.getByText('Încasarea a fost înregistrată')).toBeVisible();
  await expect(row).toContainText('Înregistrat');

  // The same file again reopens the statement and books nothing more.
  await page.getByRole('button', { name: 'Extrase' }).click();
  await page.getByTestId('statement-file').setInputFiles(file);
  await expect(page.getByText('Fișierul a mai fost încărcat')).toBeVisible();
  const after = (await call('GET', `/reconciliation/targets?type=apartment&q=${encodeURIComponent(number)}`)).body.data as Array<{ id: number; remaining: number }>;
  expect(after.find((t) => t.id === unit.id)!.remaining).toBeCloseTo(-10, 2);
});
