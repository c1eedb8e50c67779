// The month's view of every active meter of an association, for the readings grid: each meter with
// its apartment's place (building, staircase, number), the last index before the month and the
// month's own reading, if any. One read per request; the grid filters and pages it in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct GridMeterRow {
  std::int64_t id = 0;
  std::int64_t utility_type_id = 0;
  std::int64_t slot = 0;
  std::optional<std::string> serial;
  // The last index recorded before the month, else the meter's initial index.
  std::int64_t old_e3 = 0;
  std::optional<std::int64_t> reading_id;
  std::optional<std::int64_t> index_e3;
  std::optional<std::int64_t> consumption_e3;
  bool anomaly = false;
  // Without a reading of the month: the quantity billed on the apartment's consumption convention
  // for the meter's type, when one is in force.
  std::optional<std::int64_t> convention_e3;
};

struct GridApartmentRow {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::int64_t> building_id;
  std::optional<std::int64_t> staircase_id;
  std::string building;   // the staircase's building name, else the apartment's building name
  std::string staircase;  // empty without a staircase
  std::vector<GridMeterRow> meters;  // by meter type, then slot
};

struct GridBuilding {
  std::int64_t id = 0;
  std::string name;
  std::vector<std::pair<std::int64_t, std::string>> staircases;
};

class MetersGridRepository {
 public:
  explicit MetersGridRepository(Database& db) : m_db(db) {}

  // Apartments that hold at least one active meter, by building, staircase and number (numbers
  // compared as numbers first), each with its active meters and their state in the month.
  std::vector<GridApartmentRow> month(std::int64_t tenant_id, std::int64_t year, std::int64_t month);
  std::vector<GridBuilding> buildings(std::int64_t tenant_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
