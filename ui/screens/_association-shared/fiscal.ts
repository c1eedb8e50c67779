// The association's fiscal identifiers as the forms check them: the IBAN (form, length and the ISO 13616
// mod-97 check digits, so one mistyped digit is caught before it is printed on every payment list) and the
// fiscal code (CUI) with its control digit.

/** Without blanks, in upper case: how an IBAN is stored. */
export function compactIban(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase();
}

/** "RO49 AAAA 1B31 0075 9384 0000". */
export function groupIban(text: string): string {
  return compactIban(text).replace(/(.{4})(?=.)/g, '$1 ');
}

export function ibanCheckDigitsMatch(iban: string): boolean {
  const moved = iban.slice(4) + iban.slice(0, 4);
  let remainder = 0;
  for (const ch of moved) {
    const code = ch.charCodeAt(0);
    if (code >= 48 && code <= 57) remainder = (remainder * 10 + (code - 48)) % 97;
    else if (code >= 65 && code <= 90) remainder = (remainder * 100 + (code - 55)) % 97;
    else return false;
  }
  return remainder === 1;
}

export const IBAN_FORM_MESSAGE =
  'IBAN-ul trebuie să înceapă cu două litere și două cifre, apoi cifre și litere (ex.: RO49AAAA1B31007593840000).';
export const IBAN_DIGITS_MESSAGE = 'IBAN-ul nu este valid: cifrele de control nu se potrivesc.';

/** The message for an IBAN, or null when it is valid (the text is compacted first). */
export function ibanProblem(text: string): string | null {
  const iban = compactIban(text);
  if (iban.length > 34) return 'IBAN-ul nu poate depăși 34 de caractere.';
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$/.test(iban)) return IBAN_FORM_MESSAGE;
  if (!ibanCheckDigitsMatch(iban)) return IBAN_DIGITS_MESSAGE;
  return null;
}

/** The digits of a fiscal code written with or without "RO" and blanks; null when anything else is in it. */
export function cuiDigits(text: string): string | null {
  const compact = text.replace(/\s+/g, '').replace(/^ro/i, '');
  return /^\d*$/.test(compact) ? compact : null;
}

const WEIGHTS = [7, 5, 3, 2, 1, 7, 5, 3, 2];

export function cuiControlDigit(digits: string): number {
  let sum = 0;
  const n = digits.length;
  for (let i = 0; i < n && i < 9; i += 1) sum += Number(digits[n - 1 - i]) * WEIGHTS[8 - i];
  const control = (sum * 10) % 11;
  return control === 10 ? 0 : control;
}

export const CUI_CONTROL_MESSAGE = 'CUI-ul nu este valid: cifra de control nu se potrivește.';

/** The message for a fiscal code, or null when valid: 2 to 10 digits whose last is the control digit. */
export function cuiProblem(text: string): string | null {
  const digits = cuiDigits(text);
  if (digits === null || digits.length < 2 || digits.length > 10) return 'CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.';
  if (cuiControlDigit(digits.slice(0, -1)) !== Number(digits.slice(-1))) return CUI_CONTROL_MESSAGE;
  return null;
}
