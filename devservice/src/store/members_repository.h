// The members of an association, the invitations still waiting and the role changes waiting for a
// second administrator. Always scoped to one association.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct MemberApartment {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::string> staircase;
};

struct MemberRow {
  std::int64_t user_id = 0;
  std::string name;
  std::string email;
  std::string role;
  std::int64_t joined_at = 0;
  std::optional<std::int64_t> last_login_at;
  std::vector<MemberApartment> apartments;
};

struct PendingInvitationRow {
  std::int64_t id = 0;
  std::optional<std::string> name;
  std::string email;
  std::string role;
  bool requires_confirmation = false;
  bool confirmed = false;
  std::int64_t expires_at = 0;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> invited_by;
  std::optional<std::string> invited_by_name;
  std::vector<MemberApartment> apartments;
};

struct RoleChangeRow {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string name;
  std::string email;
  std::string from_role;
  std::string to_role;
  std::optional<std::int64_t> requested_by;
  std::optional<std::string> requested_by_name;
  std::int64_t created_at = 0;
};

class MembersRepository {
 public:
  explicit MembersRepository(Database& db) : m_db(db) {}

  // Members ordered by name; `total` counts them all.
  std::vector<MemberRow> list(std::int64_t tenant_id, std::int64_t limit, std::int64_t offset);
  std::int64_t count(std::int64_t tenant_id);
  std::optional<MemberRow> find(std::int64_t tenant_id, std::int64_t user_id);
  // Members holding one of the full-control roles (admin, president).
  std::int64_t count_full_control(std::int64_t tenant_id);
  void set_role(std::int64_t tenant_id, std::int64_t user_id, const std::string& role);
  void remove(std::int64_t tenant_id, std::int64_t user_id);

  // Invitations not accepted yet (expired ones included, so they can be sent again).
  std::vector<PendingInvitationRow> pending_invitations(std::int64_t tenant_id);
  std::optional<PendingInvitationRow> pending_invitation(std::int64_t tenant_id, std::int64_t id);
  std::optional<std::int64_t> pending_invitation_for(std::int64_t tenant_id, const std::string& email);
  std::int64_t create_invitation(std::int64_t tenant_id, const std::string& name, const std::string& email,
                                 const std::string& role, const std::vector<std::int64_t>& apartment_ids,
                                 const std::string& token_hash, bool requires_confirmation, std::int64_t expires_at,
                                 std::int64_t invited_by, std::int64_t now);
  void confirm_invitation(std::int64_t id);
  // A new token and expiry: the old link stops working.
  void renew_invitation(std::int64_t id, const std::string& token_hash, std::int64_t expires_at);
  void delete_invitation(std::int64_t tenant_id, std::int64_t id);
  // Every apartment an invitation names, the first one included.
  std::vector<std::int64_t> invitation_apartment_ids(std::int64_t invitation_id);

  std::vector<RoleChangeRow> role_changes(std::int64_t tenant_id);
  std::optional<RoleChangeRow> role_change(std::int64_t tenant_id, std::int64_t id);
  std::optional<std::int64_t> role_change_for(std::int64_t tenant_id, std::int64_t user_id);
  std::int64_t create_role_change(std::int64_t tenant_id, std::int64_t user_id, const std::string& from_role,
                                  const std::string& to_role, std::int64_t requested_by, std::int64_t now);
  void delete_role_change(std::int64_t tenant_id, std::int64_t id);
  void delete_role_changes_of(std::int64_t tenant_id, std::int64_t user_id);

  // How many of the ids are active apartments of the association.
  std::int64_t count_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids);

 private:
  std::vector<MemberApartment> apartments_of(std::int64_t tenant_id, std::int64_t user_id);
  std::vector<MemberApartment> invitation_apartments(std::int64_t invitation_id);
  Database& m_db;
};

}  // namespace dv::store
