/*
 * Stores invitations into an association and looks them up by token hash, with mark_accepted
 * recording their use. The lookup joins the tenant, apartment and staircase so a caller gets
 * display names in one read.
 */
#include "store/invitations_repository.h"

namespace dv::store {

std::int64_t InvitationsRepository::create(std::int64_t tenant_id, const std::string& email, const std::string& role,
                                           std::optional<std::int64_t> apartment_id, const std::string& token_hash,
                                           bool requires_confirmation, bool confirmed, std::int64_t expires_at,
                                           std::int64_t now) {
  // The caller supplies confirmed and now, which are written unchanged, and now becomes
  // created_at.
  auto st = m_db.prepare(
      "INSERT INTO invitations (tenant_id, email, role, apartment_id, token_hash, requires_confirmation, confirmed, "
      "expires_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, email).bind(3, role).bind(4, apartment_id).bind(5, token_hash);
  st.bind(6, requires_confirmation).bind(7, confirmed).bind(8, expires_at).bind(9, now);
  st.run();
  return m_db.last_insert_id();
}

std::optional<InvitationRow> InvitationsRepository::find_by_token_hash(const std::string& token_hash) {
  // The tenant join is an inner join, so an invitation without a matching tenant is not found. The
  // apartment and staircase joins are LEFT joins, so their names come back empty when none is
  // linked.
  auto st = m_db.prepare(
      "SELECT i.id, i.tenant_id, t.name, i.email, i.role, i.apartment_id, a.number, s.name, "
      "i.requires_confirmation, i.confirmed, i.accepted_at, i.expires_at "
      "FROM invitations i JOIN tenants t ON t.id = i.tenant_id "
      "LEFT JOIN apartments a ON a.id = i.apartment_id LEFT JOIN staircases s ON s.id = a.staircase_id "
      "WHERE i.token_hash = ?");
  st.bind(1, token_hash);
  if (!st.step()) return std::nullopt;
  InvitationRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.tenant_name = st.text(2);
  r.email = st.text(3);
  r.role = st.text(4);
  r.apartment_id = st.opt_integer(5);
  r.apartment_number = st.opt_text(6);
  r.staircase = st.opt_text(7);
  r.requires_confirmation = st.integer(8) != 0;
  r.confirmed = st.integer(9) != 0;
  r.accepted_at = st.opt_integer(10);
  r.expires_at = st.integer(11);
  return r;
}

void InvitationsRepository::mark_accepted(std::int64_t id, std::int64_t now) {
  // The stamp is written whether or not the invitation was already accepted or has expired. Those
  // checks are left to the caller.
  auto st = m_db.prepare("UPDATE invitations SET accepted_at = ? WHERE id = ?");
  st.bind(1, now).bind(2, id);
  st.run();
}

}  // namespace dv::store
