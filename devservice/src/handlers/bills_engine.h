// Generating and deleting a month's bills, settling an apartment's payments on its bills and the
// checks before generation. Used by the endpoints and by the demo seed, inside the caller's
// transaction; refusals are HttpErrors with the Romanian message.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/bills.h"
#include "store/database.h"

namespace dv::handlers::bills {

struct GenerateAsk {
  std::int64_t tenant_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string issue_date;  // "YYYY-MM-DD"; also decides which invoices are still held
  std::int64_t now = 0;
  bool notify = true;      // a bill_issued notice to the accounts living in each apartment
};

struct Generated {
  std::int64_t count = 0;
  std::vector<std::string> warnings;
  domain::Bani total_charged = 0;  // Σ total_due of the new bills
};

// One bill per active, non-exempt apartment from the month's spreads. Refuses (422) a month without
// invoices, a closed month, a month before one that already has lists, data checks that block; (409)
// a month that already has lists.
Generated generate(store::Database& db, const GenerateAsk& ask);

// Deletes the month's bills: what they carried becomes payable again on the earlier bills, the payments
// they held settle the apartment's bills again oldest first (the rest stays as credit), and their
// account-sheet charges go. Refuses a closed month (422) and a month with later lists (409).
std::int64_t delete_month(store::Database& db, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                          const std::string& today);

// Settles the apartment's free payment money on its live bills, oldest first, kinds in order.
void settle(store::Database& db, std::int64_t apartment_id, const std::string& today);

// A payment received for an apartment: the account sheet's credit, then settled on its bills.
std::int64_t record_payment(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id, domain::Bani amount,
                            const std::string& paid_on, const std::string& description, std::int64_t now);

// {ok, blockers, warnings} of GET /bills/generation-checks.
nlohmann::json checks(store::Database& db, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                      const std::string& today);

// The association's penalty rule from its settings.
domain::bills::PenaltyRule penalty_rule(store::Database& db, std::int64_t tenant_id);

// "Martie 2026".
std::string period_label(std::int64_t year, std::int64_t month);

}  // namespace dv::handlers::bills
