import { describe, expect, it } from 'vitest';
import { newDraft } from './providerInvoices.logic';
import { fileProblem, fileSizeText, fillFromScan, matchProvider, providerTitle, readScannedDate, readScannedPeriod, scannedInvoices } from './scan.logic';

describe('a chosen file', () => {
  it.each([
    [{ name: 'factura.PDF', size: 10 }, null],
    [{ name: 'poza.jpeg', size: 10 }, null],
    [{ name: 'scan.webp', size: 20 * 1024 * 1024 }, null],
    [{ name: 'factura.docx', size: 10 }, 'Alege un fișier PDF, JPG, PNG sau WebP.'],
    [{ name: 'gol.pdf', size: 0 }, 'Fișierul e gol.'],
    [{ name: 'mare.png', size: 20 * 1024 * 1024 + 1 }, 'Fișierul are 20,0 MB; limita e 20 MB.'],
  ])('%o → %s', (file, message) => expect(fileProblem(file)).toBe(message));

  it('writes sizes in MB from 1 MB, else in KB (at least 1)', () => {
    expect(fileSizeText(300)).toBe('1 KB');
    expect(fileSizeText(5 * 1024)).toBe('5 KB');
    expect(fileSizeText(1.25 * 1024 * 1024)).toBe('1,3 MB');
  });
});

describe('filling from a read invoice', () => {
  it.each([
    ['2026-04-04T00:00:00', '2026-04-04'],
    ['04.04.2026', '2026-04-04'],
    ['4/4/2026', '2026-04-04'],
    ['31-02-2026', ''],
    ['aprilie', ''],
  ])('reads the date %s', (text, iso) => expect(readScannedDate(text)).toBe(iso));

  it('reads the consumption month from the period, else the issue date', () => {
    expect(readScannedPeriod('03/2026', '2026-04-04')).toEqual({ year: '2026', month: '3' });
    expect(readScannedPeriod('13/2026', '2026-04-04')).toEqual({ year: '2026', month: '4' });
    expect(readScannedPeriod(null, '')).toBeNull();
  });

  it('matches providers by id or by folded names, and writes new names in title case', () => {
    const providers = [{ id: '1', name: 'Apa Nova București SA' }, { id: '2', name: 'Enel' }];
    expect(matchProvider(providers, { matched_provider_id: 2 })).toBe('2');
    expect(matchProvider(providers, { provider_name: 'APA NOVA BUCURESTI SA' })).toBe('1');
    expect(matchProvider(providers, { provider_name: 'Enel Energie Muntenia' })).toBe('2');
    expect(matchProvider(providers, { matched_provider_id: 9, provider_name: 'Altcineva' })).toBeNull();
    expect(providerTitle('  construct RENOV s.r.l. ')).toBe('Construct Renov S.R.L.');
  });

  it('fills number, total, dates, month and column, and warns of another IBAN', () => {
    const draft = { ...newDraft({ year: '2026', month: '2' }, '2026-03-16'), net: 10 };
    const filled = fillFromScan(
      draft,
      { invoice_number: ' TEB 4 160310 ', amount_total: '8.912,33 lei', issue_date: '04.04.2026', due_date: '01.04.2026', period: '03/2026', matched_category_id: 7, iban_mismatch: true, provider_iban: 'RO11', provider_known_iban: null },
      [{ id: '7' }],
    );
    expect(filled.draft).toMatchObject({ number: 'TEB 4 160310', total: 8912.33, net: null, issueDate: '2026-04-04', dueDate: '', year: '2026', month: '3', categoryId: '7' });
    expect(filled.fields).toEqual(['invoice_number', 'amount_total', 'issue_date', 'month', 'year', 'expense_category_id']);
    expect(filled.notes).toEqual(['IBAN-ul de pe factură (RO11) diferă de cel știut pentru furnizor (—). Verifică înainte de a plăti.']);
    expect(fillFromScan(draft, { amount_total: '1.234' }, []).draft.total).toBeNull();
  });

  it('reads ocr_data as a list or a single invoice', () => {
    expect(scannedInvoices({ invoices: [{ invoice_number: 'A' }, null] })).toHaveLength(1);
    expect(scannedInvoices({ invoice_number: 'A' })).toHaveLength(1);
    expect(scannedInvoices(null)).toHaveLength(0);
  });
});
