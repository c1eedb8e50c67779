// The journal of person-list imports, newest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

// One finished import: its source file, the month it covered, and the rows read, applied and
// failed, plus residents added.
struct PersonImportRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  // Empty when no user is recorded, including after the user is deleted.
  std::optional<std::int64_t> user_id;
  std::string source;
  std::string file_name;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t rows = 0;
  std::int64_t applied = 0;
  std::int64_t failed = 0;
  std::int64_t residents_added = 0;
  std::int64_t created_at = 0;
};

// Keeps a reference to the Database, which must outlive the repository.
class PersonImportsRepository {
 public:
  explicit PersonImportsRepository(Database& db) : m_db(db) {}

  std::int64_t create(const PersonImportRow& row);
  std::vector<PersonImportRow> latest(std::int64_t tenant_id, std::int64_t limit);

 private:
  Database& m_db;
};

}  // namespace dv::store
