/*
 * Reads and changes an association's memberships, pending invitations and pending role changes.
 * The member, invitation and role-change queries share SELECT prefixes that use numbered
 * parameters, with ?1 as the tenant. Each caller appends its own clause using ?2 and ?3, and each
 * prefix is paired with a reader whose column indexes follow it. Member and invitation lists are
 * filled in two passes: the rows first, then one further query per row for its apartments. An
 * invitation's apartments are kept partly on the invitation itself and partly in
 * invitation_apartments, and invitation_apartments merges both.
 */
#include "store/members_repository.h"

namespace dv::store {

namespace {

// The last login is the latest last_used_at of the user's API tokens, or a token's created_at when
// it was never used. With no tokens the subquery is NULL, and last_login_at reads as empty.
const char* kMemberSelect =
    "SELECT u.id, u.name, u.email, m.role, m.created_at, "
    "(SELECT MAX(COALESCE(t.last_used_at, t.created_at)) FROM api_tokens t WHERE t.user_id = u.id) "
    "FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.tenant_id = ?1 ";

MemberRow read_member(Statement& st) {
  MemberRow m;
  m.user_id = st.integer(0);
  m.name = st.text(1);
  m.email = st.text(2);
  m.role = st.text(3);
  m.joined_at = st.integer(4);
  m.last_login_at = st.opt_integer(5);
  return m;
}

// Only invitations not yet accepted are listed. The inviter's name is empty when invited_by
// matches no user.
const char* kInvitationSelect =
    "SELECT i.id, i.name, i.email, i.role, i.requires_confirmation, i.confirmed, i.expires_at, i.created_at, "
    "i.invited_by, u.name FROM invitations i LEFT JOIN users u ON u.id = i.invited_by "
    "WHERE i.tenant_id = ?1 AND i.accepted_at IS NULL ";

PendingInvitationRow read_invitation(Statement& st) {
  PendingInvitationRow r;
  r.id = st.integer(0);
  r.name = st.opt_text(1);
  r.email = st.text(2);
  r.role = st.text(3);
  r.requires_confirmation = st.integer(4) != 0;
  r.confirmed = st.integer(5) != 0;
  r.expires_at = st.integer(6);
  r.created_at = st.integer(7);
  r.invited_by = st.opt_integer(8);
  r.invited_by_name = st.opt_text(9);
  return r;
}

// The LEFT JOIN keeps a change whose requester has no user row, with requested_by_name empty. The
// subject user must exist, because that join is an inner join.
const char* kRoleChangeSelect =
    "SELECT c.id, c.user_id, u.name, u.email, c.from_role, c.to_role, c.requested_by, r.name, c.created_at "
    "FROM role_changes c JOIN users u ON u.id = c.user_id LEFT JOIN users r ON r.id = c.requested_by "
    "WHERE c.tenant_id = ?1 ";

RoleChangeRow read_role_change(Statement& st) {
  RoleChangeRow r;
  r.id = st.integer(0);
  r.user_id = st.integer(1);
  r.name = st.text(2);
  r.email = st.text(3);
  r.from_role = st.text(4);
  r.to_role = st.text(5);
  r.requested_by = st.opt_integer(6);
  r.requested_by_name = st.opt_text(7);
  r.created_at = st.integer(8);
  return r;
}

}  // namespace

std::vector<MemberApartment> MembersRepository::apartments_of(std::int64_t tenant_id, std::int64_t user_id) {
  // Only current occupancies count: an active apartment, an active resident record and no move-out
  // date. DISTINCT lists an apartment once even when several resident rows link the user to it.
  auto st = m_db.prepare(
      "SELECT DISTINCT a.id, a.number, s.name FROM residents r JOIN apartments a ON a.id = r.apartment_id "
      "LEFT JOIN staircases s ON s.id = a.staircase_id WHERE a.tenant_id = ? AND r.user_id = ? AND a.is_active = 1 "
      "AND r.status = 'active' AND r.move_out_date IS NULL ORDER BY a.id");
  st.bind(1, tenant_id).bind(2, user_id);
  std::vector<MemberApartment> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1), st.opt_text(2)});
  return out;
}

std::vector<MemberRow> MembersRepository::list(std::int64_t tenant_id, std::int64_t limit, std::int64_t offset) {
  // The NOCASE name order is stable through u.id. limit and offset bind as ?2 and ?3 after the
  // tenant, which is ?1.
  auto st = m_db.prepare(std::string(kMemberSelect) + "ORDER BY u.name COLLATE NOCASE, u.id LIMIT ?2 OFFSET ?3");
  st.bind(1, tenant_id).bind(2, limit).bind(3, offset);
  std::vector<MemberRow> out;
  while (st.step()) out.push_back(read_member(st));
  // Apartments are fetched only after the member statement has been stepped to its end, with one
  // query per member.
  for (auto& m : out) m.apartments = apartments_of(tenant_id, m.user_id);
  return out;
}

