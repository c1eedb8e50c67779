// The demo's receipts: one per payment of the generated lists, a collection with a fund receipt, and a
// transfer recorded by mistake and cancelled.
#pragma once

#include <string>

#include "domain/bills.h"
#include "store/database.h"

namespace dv::seed {

// A collection paying the rest of a bill by kind, with the apartment's owner as payer: the main receipt
// and one per fund, numbered from `next_number` on.
void seed_receipt(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                  const domain::bills::Kinds& rest, int& next_number, const std::string& date,
                  const std::string& method, std::int64_t now);

// The working month's collection with a fund receipt and the cancelled receipt.
void seed_receipts(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now);

}  // namespace dv::seed
