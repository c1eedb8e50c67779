// The people of one apartment: residents with their identity and contact data, and the ownership
// records (co-owners and tenants). Always scoped to one association and one apartment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/apartments_repository.h"
#include "store/database.h"

namespace dv::store {

// The columns every read of a resident selects (without SELECT), in the order read_resident expects.
extern const char* const kResidentColumns;
ResidentRow read_resident(const Statement& st);

struct OwnershipRow {
  std::int64_t id = 0;
  std::int64_t apartment_id = 0;
  std::string kind;  // "owner" or "tenant"
  std::string first_name;
  std::string last_name;
  std::optional<double> ownership_share;
  std::optional<std::string> phone;
};

class ResidentsRepository {
 public:
  explicit ResidentsRepository(Database& db) : m_db(db) {}

  // In the order they were recorded. Without `include_moved_out`, those whose move-out date is on or
  // before `today` are left out.
  std::vector<ResidentRow> list(std::int64_t tenant_id, std::int64_t apartment_id, bool include_moved_out,
                                const std::string& today);
  std::optional<ResidentRow> find(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t id);
  // Every member but the tenant, apartment and account link.
  void update(const ResidentRow& r);
  // Clears the primary-contact mark of every other resident of the apartment who has not left.
  void clear_other_primary_contacts(std::int64_t apartment_id, std::int64_t keep_id, const std::string& today);
  void set_status(std::int64_t id, const std::string& status);

  std::vector<OwnershipRow> ownership(std::int64_t tenant_id, std::int64_t apartment_id);
  std::int64_t add_ownership(std::int64_t tenant_id, const OwnershipRow& row, std::int64_t now);

 private:
  Database& m_db;
};

}  // namespace dv::store
