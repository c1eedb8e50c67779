// What an apartment consumed month by month per utility, and what the apartments of its building
// consumed on average, for the consumptions screen. Months are indexes (year × 12 + month − 1).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct ConsumptionMonthRow {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t utility_type_id = 0;
  std::int64_t consumption_e3 = 0;  // summed over the apartment's meters of the type
  std::int64_t meters = 0;          // meters read that month
  std::optional<std::int64_t> index_e3;
  std::string source;
};

struct BuildingAverage {
  std::int64_t consumption_e3 = 0;  // summed over the building's apartments read that month
  std::int64_t apartments = 0;
};

class ConsumptionHistoryRepository {
 public:
  explicit ConsumptionHistoryRepository(Database& db) : m_db(db) {}

  // The apartment's readings between the two months (inclusive), summed per month and utility type.
  std::vector<ConsumptionMonthRow> apartment_months(std::int64_t tenant_id, std::int64_t apartment_id,
                                                    std::int64_t from, std::int64_t to);
  // Per (month index, utility type): the consumption of the apartments of the apartment's building
  // (the staircase's building, else its own) read in the month. Without a building, the association's.
  std::map<std::pair<std::int64_t, std::int64_t>, BuildingAverage> building_months(std::int64_t tenant_id,
                                                                                  std::int64_t apartment_id,
                                                                                  std::int64_t from, std::int64_t to);
  // The tariff (ten-thousandths of a leu per unit) of each utility type's expense column that has one.
  std::map<std::int64_t, std::int64_t> tariffs_e4(std::int64_t tenant_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
