// Associations (tenants) and the memberships that give a user a role in one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct TenantRow {
  std::int64_t id = 0;
  std::string name;
  std::string slug;
  std::optional<std::string> address;
  std::optional<std::string> fiscal_code;
  bool section_messages = true;
  bool section_interventions = true;
  bool section_emergencies = true;
  bool section_documents = true;
  bool section_polls = true;
};

struct MembershipRow {
  TenantRow tenant;
  std::string role;
};

class TenantsRepository {
 public:
  explicit TenantsRepository(Database& db) : m_db(db) {}
  std::int64_t create(const TenantRow& tenant);
  std::optional<TenantRow> find(std::int64_t id);
  std::vector<TenantRow> all();
  std::vector<MembershipRow> memberships_of(std::int64_t user_id);
  std::optional<std::string> role_of(std::int64_t user_id, std::int64_t tenant_id);
  // Adds the membership or changes its role.
  void set_membership(std::int64_t user_id, std::int64_t tenant_id, const std::string& role, std::int64_t now);
  // The association's logo (PNG bytes), when it has one; an empty image removes it.
  std::optional<std::string> logo(std::int64_t tenant_id);
  void set_logo(std::int64_t tenant_id, const std::string& png);

 private:
  Database& m_db;
};

}  // namespace dv::store
