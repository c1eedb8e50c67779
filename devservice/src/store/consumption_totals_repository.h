// What each apartment consumed per utility type and month, summed over its meters: the history the
// readings import weighs a new reading against. Months are indexes (year × 12 + month − 1).
#pragma once

#include <cstdint>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct ConsumptionTotalRow {
  std::int64_t apartment_id = 0;
  std::int64_t utility_type_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t consumption_e3 = 0;
};

class ConsumptionTotalsRepository {
 public:
  explicit ConsumptionTotalsRepository(Database& db) : m_db(db) {}

  // The readings of the association's meters between the two months (inclusive), newest month first,
  // then by apartment and type; `limit` rows from `offset`.
  std::vector<ConsumptionTotalRow> totals(std::int64_t tenant_id, std::int64_t from, std::int64_t to,
                                          std::int64_t limit, std::int64_t offset);
  std::int64_t count(std::int64_t tenant_id, std::int64_t from, std::int64_t to);

 private:
  Database& m_db;
};

}  // namespace dv::store