std::int64_t MembersRepository::count(std::int64_t tenant_id) {
  // This counts every membership of the tenant, whatever its role.
  auto st = m_db.prepare("SELECT COUNT(*) FROM memberships WHERE tenant_id = ?");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

std::optional<MemberRow> MembersRepository::find(std::int64_t tenant_id, std::int64_t user_id) {
  auto st = m_db.prepare(std::string(kMemberSelect) + "AND u.id = ?2");
  st.bind(1, tenant_id).bind(2, user_id);
  if (!st.step()) return std::nullopt;
  auto m = read_member(st);
  m.apartments = apartments_of(tenant_id, m.user_id);
  return m;
}

std::int64_t MembersRepository::count_full_control(std::int64_t tenant_id) {
  // Only the 'admin' and 'president' roles count toward this total.
  auto st = m_db.prepare("SELECT COUNT(*) FROM memberships WHERE tenant_id = ? AND role IN ('admin', 'president')");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

void MembersRepository::set_role(std::int64_t tenant_id, std::int64_t user_id, const std::string& role) {
  auto st = m_db.prepare("UPDATE memberships SET role = ? WHERE tenant_id = ? AND user_id = ?");
  st.bind(1, role).bind(2, tenant_id).bind(3, user_id);
  st.run();
}

// The membership goes first, then every pending role change of that user in the same tenant, so no
// change is left for a user who is no longer a member.
void MembersRepository::remove(std::int64_t tenant_id, std::int64_t user_id) {
  auto st = m_db.prepare("DELETE FROM memberships WHERE tenant_id = ? AND user_id = ?");
  st.bind(1, tenant_id).bind(2, user_id);
  st.run();
  delete_role_changes_of(tenant_id, user_id);
}

std::vector<MemberApartment> MembersRepository::invitation_apartments(std::int64_t invitation_id) {
  // The first half gives the invitation's own apartment_id, and the second gives the extra links.
  // UNION removes a repeat across the two halves, and ORDER BY 1 sorts by apartment id.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, s.name FROM invitations i JOIN apartments a ON a.id = i.apartment_id "
      "LEFT JOIN staircases s ON s.id = a.staircase_id WHERE i.id = ?1 "
      "UNION SELECT a.id, a.number, s.name FROM invitation_apartments ia JOIN apartments a ON a.id = ia.apartment_id "
      "LEFT JOIN staircases s ON s.id = a.staircase_id WHERE ia.invitation_id = ?1 ORDER BY 1");
  st.bind(1, invitation_id);
  std::vector<MemberApartment> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1), st.opt_text(2)});
  return out;
}

std::vector<std::int64_t> MembersRepository::invitation_apartment_ids(std::int64_t invitation_id) {
  std::vector<std::int64_t> ids;
  for (const auto& a : invitation_apartments(invitation_id)) ids.push_back(a.id);
  return ids;
}

std::vector<PendingInvitationRow> MembersRepository::pending_invitations(std::int64_t tenant_id) {
  auto st = m_db.prepare(std::string(kInvitationSelect) + "ORDER BY i.created_at DESC, i.id DESC");
  st.bind(1, tenant_id);
  std::vector<PendingInvitationRow> out;
  while (st.step()) out.push_back(read_invitation(st));
  for (auto& r : out) r.apartments = invitation_apartments(r.id);
  return out;
}

std::optional<PendingInvitationRow> MembersRepository::pending_invitation(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kInvitationSelect) + "AND i.id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  auto r = read_invitation(st);
  r.apartments = invitation_apartments(r.id);
  return r;
}

// Email matching ignores case, and any one pending invitation is answered.
std::optional<std::int64_t> MembersRepository::pending_invitation_for(std::int64_t tenant_id, const std::string& email) {
  auto st = m_db.prepare(
      "SELECT id FROM invitations WHERE tenant_id = ? AND email = ? COLLATE NOCASE AND accepted_at IS NULL LIMIT 1");
  st.bind(1, tenant_id).bind(2, email);
  if (st.step()) return st.integer(0);
  return std::nullopt;
}

