// What an apartment's payments overview reads: its confirmed payments (with the receipt that made each
// one), the parts of them each list took, and the receipts paid into funds kept apart from the lists.
#pragma once

#include <cstdint>
#include <vector>

#include "domain/payments_overview.h"
#include "store/database.h"

namespace dv::store {

class PaymentsOverviewRepository {
 public:
  explicit PaymentsOverviewRepository(Database& db) : m_db(db) {}

  // Confirmed payments of the apartment's lists and issued receipts for separate funds, oldest first.
  std::vector<domain::payments_overview::Payment> payments(std::int64_t tenant_id, std::int64_t apartment_id);
  std::vector<domain::payments_overview::Allocation> allocations(std::int64_t tenant_id, std::int64_t apartment_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
