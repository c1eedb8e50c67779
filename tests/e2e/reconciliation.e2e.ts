// The reconciliation's other paths in the browser: an outgoing payment split onto its invoice with the
// bank fee and undone with the U key; an overlapping MT940 booking only its new line; the quick import
// confirming the ticked safe payment; and the automatic application switched off.
import { test, expect, type ApiAnswer } from './fixtures';

type Call = (method: string, path: string) => Promise<ApiAnswer>;
interface Target { id: number; label: string; remaining: number }

async function demoFacts(call: Call) {
  const accounts = (await call('GET', '/bank-accounts')).body.data as Array<{ iban: string; is_primary: boolean }>;
  const iban = accounts.find((a) => a.is_primary)!.iban.replace(/\s/g, '');
  // Units that owe money and whose number no other unit has, so a statement naming one is a safe match;
  // the tests take the last one (the demo's own statement names the first ones), which drops out once paid.
  const targets = (await call('GET', '/reconciliation/targets?type=apartment&q=')).body.data as Target[];
  const numberOf = (t: Target) => /^Ap\. (\S+)/.exec(t.label)![1];
  const units = targets.filter((t) => t.remaining > 1 && targets.filter((o) => numberOf(o) === numberOf(t)).length === 1)
    .map((t) => ({ ...t, number: numberOf(t), debt: t.remaining.toFixed(2) }));
  const remaining = async (id: number) =>
    ((await call('GET', '/reconciliation/targets?type=apartment&q=')).body.data as Target[]).find((t) => t.id === id)!.remaining;
  return { iban, units, remaining };
}

const camtEntry = (amount: string, credit: boolean, ref: string, party: string, details: string, date = '2026-03-14') =>
  `<Ntry><Amt Ccy="RON">${amount}</Amt><CdtDbtInd>${credit ? 'CRDT' : 'DBIT'}</CdtDbtInd><BookgDt><Dt>${date}</Dt></BookgDt>` +
  `<ValDt><Dt>${date}</Dt></ValDt><AcctSvcrRef>${ref}</AcctSvcrRef><NtryDtls><TxDtls><RltdPties>` +
  `<${credit ? 'Dbtr' : 'Cdtr'}><Nm>${party}</Nm></${credit ? 'Dbtr' : 'Cdtr'}></RltdPties>` +
  `<RmtInf><Ustrd>${details}</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>`;
const camt = (iban: string, entries: string) =>
  '<?xml version="1.0"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt>' +
  `<Acct><Id><IBAN>${iban}</IBAN></Id></Acct>${entries}</Stmt></BkToCstmrStmt></Document>`;
const file = (name: string, text: string) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(text) });

test('an outgoing payment split onto its invoice with the bank fee, then undone with U', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/admin/reconciliation');
  const call: Call = (method, p) => service.api(method, p, { token: session.token, tenant: '1' });
  const { iban } = await demoFacts(call);
  const invoices = (await call('GET', '/reconciliation/targets?type=invoice&q=')).body.data as Target[];
  const invoice = invoices.find((t) => t.remaining > 10)!;
  const invoiceNo = invoice.label.split(' · factura ')[1];
  const paid = (invoice.remaining + 1.5).toFixed(2);
  await page.getByTestId('statement-file').setInputFiles(file('plati-e2e.xml',
    camt(iban, camtEntry(paid, false, 'SPLIT-1', 'Beneficiar necunoscut', 'plata diversa'))));
  await expect(page.getByText('Extras procesat (CAMT.053 (XML))')).toBeVisible();

  const row = page.getByRole('grid', { name: 'Liniile extrasului' }).getByRole('row').filter({ hasText: 'Beneficiar necunoscut' });
  await row.click();
  await page.keyboard.press('s');
  const dialog = page.getByRole('dialog', { name: 'Potrivește plata cu facturi' });
  await dialog.getByRole('searchbox', { name: 'Caută ținta' }).fill(invoiceNo);
  await dialog.getByRole('listitem').filter({ hasText: invoice.label }).click();
  await expect(dialog.getByText('Diferența de 1,50 lei se înregistrează ca comision bancar.')).toBeVisible();
  await dialog.getByRole('button', { name: 'Înregistrează' }).click();
  await expect(page.getByText('Plata a fost înregistrată').first()).toBeVisible();
  await expect(row).toContainText('Înregistrat');
  const paidInvoice = (await call('GET', '/reconciliation/targets?type=invoice&q=')).body.data as Target[];
  expect(paidInvoice.some((t) => t.id === invoice.id)).toBe(false);

  await row.click();
  await page.keyboard.press('u');
  await expect(page.getByText('Desfaci potrivirea?')).toBeVisible();
  await page.getByLabel('Motiv (opțional)').fill('potrivire greșită');
  await page.getByRole('button', { name: 'Desfă potrivirea' }).click();
  await expect(page.getByText('Potrivirea a fost desfăcută')).toBeVisible();
  await expect(row).toContainText('De verificat');
  const reopened = (await call('GET', '/reconciliation/targets?type=invoice&q=')).body.data as Target[];
  expect(reopened.find((t) => t.id === invoice.id)!.remaining).toBeCloseTo(invoice.remaining, 2);
});