std::int64_t MembersRepository::create_invitation(std::int64_t tenant_id, const std::string& name,
                                                  const std::string& email, const std::string& role,
                                                  const std::vector<std::int64_t>& apartment_ids,
                                                  const std::string& token_hash, bool requires_confirmation,
                                                  std::int64_t expires_at, std::int64_t invited_by, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO invitations (tenant_id, email, role, apartment_id, token_hash, requires_confirmation, confirmed, "
      "expires_at, created_at, name, invited_by) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
  // The first apartment goes into the invitation's own column, and the rest become links. For ids
  // [5, 9, 12], apartment_id is 5 and links are made to 9 and 12; an empty list leaves
  // apartment_id NULL.
  std::optional<std::int64_t> first;
  if (!apartment_ids.empty()) first = apartment_ids.front();
  // confirmed is always written as 0 here, and confirm_invitation sets it later.
  st.bind(1, tenant_id).bind(2, email).bind(3, role).bind(4, first).bind(5, token_hash);
  st.bind(6, requires_confirmation).bind(7, expires_at).bind(8, now).bind(9, name).bind(10, invited_by);
  st.run();
  const auto id = m_db.last_insert_id();
  for (size_t i = 1; i < apartment_ids.size(); ++i) {
    // OR IGNORE skips a link that the table's constraints reject, instead of failing the whole
    // invitation.
    auto link = m_db.prepare("INSERT OR IGNORE INTO invitation_apartments (invitation_id, apartment_id) VALUES (?, ?)");
    link.bind(1, id).bind(2, apartment_ids[i]);
    link.run();
  }
  return id;
}

void MembersRepository::confirm_invitation(std::int64_t id) {
  auto st = m_db.prepare("UPDATE invitations SET confirmed = 1 WHERE id = ?");
  st.bind(1, id);
  st.run();
}

void MembersRepository::renew_invitation(std::int64_t id, const std::string& token_hash, std::int64_t expires_at) {
  // Replacing the hash means the old token no longer finds the invitation.
  auto st = m_db.prepare("UPDATE invitations SET token_hash = ?, expires_at = ? WHERE id = ?");
  st.bind(1, token_hash).bind(2, expires_at).bind(3, id);
  st.run();
}

void MembersRepository::delete_invitation(std::int64_t tenant_id, std::int64_t id) {
  // An accepted invitation is never deleted here, even when its id matches.
  auto st = m_db.prepare("DELETE FROM invitations WHERE tenant_id = ? AND id = ? AND accepted_at IS NULL");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

std::vector<RoleChangeRow> MembersRepository::role_changes(std::int64_t tenant_id) {
  auto st = m_db.prepare(std::string(kRoleChangeSelect) + "ORDER BY c.created_at DESC, c.id DESC");
  st.bind(1, tenant_id);
  std::vector<RoleChangeRow> out;
  while (st.step()) out.push_back(read_role_change(st));
  return out;
}

std::optional<RoleChangeRow> MembersRepository::role_change(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kRoleChangeSelect) + "AND c.id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  if (st.step()) return read_role_change(st);
  return std::nullopt;
}

std::optional<std::int64_t> MembersRepository::role_change_for(std::int64_t tenant_id, std::int64_t user_id) {
  // Any one pending change of the user is answered.
  auto st = m_db.prepare("SELECT id FROM role_changes WHERE tenant_id = ? AND user_id = ? LIMIT 1");
  st.bind(1, tenant_id).bind(2, user_id);
  if (st.step()) return st.integer(0);
  return std::nullopt;
}

std::int64_t MembersRepository::create_role_change(std::int64_t tenant_id, std::int64_t user_id,
                                                   const std::string& from_role, const std::string& to_role,
                                                   std::int64_t requested_by, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO role_changes (tenant_id, user_id, from_role, to_role, requested_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, user_id).bind(3, from_role).bind(4, to_role).bind(5, requested_by).bind(6, now);
  st.run();
  return m_db.last_insert_id();
}

void MembersRepository::delete_role_change(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM role_changes WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

void MembersRepository::delete_role_changes_of(std::int64_t tenant_id, std::int64_t user_id) {
  auto st = m_db.prepare("DELETE FROM role_changes WHERE tenant_id = ? AND user_id = ?");
  st.bind(1, tenant_id).bind(2, user_id);
  st.run();
}

std::int64_t MembersRepository::count_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids) {
  std::int64_t n = 0;
  // Each id is checked on its own, so a repeated id counts each time it appears. An inactive
  // apartment or one belonging to another tenant does not count; for example, ids [3, 3, 8] with 3
  // active and 8 inactive give 2.
  for (auto id : ids) {
    auto st = m_db.prepare("SELECT 1 FROM apartments WHERE tenant_id = ? AND id = ? AND is_active = 1");
    st.bind(1, tenant_id).bind(2, id);
    if (st.step()) ++n;
  }
  return n;
}

}  // namespace dv::store
