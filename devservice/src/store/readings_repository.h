// The meters' monthly readings: stored one per meter and month, read around a month to judge a new
// one, and summed per apartment for the distribution's per-consumption method.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // A reset reading counts its consumption from reset_initial_e3 instead of the month before.
  bool is_reset = false;
  std::optional<std::string> reset_reason;
  std::optional<std::int64_t> reset_initial_e3;
};

class ReadingsRepository {
 public:
  explicit ReadingsRepository(Database& db) : m_db(db) {}

  // One reading per meter and month: a second one for the same month replaces the first.
  std::int64_t save(const ReadingRow& row);
  // The meter's reading of the month, the last one before it and the first one after it.
  std::optional<ReadingRow> at(std::int64_t meter_id, std::int64_t year, std::int64_t month);
  std::optional<ReadingRow> before(std::int64_t meter_id, std::int64_t year, std::int64_t month);
  std::optional<ReadingRow> after(std::int64_t meter_id, std::int64_t year, std::int64_t month);
  // The latest reading of each of the meters (by month), keyed by meter.
  std::map<std::int64_t, ReadingRow> latest(const std::vector<std::int64_t>& meter_ids);
  // A meter's readings, newest month first; with a month, only that month's.
  std::vector<ReadingRow> of_meter(std::int64_t meter_id, std::optional<std::int64_t> year,
                                   std::optional<std::int64_t> month, std::int64_t limit, std::int64_t offset);
  std::int64_t count_of_meter(std::int64_t meter_id, std::optional<std::int64_t> year, std::optional<std::int64_t> month);
  // The consumptions of one place (apartment, meter type and slot, across the meters that held it) in
  // the months before the given one, summed per month, newest first, at most `months` of them.
  std::vector<std::int64_t> place_history(std::int64_t tenant_id, std::int64_t apartment_id,
                                          std::int64_t utility_type_id, std::int64_t slot, std::int64_t year,
                                          std::int64_t month, std::int64_t months);
  // The same across every meter of the type the apartment held: the apartment's monthly consumptions
  // of the months before the given one that had a reading, newest first.
  std::vector<std::int64_t> apartment_history(std::int64_t tenant_id, std::int64_t apartment_id,
                                              std::int64_t utility_type_id, std::int64_t year, std::int64_t month,
                                              std::int64_t months);
  void set_consumption(std::int64_t id, std::int64_t consumption_e3);
  std::optional<ReadingRow> find(std::int64_t tenant_id, std::int64_t id);
  void remove(std::int64_t id);
  // One line of the corrections journal: `action` is "update" or "delete".
  void journal(const ReadingRow& r, const std::string& action, const std::string& reason,
               std::optional<std::int64_t> index_after_e3, std::optional<std::int64_t> user_id, std::int64_t at);
  std::int64_t journal_count(std::int64_t tenant_id, std::int64_t meter_id);

  // The month's consumption per apartment (thousandths), summed over the apartment's meters of the type
  // that were read that month. A meter replaced or taken out of use during the month still counts with
  // its final reading, so a replacement never drops the month's consumption. An apartment without any
  // reading of the month is absent.
  std::map<std::int64_t, std::int64_t> consumption(std::int64_t tenant_id, std::int64_t utility_type_id,
                                                   std::int64_t year, std::int64_t month);

 private:
  Database& m_db;
};

}  // namespace dv::store
