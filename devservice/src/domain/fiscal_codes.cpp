/*
 * Normalises and checks IBANs and Romanian fiscal codes. Each check returns an empty string for a
 * valid value and a Romanian message otherwise. iban_problem checks the form before the mod-97
 * test. cui_problem strips blanks and an "RO" prefix through cui_digits, then compares the last
 * digit with cui_control_digit of the rest.
 */
#include "domain/fiscal_codes.h"

namespace dv::domain {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string normalize_iban(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    // Only ASCII letters are upper-cased; any other character is kept, so iban_problem rejects it
    // rather than having it silently vanish.
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

bool iban_check_digits_match(const std::string& iban) {
  if (iban.size() < 5) return false;
  // Moving the country code and check digits to the end is what the mod-97 rule expects.
  const std::string moved = iban.substr(4) + iban.substr(0, 4);
  // The remainder is taken digit by digit, so the number never grows past a few digits.
  int remainder = 0;
  for (char c : moved) {
    if (is_digit(c)) {
      remainder = (remainder * 10 + (c - '0')) % 97;
    } else if (is_upper(c)) {
      // A letter stands for two digits (A = 10 … Z = 35), so the running remainder shifts by 100
      // instead of 10.
      int value = c - 'A' + 10;
      remainder = (remainder * 100 + value) % 97;
    } else {
      return false;
    }
  }
  return remainder == 1;
}

std::string iban_problem(const std::string& iban) {
  if (iban.size() > 34) return "IBAN-ul nu poate depăși 34 de caractere.";
  // Fifteen characters is the shortest accepted form: four leading characters plus at least eleven
  // letters or digits.
  bool form = iban.size() >= 15 && is_upper(iban[0]) && is_upper(iban[1]) && is_digit(iban[2]) && is_digit(iban[3]);
  for (size_t i = 4; form && i < iban.size(); ++i) form = is_digit(iban[i]) || is_upper(iban[i]);
  if (!form) {
    return "IBAN-ul trebuie să înceapă cu două litere și două cifre, apoi cifre și litere "
           "(ex.: RO49AAAA1B31007593840000).";
  }
  if (!iban_check_digits_match(iban)) return "IBAN-ul nu este valid: cifrele de control nu se potrivesc.";
  return "";
}

std::string cui_digits(const std::string& text) {
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t') compact.push_back(c);
  // The prefix is recognised in either case; letters anywhere else make the whole code invalid.
  if (compact.size() >= 2 && (compact[0] == 'R' || compact[0] == 'r') && (compact[1] == 'O' || compact[1] == 'o'))
    compact = compact.substr(2);
  for (char c : compact)
    if (!is_digit(c)) return "";
  return compact;
}

int cui_control_digit(const std::string& digits) {
  static const int kWeights[] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  // The weights apply from the right: the last digit before the control digit takes the last weight.
  int sum = 0;
  const size_t n = digits.size();
  // The weights are aligned to the right, so a shorter code uses the tail of the table. Digits
  // beyond the ninth from the right add nothing.
  for (size_t i = 0; i < n && i < 9; ++i) sum += (digits[n - 1 - i] - '0') * kWeights[8 - i];
  // A sum of 27 gives 270 mod 11 = 6. A result of 10 becomes 0.
  int control = sum * 10 % 11;
  return control == 10 ? 0 : control;
}

std::string cui_problem(const std::string& text) {
  const std::string digits = cui_digits(text);
  // This also catches the empty result cui_digits returns for text with non-digits.
  if (digits.size() < 2 || digits.size() > 10) {
    return "CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.";
  }
  if (cui_control_digit(digits.substr(0, digits.size() - 1)) != digits.back() - '0') {
    return "CUI-ul nu este valid: cifra de control nu se potrivește.";
  }
  return "";
}

}  // namespace dv::domain
