// The apartments' meters: created one by one (the seed, later the bulk import), counted per apartment
// and meter type for the distribution's per-meter-count method.
#pragma once

#include <map>
#include <optional>
#include <string>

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
};

class MetersRepository {
 public:
  explicit MetersRepository(Database& db) : m_db(db) {}

  std::int64_t create(const MeterRow& row);
  // Active meters per apartment: of one meter type, or of every type when none is given.
  std::map<std::int64_t, std::int64_t> counts(std::int64_t tenant_id, std::optional<std::int64_t> utility_type_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
