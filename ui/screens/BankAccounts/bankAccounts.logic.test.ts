import { describe, expect, it } from 'vitest';
import {
  accountBody,
  accountCards,
  accountFormError,
  EMPTY_ACCOUNT,
  emptyTransaction,
  groupIban,
  ibanProblem,
  liveIbanMessage,
  searchAccounts,
  toAccounts,
  toTransactions,
  transactionBody,
  transactionFormError,
} from './bankAccounts.logic';

const GOOD = 'RO49 AAAA 1B31 0075 9384 0000';

describe('IBAN check', () => {
  it.each([
    { name: 'the example passes', iban: GOOD, expected: null },
    { name: 'lower case, no blanks', iban: 'ro49aaaa1b31007593840000', expected: null },
    { name: 'a foreign IBAN', iban: 'DE89 3704 0044 0532 0130 00', expected: null },
    { name: 'one digit changed', iban: 'RO49 AAAA 1B31 0075 9384 0001', expected: 'Cifra de control a IBAN-ului este greșită — verifică dacă ai scris corect toate caracterele.' },
    { name: 'two characters swapped', iban: 'RO49 AAAA 1B31 0057 9384 0000', expected: 'Cifra de control a IBAN-ului este greșită — verifică dacă ai scris corect toate caracterele.' },
    { name: 'too short for any IBAN', iban: 'RO49AAAA', expected: 'IBAN-ul nu are forma corectă (ex. RO49 AAAA 1B31 0075 9384 0000).' },
    { name: 'Romanian with 23 characters', iban: 'RO49AAAA1B3100759384000', expected: 'IBAN-ul românesc are 24 de caractere; acesta are 23.' },
    { name: 'bank code with a digit', iban: 'RO49AAA11B31007593840000', expected: 'IBAN-ul românesc are forma RO00 BANK 0000 0000 0000 0000 (codul băncii = 4 litere).' },
  ])('$name', ({ iban, expected }) => {
    expect(ibanProblem(iban)).toBe(expected);
  });

  it('speaks while typing only from 15 characters on', () => {
    expect(liveIbanMessage('RO49 AAAA 1B31 00')).toBeNull();
    expect(liveIbanMessage('RO49 AAAA 1B31 007')).toBe('IBAN-ul românesc are 24 de caractere; acesta are 15.');
  });

  it('groups by four without the typed blanks', () => {
    expect(groupIban(' RO49AAAA 1B31007593840000 ')).toBe(GOOD);
    expect(groupIban('')).toBe('');
  });
});

describe('accounts', () => {
  const accounts = toAccounts({
    data: [
      { id: 1, account_name: 'Cont curent', iban: 'RO49AAAA1B31007593840000', bank_name: 'Banca Demo', opening_balance: '100.10', current_balance: 250.2, is_active: 1, is_primary: '1' },
      { id: 2, account_name: '', account_type: '', bank_name: 'Banca Ăla', opening_balance: 0.2, current_balance: -50.1, is_active: false, notes: '  ' },
      { account_name: 'fără id' },
    ],
  });

  it('reads defaults and flags, and drops entries without id', () => {
    expect(accounts).toHaveLength(2);
    expect(accounts[0]).toMatchObject({ primary: true, active: true, currency: 'RON', opening: 100.1 });
    expect(accounts[1]).toMatchObject({ name: 'Cont bancar', type: 'current', active: false, notes: null });
  });

  it('adds the cards up in bani and words the count of active accounts', () => {
    expect(accountCards(accounts)).toEqual({ total: 200.1, activeHint: '1 cont activ', count: 2, opening: 100.3 });
    expect(accountCards([]).activeHint).toBe('0 conturi active');
    const many = Array.from({ length: 20 }, (_, i) => ({ ...accounts[0], id: String(i) }));
    expect(accountCards(many).activeHint).toBe('20 de conturi active');
  });

  it('finds by name, bank or IBAN typed with or without blanks', () => {
    expect(searchAccounts(accounts, 'banca ala').map((a) => a.id)).toEqual(['2']);
    expect(searchAccounts(accounts, '1b31 0075').map((a) => a.id)).toEqual(['1']);
  });
});

describe('new account form', () => {
  const form = { ...EMPTY_ACCOUNT, name: 'Cont', iban: GOOD, bank: 'Banca' };
  it.each([
    { name: 'no name comes first', patch: { name: ' ', iban: '' }, expected: 'Scrie numele contului.' },
    { name: 'no IBAN', patch: { iban: ' ', bank: '' }, expected: 'Scrie IBAN-ul.' },
    { name: 'IBAN before bank', patch: { iban: 'RO49AAAA', bank: '' }, expected: 'IBAN-ul nu are forma corectă (ex. RO49 AAAA 1B31 0075 9384 0000).' },
    { name: 'no bank', patch: { bank: '' }, expected: 'Scrie banca.' },
    { name: 'unreadable opening', patch: { opening: 'o sută' }, expected: 'Soldul inițial nu este un număr valid.' },
    { name: 'all good', patch: { opening: '1.234,50' }, expected: null },
  ])('$name', ({ patch, expected }) => {
    expect(accountFormError({ ...form, ...patch })?.message ?? null).toBe(expected);
  });

  it('sends the IBAN without blanks and the opening balance as a number', () => {
    expect(accountBody({ ...form, iban: 'ro49 aaaa 1b31 0075 9384 0000', opening: '1.234,50', currency: 'eur' }))
      .toEqual({ account_name: 'Cont', account_type: 'current', iban: 'RO49AAAA1B31007593840000', bank_name: 'Banca', currency: 'EUR', opening_balance: 1234.5, notes: null });
    expect(accountBody(form).opening_balance).toBe(0);
  });
});

describe('transactions', () => {
  it('reads credits and debits, with the defaults', () => {
    const [a, b] = toTransactions([
      { id: 1, transaction_date: '2026-03-05T00:00:00', type: 'debit', amount: '30', balance_after: 70, description: ' ' },
      { id: 2, type: 'other', amount: 5, document_number: 'OP 1' },
      { amount: 9 },
    ]);
    expect(a).toMatchObject({ day: '2026-03-05', type: 'debit', debit: 30, credit: 0, description: 'Tranzacție bancară', balanceAfter: 70 });
    expect(b).toMatchObject({ type: 'credit', credit: 5, document: 'OP 1' });
  });

  const tx = { ...emptyTransaction('2026-03-16'), description: 'Dobândă', amount: '1.234,50' };
  it.each([
    { name: 'no date', patch: { date: '', description: '' }, expected: 'Alege data tranzacției.' },
    { name: 'no description', patch: { description: '  ' }, expected: 'Scrie descrierea.' },
    { name: 'zero', patch: { amount: '0,00' }, expected: 'Suma trebuie să fie un număr mai mare decât zero.' },
    { name: 'unreadable', patch: { amount: '12 lei' }, expected: 'Suma trebuie să fie un număr mai mare decât zero.' },
    { name: 'good', patch: {}, expected: null },
  ])('$name', ({ patch, expected }) => {
    expect(transactionFormError({ ...tx, ...patch })?.message ?? null).toBe(expected);
  });

  it('sends 1.234,50 as 1234.5', () => {
    expect(transactionBody(tx)).toMatchObject({ amount: 1234.5, type: 'credit', category: null, document_number: null });
  });
});
