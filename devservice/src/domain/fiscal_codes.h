// Checks of the association's fiscal identifiers: the IBAN (form and ISO 13616 mod-97 check digits)
// and the Romanian fiscal code (CUI, with its control digit).
#pragma once

#include <string>

namespace dv::domain {

// The IBAN without blanks, in upper case (how it is stored and printed on payment lists).
std::string normalize_iban(const std::string& text);

// Empty when the normalised IBAN is valid; else the Romanian message for the field. The form is two
// letters, two digits and 11 to 30 letters or digits, at most 34 characters in all; the check digits
// must give 1 modulo 97 once the first four characters are moved to the end (ISO 13616), so one
// mistyped digit is caught before it reaches every payment list.
std::string iban_problem(const std::string& iban);
bool iban_check_digits_match(const std::string& iban);

// The digits of a fiscal code written with or without the "RO" prefix and blanks; empty when the text
// holds anything else.
std::string cui_digits(const std::string& text);

// Empty when the fiscal code is valid: 2 to 10 digits (after an optional "RO") whose last digit is the
// control digit of the others (weights 7 5 3 2 1 7 5 3 2, sum × 10 mod 11, 10 becomes 0).
std::string cui_problem(const std::string& text);
// The control digit the first digits call for (for tests and the seed).
int cui_control_digit(const std::string& digits_without_control);

}  // namespace dv::domain
