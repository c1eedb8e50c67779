/*
 * Holds the rules for card payments. They cover parsing a lei amount into bani, checking which
 * bills a payment may cover, moving a stored payment's status when the processor reports, and
 * signing and checking that report with libsodium's HMAC-SHA-256. status_at applies the expiry
 * rule, and on_notification builds on it.
 */
#include "domain/online_payments.h"

#include <sodium.h>

#include "domain/distribution.h"

namespace dv::domain::online_payments {

std::optional<Bani> bani_of_lei_text(const std::string& text) {
  // Empty or over-long text is refused before any digit is read.
  if (text.empty() || text.size() > 24) return std::nullopt;
  Bani whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops growing once the whole part exceeds 10^11. whole then stays near 10^12, so whole * 100
    // fits easily in int64.
    if (whole > 100'000'000'000LL) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  Bani fraction = 0;
  int digits = 0;
  bool round_up = false;
  if (i < text.size()) {
    // A leading sign or dot already failed at i == 0. Here "150." and "150,5" are refused.
    if (text[i] != '.' || i + 1 == text.size()) return std::nullopt;
    for (++i; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return std::nullopt;
      // Only two decimals are kept, the third decides rounding, and later digits are ignored.
      // "150.157" gives 15015 + 1 = 16016 bani, and "150.1" becomes fraction 10, giving 15010.
      if (digits < 2) fraction = fraction * 10 + (c - '0');
      else if (digits == 2) round_up = c >= '5';
      ++digits;
    }
  }
  if (digits == 1) fraction *= 10;
  return whole * 100 + fraction + (round_up ? 1 : 0);
}

InitiateCheck check_initiate(const std::vector<BillToPay>& bills, Bani amount) {
  InitiateCheck out;
  if (bills.empty()) {
    out.problem = "Selectează cel puțin o factură.";
    return out;
  }
  // Bills are checked in order, and the first failing bill decides the message.
  for (const auto& b : bills) {
    if (b.apartment_id != bills.front().apartment_id) {
      out.problem = "Listele plătite odată trebuie să fie ale aceluiași apartament.";
      return out;
    }
    if (b.carried || b.rest <= 0) {
      out.problem = "Lista de plată pe " + b.label + " nu mai are rest de plată.";
      return out;
    }
    if (b.pending) {
      out.problem = "Lista de plată pe " + b.label + " are deja o plată în procesare — așteaptă confirmarea băncii.";
      return out;
    }
    // payable is complete only when every bill has passed.
    out.payable += b.rest;
  }
  if (amount <= 0) {
    out.problem = "Suma trebuie să fie mai mare decât 0.";
  } else if (amount > out.payable) {
    out.problem = "Suma depășește restul de plată al listelor alese (" + lei_text(out.payable) + " lei).";
  }
  return out;
}

std::string status_at(const std::string& stored, std::int64_t created_at, std::int64_t now) {
  // Only a pending payment can read as expired, and only after strictly more than 30 minutes.
  if (stored == "pending" && now - created_at > kExpirySeconds) return "expired";
  return stored;
}

Decision on_notification(const std::string& stored, std::int64_t created_at, std::int64_t now, bool success) {
  const auto current = status_at(stored, created_at, now);
  // A pending payment that has since expired returns changed = true, so the caller can store the
  // expiry; nothing is booked.
  if (current != "pending") return {current, false, current != stored};
  if (success) return {"completed", true, true};
  return {"cancelled", false, true};
}

std::string signed_text(std::int64_t payment_id, const std::string& page_token, bool success) {
  // The fields are joined by newlines after a fixed prefix, in the same order as the verifying
  // side.
  return "euplatesc\n" + std::to_string(payment_id) + "\n" + page_token + "\n" + (success ? "success" : "cancel");
}

std::string signature(const std::string& secret, const std::string& text) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  crypto_auth_hmacsha256_final(&state, mac);
  char hex[sizeof mac * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  // Gives 64 lower-case hex characters; the buffer holds 65 to leave room for the terminating NUL.
  return hex;
}

bool signature_ok(const std::string& secret, const std::string& text, const std::string& given) {
  // An empty secret makes every notification fail verification.
  if (secret.empty()) return false;
  const auto expected = signature(secret, text);
  // Compared in constant time: a timing difference would reveal the signature byte by byte.
  return given.size() == expected.size() && sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace dv::domain::online_payments
