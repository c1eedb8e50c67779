import { describe, expect, it } from 'vitest';
import { CUI_CONTROL_MESSAGE, IBAN_DIGITS_MESSAGE, IBAN_FORM_MESSAGE, compactIban, cuiProblem, groupIban, ibanProblem } from './fiscal';

describe('IBAN', () => {
  it.each([
    ['RO49AAAA1B31007593840000', null],
    ['ro49 aaaa 1b31 0075 9384 0000', null],
    ['RO49AAAA1B31007593840001', IBAN_DIGITS_MESSAGE], // one mistyped digit
    ['RO94AAAA1B31007593840000', IBAN_DIGITS_MESSAGE],
    ['RO4AAAA1B31007593840000', IBAN_FORM_MESSAGE],
    ['RO49AAAA1B3', IBAN_FORM_MESSAGE],
    ['RO49-AAAA-1B31-0075-9384-0000', IBAN_FORM_MESSAGE],
    ['RO49AAAA1B3100759384000000000000000', 'IBAN-ul nu poate depăși 34 de caractere.'],
    ['GB82WEST12345698765432', null],
  ])('%s', (text, problem) => expect(ibanProblem(text)).toBe(problem));

  it('is stored compact in upper case and shown in groups of four', () => {
    expect(compactIban(' ro49 aaaa 1b31 ')).toBe('RO49AAAA1B31');
    expect(groupIban('RO49AAAA1B31007593840000')).toBe('RO49 AAAA 1B31 0075 9384 0000');
  });
});

describe('CUI', () => {
  it.each([
    ['31894520', null],
    ['RO 31894520', null],
    ['ro31894520', null],
    ['10000130', null], // a sum giving 10 makes the control digit 0
    ['RO12345678', CUI_CONTROL_MESSAGE],
    ['31894521', CUI_CONTROL_MESSAGE],
    ['1', 'CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.'],
    ['12345678901', 'CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.'],
    ['RO12A45678', 'CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.'],
  ])('%s', (text, problem) => expect(cuiProblem(text)).toBe(problem));
});
