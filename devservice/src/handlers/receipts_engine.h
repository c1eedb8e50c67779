// Issuing and cancelling receipts, the apartment's debt by kind and the series' next numbers. Used by
// the endpoints and by the demo seed, inside the caller's transaction; refusals are HttpErrors with
// the Romanian message.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/receipts.h"
#include "store/database.h"
#include "store/receipts_repository.h"

namespace dv::handlers::receipts {

struct IssueAsk {
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> apartment_id;
  std::string receipt_date;
  std::string payer_name;
  std::string description;
  std::string payment_method = "cash";  // cash, bank_transfer, card
  std::vector<domain::receipts::Amount> items;
  std::string receipt_number;       // the main receipt's; empty: the next free one
  std::string receipt_number_fond;  // the first fund receipt's, unless named in fund_numbers
  std::map<std::string, std::string> fund_numbers;  // fund category → number
  std::optional<std::int64_t> user_id;
  std::int64_t now = 0;
};

struct Issued {
  std::vector<store::ReceiptRow> receipts;
  std::int64_t cash_entries = 0;
  std::int64_t bank_entries = 0;
  domain::receipts::Bani allocated_to_bills = 0;
  domain::receipts::Bani advance = 0;
  std::vector<std::string> warnings;
};

// The main receipt and one per fund, each paying the apartment's bills with its base kinds (oldest
// bill first), the rest kept as advance, and one cash-book entry (cash) or bank-book entry on the
// primary account (transfer, card) per receipt. 422 for a number already used or repeated.
Issued issue(store::Database& db, const IssueAsk& ask);

// Cancels an issued receipt once: its bill payment, advance and book entry are reversed. 404 unknown,
// 422 already cancelled or when the payment settled a list since carried into a later one.
void cancel(store::Database& db, std::int64_t tenant_id, std::int64_t receipt_id,
            const std::optional<std::string>& reason, std::int64_t user_id, const std::string& today, std::int64_t now);

// {intretinere, restante, penalitati, fond_rulment, fond_reparatii, total, confirm_above, invariant_broken}.
nlohmann::json debt_breakdown(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                              const std::string& today);

// The next `count` free numbers of the association's series.
std::vector<std::int64_t> next_numbers(store::Database& db, std::int64_t tenant_id, int count);

// The association's fund types: the rolling, repair and penalty funds and its own funds.
nlohmann::json fund_types(store::Database& db, std::int64_t tenant_id);

}  // namespace dv::handlers::receipts