test('an overlapping MT940 books only its new line', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/admin/reconciliation');
  const call: Call = (method, p) => service.api(method, p, { token: session.token, tenant: '1' });
  const { iban, units, remaining } = await demoFacts(call);
  const unit = units.at(-1)!;
  await page.getByTestId('statement-file').setInputFiles(file('suprapus-1.xml', camt(iban,
    camtEntry(unit.debt, true, 'OV-1', 'Plătitor E2E', `Intretinere ap ${unit.number}`) + camtEntry('5.00', true, 'OV-2', 'Donator', 'donatie'))));
  await expect(page.getByText('2 linii noi, 1 potrivire exactă aplicată. Verifică restul.')).toBeVisible();
  expect(await remaining(unit.id)).toBeCloseTo(0, 2);

  await page.getByRole('button', { name: 'Extrase' }).click();
  const [d, m] = ['14', '03'];
  const mt940 = `:20:OV\r\n:25:${iban}/RON\r\n:60F:C260301RON0,00\r\n` +
    `:61:2603${d}${m}${d}C${unit.debt.replace('.', ',')}NTRFNONREF//OV-1\r\n:86:Intretinere ap ${unit.number}\r\n` +
    `:61:260315${m}15C7,00NTRFNONREF//OV-3\r\n:86:donatie noua\r\n:62F:C260331RON0,00\r\n-\r\n`;
  await page.getByTestId('statement-file').setInputFiles(file('suprapus-2.sta', mt940));
  await expect(page.getByText('Extras procesat (MT940)')).toBeVisible();
  await expect(page.getByText('1 linie nouă, 1 deja importată. Verifică restul.')).toBeVisible();
  await expect(page.getByText('1 rând era deja importat dintr-un alt extras (suprapunere) și a fost sărit; nu se înregistrează de două ori.')).toBeVisible();
  expect(await remaining(unit.id)).toBeCloseTo(0, 2);
});

test('the quick import confirms the ticked safe payment', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/admin/reconciliation');
  const call: Call = (method, p) => service.api(method, p, { token: session.token, tenant: '1' });
  const { iban, units, remaining } = await demoFacts(call);
  const unit = units.at(-1)!;
  const csv = `IBAN;${iban}\r\nData;Descriere;Suma\r\n` +
    `15.03.2026;Intretinere ap ${unit.number};${unit.debt.replace('.', ',')}\r\n15.03.2026;transfer fara nume;7,00\r\n`;

  await page.getByRole('button', { name: 'Import rapid' }).click();
  await page.getByTestId('quick-import-file').setInputFiles(file('rapid.csv', csv));
  const dialog = page.getByRole('dialog', { name: 'Potriviri sugerate — rapid.csv' });
  await expect(dialog.getByText('CSV, 2 încasări: 1 potrivită, 0 de verificat, 1 nepotrivită.')).toBeVisible();
  await expect(dialog.getByText('fără candidat — alege manual din fluxul clasic')).toBeVisible();
  await dialog.getByRole('button', { name: 'Confirmă 1 potrivire' }).click();
  await expect(dialog.getByText('1 înregistrată')).toBeVisible();
  await expect(page.getByText('1 încasare înregistrată')).toBeVisible();
  expect(await remaining(unit.id)).toBeCloseTo(0, 2);

  await dialog.getByRole('button', { name: 'Vezi restul potrivirilor' }).click();
  await expect(page.getByRole('grid', { name: 'Liniile extrasului' }).getByText('transfer fara nume')).toBeVisible();
});

test('with the automatic application off a safe match waits to be confirmed', async ({ page, service, signIn }) => {
  const session = await signIn(page, 'admin', '/admin/reconciliation');
  const call: Call = (method, p) => service.api(method, p, { token: session.token, tenant: '1' });
  const { iban, units, remaining } = await demoFacts(call);
  const unit = units.at(-1)!;

  await page.getByRole('button', { name: 'Aplicare automată' }).click();
  const dialog = page.getByRole('dialog', { name: 'Aplicare automată' });
  await dialog.getByRole('radio', { name: /Nimic singur/ }).check();
  await dialog.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Setarea a fost salvată')).toBeVisible();

  await page.getByTestId('statement-file').setInputFiles(file('oprit.xml',
    camt(iban, camtEntry(unit.debt, true, 'OFF-1', 'Plătitor E2E', `Intretinere ap ${unit.number}`))));
  await expect(page.getByText('1 linie nouă. Verifică restul.')).toBeVisible();
  await expect(page.getByText('Aplicarea automată e oprită: potrivirile sigure așteaptă „Confirmă potrivirile sigure".')).toBeVisible();
  expect(await remaining(unit.id)).toBeCloseTo(unit.remaining, 2);
});
