// The card processor's keys of an association: their form and how they are shown (only the last four
// characters). No HTTP, no SQL.
#pragma once

#include <string>

namespace dv::domain {

// Empty when valid, else the Romanian message: 4 to 32 letters or digits.
std::string merchant_id_problem(const std::string& merchant_id);
// Empty when valid, else the Romanian message: hexadecimal, even length, 32 to 128 characters.
std::string secret_key_problem(const std::string& secret_key);
// "••••" followed by the last four characters (all of a shorter text is hidden).
std::string mask_secret(const std::string& secret);

}  // namespace dv::domain
