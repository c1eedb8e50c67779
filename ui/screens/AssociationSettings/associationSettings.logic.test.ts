import { describe, expect, it } from 'vitest';
import {
  anafQuery,
  anafText,
  applyAnaf,
  billingBody,
  billingDraft,
  billingErrors,
  documentsBody,
  identityBody,
  identityDraft,
  identityErrors,
  penaltyBody,
  penaltyDraft,
  penaltyErrors,
  penaltyExample,
  readAnaf,
  readAssociation,
  readDocumentSettings,
  seriesProblem,
  type PenaltyDraft,
} from './associationSettings.logic';
import { accountBody, accountDraft, accountErrors } from './bankAccounts.logic';
import { keyBody, keyErrors, offersDisable, paymentsState, readOnline } from './onlinePayments.logic';
import { fundsBody, fundsValid, monthlyShare, newCustomFund, readFunds } from './funds.logic';

const loaded = readAssociation({
  id: 1,
  name: 'Asociația Bloc Demo',
  fiscal_code: '31894520',
  iban: 'RO56 RNCB 0082 0441 1234 0001',
  settings: {
    penalties: { daily_rate: 0.1, start_after_days: 15.4, max_percentage: 50 },
    receipt: { next_number: 1288 },
    meter_reading: { mode: 'x' },
    payments: { bank_confirmation_alert_days: 0 },
  },
});

describe('reading the association', () => {
  it('reads the older member names and the defaults', () => {
    expect(loaded.penalties).toEqual({ enabled: true, rate: 0.1, grace: 15, cap: 50 });
    expect(loaded.iban).toBe('RO56RNCB0082044112340001');
    expect(loaded.billing).toEqual({ issueDay: 25, dueDays: 30, currency: 'RON' });
    expect(loaded.receipt).toEqual({ series: 'CHT', nextNumber: 1288, reset: 'continuous' });
    expect(loaded.meterReading.mode).toBe('all');
    expect(loaded.payments.alertDays).toBe(7); // below 1 counts as missing
    expect(readAssociation({ settings: { penalties: { enabled: 'no' } } }).penalties.enabled).toBe(true);
    expect(readAssociation({ settings: { penalties: { enabled: false } } }).penalties.enabled).toBe(false);
  });
});

describe('identity', () => {
  const draft = identityDraft(loaded);
  it.each([
    ['no name', { name: '  ' }, { name: 'Numele asociației este obligatoriu.' }],
    ['a wrong control digit', { fiscalCode: 'RO12345678' }, { fiscalCode: 'CUI-ul nu este valid: cifra de control nu se potrivește.' }],
    ['a code too long', { fiscalCode: '1'.repeat(21) }, { fiscalCode: 'CUI-ul nu poate depăși 20 de caractere.' }],
    ['one digit of the IBAN mistyped', { iban: 'RO49AAAA1B31007593840001' }, { iban: 'IBAN-ul nu este valid: cifrele de control nu se potrivesc.' }],
    ['the example IBAN', { iban: 'RO49AAAA1B31007593840000' }, {}],
    ['no IBAN at all', { iban: '' }, {}],
    ['a long address', { address: 'a'.repeat(501) }, { address: 'Adresa nu poate depăși 500 de caractere.' }],
  ])('%s', (_n, patch, errors) => expect(identityErrors({ ...draft, ...patch })).toEqual(errors));

  it('sends empty texts as null and leaves out an empty address, city and county', () => {
    expect(identityBody({ ...draft, fiscalCode: ' ', bankName: '', address: '', city: ' Cluj ', county: '' })).toEqual({
      name: 'Asociația Bloc Demo',
      fiscal_code: null,
      iban: 'RO56RNCB0082044112340001',
      bank_name: null,
      city: 'Cluj',
    });
  });

  it('checks the code before the lookup and proposes the answer', () => {
    expect(anafQuery('R')).toEqual({ missing: true });
    expect(anafQuery('RO12345678')).toEqual({ error: 'CUI-ul nu este valid: cifra de control nu se potrivește.' });
    expect(anafQuery('RO 31894520')).toEqual({ cui: '31894520' });
    const vat = readAnaf({ name: 'FIRMA SRL', cui: '29504162', fiscal_code: 'RO29504162', is_tva_payer: true, status: 'Activ', city: 'București' });
    expect(anafText(vat)).toBe('ANAF: FIRMA SRL · RO29504162 · Activ');
    expect(anafText(readAnaf({ name: 'ASOC', cui: '31894520', fiscal_code: 'RO31894520', is_tva_payer: false }))).toBe('ANAF: ASOC · 31894520');
    expect(applyAnaf({ ...draft, city: 'Vechi', county: 'Sector 3' }, vat)).toMatchObject({ name: 'FIRMA SRL', fiscalCode: 'RO29504162', city: 'București', county: 'Sector 3' });
  });
});

