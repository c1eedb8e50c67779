/*
 * Checks the format of the card processor's merchant id and secret key, returning an empty string
 * when valid or a Romanian message otherwise. It also masks a secret for display.
 */
#include "domain/payment_keys.h"

namespace dv::domain {

namespace {
bool alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool hex(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'); }
}  // namespace

std::string merchant_id_problem(const std::string& id) {
  bool ok = id.size() >= 4 && id.size() <= 32;
  // Empty or over-long ids fail on size; every character must be an ASCII letter or digit.
  for (char c : id) ok = ok && alnum(c);
  return ok ? "" : "Identificatorul are 4–32 de litere sau cifre, fără spații.";
}

std::string secret_key_problem(const std::string& key) {
  // 64 hex characters pass; 33 fail on odd length even when all are hex.
  bool ok = key.size() >= 32 && key.size() <= 128 && key.size() % 2 == 0;
  for (char c : key) ok = ok && hex(c);
  return ok ? ""
            : "Cheia EuPlătesc este un șir hexazecimal (0–9, A–F), de lungime pară, între 32 și 128 de caractere.";
}

std::string mask_secret(const std::string& secret) {
  // "abcd" shows only the dots; "abcdef" gives "••••cdef".
  if (secret.size() <= 4) return "••••";
  return "••••" + secret.substr(secret.size() - 4);
}

}  // namespace dv::domain
