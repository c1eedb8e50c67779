// The apartments' meters: created one by one (the unit sheet, the seed, later the bulk import), read
// per apartment, edited, retired or replaced, and counted per apartment and meter type for the
// distribution's per-meter-count method.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct MeterRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t utility_type_id = 0;
  std::int64_t slot = 0;
  std::optional<std::string> serial;
  std::optional<std::string> location;
  std::int64_t initial_index_e3 = 0;
  std::optional<std::string> installed_at;
  bool is_active = true;
  std::int64_t created_at = 0;
  std::string status = "functional";
  std::optional<std::string> calibration_date;
  std::optional<std::string> next_calibration_date;
  std::optional<std::string> notes;
  std::optional<std::string> deactivation_reason;
  std::optional<std::string> deactivated_at;
  std::optional<std::int64_t> final_index_e3;
  std::optional<std::int64_t> replaced_by_meter_id;
};

// Which meters a listing holds.
enum class MeterStatus { Active, Retired, All };

struct MeterQuery {
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> apartment_id;
  MeterStatus status = MeterStatus::Active;
  std::int64_t limit = 100;  // 0: every meter
  std::int64_t offset = 0;
};

struct MeterPage {
  std::vector<MeterRow> rows;
  std::int64_t total = 0;
};

class MetersRepository {
 public:
  explicit MetersRepository(Database& db) : m_db(db) {}

  std::int64_t create(const MeterRow& row);
  std::optional<MeterRow> find(std::int64_t tenant_id, std::int64_t id);
  // By apartment, then meter type and slot, active ones before retired ones.
  MeterPage list(const MeterQuery& q);
  // The editable members: serial, location, status, dates, notes and initial index.
  void update(const MeterRow& row);
  // Takes a meter out of use, with the date, the reason, the final index and its successor.
  void retire(std::int64_t id, const std::string& date, const std::string& reason,
              std::optional<std::int64_t> final_index_e3, std::optional<std::int64_t> replaced_by);
  // Whether an active meter of the type other than `except_id` already carries the serial (any case).
  bool serial_taken(std::int64_t tenant_id, std::int64_t utility_type_id, const std::string& serial,
                    std::optional<std::int64_t> except_id);
  // The lowest slot no active meter of the apartment and type holds.
  std::int64_t free_slot(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t utility_type_id);
  // Active meters per apartment: of one meter type, or of every type when none is given.
  std::map<std::int64_t, std::int64_t> counts(std::int64_t tenant_id, std::optional<std::int64_t> utility_type_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
