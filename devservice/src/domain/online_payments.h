// Card payments started from the application: which bills a payment may cover and for how much, what
// a processor's notification does to a stored payment, and the signature that notification carries.
// Amounts in whole bani; no HTTP and no SQL here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::online_payments {

using Bani = std::int64_t;

// A payment the processor has not reported on within this time is given up: it books nothing and no
// longer holds its bills.
constexpr std::int64_t kExpirySeconds = 30 * 60;

// A lei amount as sent in JSON ("150.15", "150", "150.157") in whole bani, halves rounded up; nullopt
// for anything that is not a plain non-negative decimal number.
std::optional<Bani> bani_of_lei_text(const std::string& text);

// One bill named by a payment, as the store holds it now.
struct BillToPay {
  std::int64_t id = 0;
  std::int64_t apartment_id = 0;
  std::string label;     // "Martie 2026"
  Bani rest = 0;         // what it still asks (may be 0 or negative)
  bool carried = false;  // its rest already sits on a later list
  bool pending = false;  // another card payment waits for the bank on it
};

struct InitiateCheck {
  std::string problem;  // the Romanian refusal; empty when the payment may start
  Bani payable = 0;     // what the named bills still ask together
};

// Whether a card payment of `amount` may start on these bills: at least one, all of one apartment,
// each still collectable and not held by another payment, and 0 < amount ≤ what they ask together.
InitiateCheck check_initiate(const std::vector<BillToPay>& bills, Bani amount);

// The status a stored payment has at `now`: a pending one past its time reads "expired".
std::string status_at(const std::string& stored, std::int64_t created_at, std::int64_t now);

// What a processor's notification does to a stored payment: the new status, and whether the stored
// amount is booked. Only a pending payment still in time moves; any other answers what it already is
// and books nothing, so a repeated or replayed notification never books twice.
struct Decision {
  std::string status;
  bool book = false;
  bool changed = false;
};
Decision on_notification(const std::string& stored, std::int64_t created_at, std::int64_t now, bool success);

// The text a notification's signature covers: the payment, its page token and the outcome. The amount
// is not part of it on purpose: the amount booked is always the one stored when the payment started.
std::string signed_text(std::int64_t payment_id, const std::string& page_token, bool success);
// HMAC-SHA-256 of `text` under the association's merchant key, in lower-case hex.
std::string signature(const std::string& secret, const std::string& text);
bool signature_ok(const std::string& secret, const std::string& text, const std::string& given);

}  // namespace dv::domain::online_payments