describe('penalties', () => {
  const ok: PenaltyDraft = { enabled: true, rate: '0,2', grace: '30', cap: '100' };
  it.each([
    ['0,21 refused', { rate: '0,21' }, { rate: 'Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77).' }],
    ['0,2 accepted', {}, {}],
    ['0 accepted', { rate: '0' }, {}],
    ['an unreadable rate refused, not read as 0', { rate: 'zero' }, { rate: 'Scrie un număr.' }],
    ['2,5 grace days refused', { grace: '2,5' }, { grace: 'Zilele de grație trebuie să fie un număr întreg, 0 sau mai mare.' }],
    ['a cap above 100 refused', { cap: '100,5' }, { cap: 'Plafonul trebuie să fie între 0 și 100% din suma datorată.' }],
  ])('%s', (_n, patch, errors) => expect(penaltyErrors({ ...ok, ...patch })).toEqual(errors));

  it.each([
    ['the usual rate', ok, 'La 100 lei restanți, penalizarea e de 0,20 lei pe zi, începând cu ziua 31 după scadență, până la plafon (după 500 de zile).'],
    ['a rate of 0 omits the cap', { ...ok, rate: '0' }, 'La 100 lei restanți, penalizarea e de 0,00 lei pe zi, începând cu ziua 31 după scadență.'],
    ['one day to the cap', { ...ok, rate: '0,2', cap: '0,1' }, 'La 100 lei restanți, penalizarea e de 0,20 lei pe zi, începând cu ziua 31 după scadență, până la plafon (după 1 zi).'],
    ['nineteen days', { ...ok, rate: '0,1', cap: '1,9' }, 'La 100 lei restanți, penalizarea e de 0,10 lei pe zi, începând cu ziua 31 după scadență, până la plafon (după 19 zile).'],
    ['switched off', { ...ok, enabled: false }, null],
    ['invalid', { ...ok, rate: '0,3' }, null],
  ])('example: %s', (_n, draft, text) => expect(penaltyExample(draft)).toBe(text));

  it('sends each value under both names, the grace days whole', () => {
    expect(penaltyDraft(loaded)).toEqual({ enabled: true, rate: '0,1', grace: '15', cap: '50' });
    expect(penaltyBody({ enabled: true, rate: '0,15', grace: '10', cap: '80' }).settings.penalties).toEqual({
      enabled: true, rate_per_day: 0.15, daily_rate: 0.15, start_day_after_due: 10, start_after_days: 10, max_percent: 80, max_percentage: 80,
    });
  });
});

describe('billing', () => {
  const draft = billingDraft(loaded);
  it.each([
    ['issue day 32', { issueDay: '32' }, { issueDay: 'Ziua emiterii trebuie să fie între 1 și 31.' }],
    ['term 366', { dueDays: '366' }, { dueDays: 'Termenul trebuie să fie între 0 și 365 de zile.' }],
    ['currency of two letters', { currency: 'LE' }, { currency: 'Moneda are trei litere (ex.: RON).' }],
    ['series with a blank', { series: 'CHT 1' }, { series: 'Seria are cel mult 10 caractere: litere, cifre și cratime.' }],
    ['receipt number 0', { nextNumber: '0' }, { nextNumber: 'Numărul trebuie să fie un întreg de cel puțin 1.' }],
    ['reading window backwards', { periods: { ...draft.periods, all: { start: '20', end: '10' } } }, { 'period.all': 'Ziua de început e după cea de sfârșit.' }],
  ])('%s', (_n, patch, errors) => expect(billingErrors({ ...draft, ...patch })).toEqual(errors));

  it('sends the receipt number only when changed, and the periods of the mode', () => {
    expect(billingBody(draft, 1288).settings.receipt).toEqual({ series: 'CHT', reset: 'continuous' });
    expect(billingBody({ ...draft, nextNumber: '1300' }, 1288).settings.receipt.next_number).toBe(1300);
    const perType = billingBody({ ...draft, mode: 'per_type' }, 1288).settings.meter_reading;
    expect(Object.keys(perType.periods)).toEqual(['apa_rece', 'apa_calda', 'gaz', 'electricitate']);
    expect(Object.keys(billingBody(draft, 1288).settings.meter_reading.periods)).toEqual(['all']);
  });

  it('reads payment documents with their fallbacks and sends the series in upper case', () => {
    const docs = readDocumentSettings({ modes: { cash: 'none', online: 'x' }, proposal: {} });
    expect(docs.modes).toEqual({ cash: 'none', bank_transfer: 'receipt', online: 'receipt', reconciliation: 'receipt' });
    expect(docs.proposal).toEqual({ cash: 'receipt', bank_transfer: 'confirmation', online: 'confirmation', reconciliation: 'confirmation' });
    expect(docs.series).toBe('CPL');
    expect(seriesProblem('CPL-1')).toBe('Seria are 1–8 caractere: litere și cifre.');
    expect(documentsBody({ modes: docs.modes, series: ' cpl2 ' }).settings.payments.confirmation_series).toBe('CPL2');
  });
});

