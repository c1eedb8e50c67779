// The meters' monthly readings: stored one per meter and month, and summed per apartment for the
// distribution's per-consumption method.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "store/database.h"

namespace dv::store {

struct ReadingRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t meter_id = 0;
  std::int64_t period_year = 0;
  std::int64_t period_month = 0;
  std::optional<std::int64_t> index_e3;
  std::int64_t consumption_e3 = 0;
  std::string source = "admin";
  std::optional<std::string> reading_date;
  bool is_anomaly = false;
  std::optional<std::int64_t> created_by;
  std::int64_t created_at = 0;
};

class ReadingsRepository {
 public:
  explicit ReadingsRepository(Database& db) : m_db(db) {}

  // One reading per meter and month: a second one for the same month replaces the first.
  std::int64_t save(const ReadingRow& row);
  // The month's consumption per apartment (thousandths), summed over the apartment's active meters of
  // the type; an apartment without any reading of the month is absent.
  std::map<std::int64_t, std::int64_t> consumption(std::int64_t tenant_id, std::int64_t utility_type_id,
                                                   std::int64_t year, std::int64_t month);

 private:
  Database& m_db;
};

}  // namespace dv::store