describe('bank accounts', () => {
  it('checks the form and reads amounts with parseAmount', () => {
    expect(accountErrors({ ...accountDraft(null), iban: 'RO49AAAA1B31007593840000', name: 'Curent', bankName: 'B', openingBalance: '1.234,50' })).toEqual({});
    expect(accountErrors({ ...accountDraft(null), currency: 'LE', openingBalance: 'zece' })).toEqual({
      name: 'Denumirea este obligatorie.',
      iban: 'Scrie un IBAN valid ca formă, cel mult 34 de caractere.',
      bankName: 'Banca este obligatorie.',
      currency: 'Trei litere, ex.: RON.',
      openingBalance: 'Scrie o sumă validă.',
    });
    const body = accountBody({ ...accountDraft(null), name: ' C ', iban: 'ro49 aaaa 1b31 0075 9384 0000', bankName: 'B', currency: '', openingBalance: '1.234,50' }, false);
    expect(body).toEqual({ account_name: 'C', account_type: 'current', iban: 'RO49AAAA1B31007593840000', bank_name: 'B', currency: 'RON', opening_balance: 1234.5, notes: null });
    expect('is_primary' in body).toBe(false);
  });
});

describe('card payments', () => {
  it.each([
    ['31 hexadecimal characters', { merchantId: '44840981234', secretKey: 'a'.repeat(31) }, true, { secretKey: 'Cheia EuPlătesc este un șir hexazecimal (0–9, A–F), de lungime pară, între 32 și 128 de caractere.' }],
    ['a merchant id with a blank', { merchantId: '4484 0981', secretKey: '' }, true, { merchantId: 'Identificatorul are 4–32 de litere sau cifre, fără spații.' }],
    ['both required the first time', { merchantId: '', secretKey: '' }, false, { merchantId: 'Introdu identificatorul comerciantului.', secretKey: 'Introdu cheia secretă.' }],
    ['nothing typed once keys exist', { merchantId: '', secretKey: '' }, true, {}],
  ])('%s', (_n, patch, own, errors) => expect(keyErrors({ mode: 'live', ...patch }, own)).toEqual(errors));

  it('sends only what changed and words the state', () => {
    expect(keyBody({ merchantId: '', secretKey: 'ab'.repeat(16), mode: 'live' }, 'live')).toEqual({ secret_key: 'ab'.repeat(16) });
    expect(keyBody({ merchantId: '', secretKey: '', mode: 'test' }, 'live')).toEqual({ mode: 'test' });
    const active = readOnline({ configured: true, enabled: true, available: true, verified: true, stage: 'active', warnings: ['Cheile există deja', 'Atenție'] });
    expect(paymentsState(active)).toEqual({ label: 'Active', tone: 'ok' });
    expect(active.warnings).toEqual(['Atenție']);
    expect(paymentsState(readOnline({ enabled: true, verified: null }))).toEqual({ label: 'Activate, dar cheile nu sunt verificate', tone: 'warn' });
    expect(offersDisable(readOnline({ enabled: true, legacy: true }))).toBe(false);
  });
});

describe('funds', () => {
  it('checks enabled funds and sends the repair amount under both names', () => {
    const { draft } = readFunds({ funds: { repair: { enabled: true, annual_amount: 24000 }, rolling: { enabled: true, amount: 150 }, custom: [] } });
    expect(fundsValid(draft)).toBe(true);
    expect(fundsValid({ ...draft, rolling: { ...draft.rolling, amount: 'x' } })).toBe(false);
    expect(fundsValid({ ...draft, custom: [newCustomFund()] })).toBe(false); // enabled without a name or amount
    expect(monthlyShare('24000')).toBe(2000);
    expect(monthlyShare('24.000')).toBe(2); // a single point is a decimal point
    expect(monthlyShare('1200,50')).toBe(100.04);
    const body = fundsBody({ ...draft, custom: [{ ...newCustomFund(), name: ' Fond lift ', amount: '25' }] });
    expect(body.funds.repair).toMatchObject({ amount: 24000, annual_amount: 24000 });
    expect(body.funds.custom[0]).toMatchObject({ key: null, name: 'Fond lift', amount: 25 });
  });
});
