// Members of an association and what waits for them: invitations (mailed links that the invitation
// page reads) and role changes. A raise to full control (administrator or president) never applies at
// once: it waits until a full-control member other than the one who asked confirms it. The last
// full-control member can be neither removed nor demoted, so an association never loses the people who
// manage it. Everything here needs users.manage.
#include "app/service.h"
#include "domain/clock.h"
#include "domain/permissions.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/config_handlers.h"
#include "http/query.h"
#include "store/members_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace config;

namespace {

// Seven days in seconds (7 × 86400 = 604800), added to the clock's now both when an invitation is
// created and when it is resent, matching the seven days the mail promises.
constexpr std::int64_t kInvitationLifetime = 7 * 86400;

struct Context {
  http::Caller caller;
  http::TenantAccess access;
};

// Shared gate of every handler in this file: a signed-in user, access to the tenant named by the
// request, then the users.manage permission, in that order; any failure throws before a handler
// touches the store.
Context manager(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_permission(access, "users.manage");
  return {caller, access};
}

// Each apartment goes out under two key pairs (id and apartment_id, number and apartment_number)
// holding the same values; a missing staircase becomes null.
json apartments_json(const std::vector<store::MemberApartment>& list) {
  json out = json::array();
  for (const auto& a : list)
    out.push_back({{"id", a.id},
                   {"apartment_id", a.id},
                   {"number", a.number},
                   {"apartment_number", a.number},
                   {"staircase", a.staircase ? json(*a.staircase) : json(nullptr)}});
  return out;
}

// Every listed member is reported active; times are formatted in Bucharest time, and a member who
// never signed in gets a null last_login_at.
json member_json(const store::MemberRow& m) {
  return {{"id", m.user_id},
          {"user_id", m.user_id},
          {"name", m.name},
          {"email", m.email},
          {"role", m.role},
          {"role_label", domain::role_label(m.role)},
          {"is_active", true},
          {"joined_at", domain::format_bucharest(m.joined_at)},
          {"last_login_at", m.last_login_at ? json(domain::format_bucharest(*m.last_login_at)) : json(nullptr)},
          {"apartments", apartments_json(m.apartments)}};
}

// The expired flag is computed against the now passed in, so one listing uses a single instant for
// every row; an invitation whose expiry equals now already counts as expired.
json invitation_json(const store::PendingInvitationRow& r, std::int64_t now) {
  return {{"id", r.id},
          {"name", r.name ? json(*r.name) : json(nullptr)},
          {"email", r.email},
          {"role", r.role},
          {"role_label", domain::role_label(r.role)},
          {"requires_confirmation", r.requires_confirmation},
          {"confirmed", r.confirmed},
          {"expires_at", domain::format_bucharest(r.expires_at)},
          {"expired", r.expires_at <= now},
          {"created_at", domain::format_bucharest(r.created_at)},
          {"invited_by", r.invited_by ? json(*r.invited_by) : json(nullptr)},
          {"invited_by_name", r.invited_by_name ? json(*r.invited_by_name) : json(nullptr)},
          {"apartments", apartments_json(r.apartments)}};
}

json role_change_json(const store::RoleChangeRow& r) {
  return {{"id", r.id},
          {"user_id", r.user_id},
          {"name", r.name},
          {"email", r.email},
          {"from_role", r.from_role},
          {"to_role", r.to_role},
          {"from_role_label", domain::role_label(r.from_role)},
          {"to_role_label", domain::role_label(r.to_role)},
          {"requested_by", r.requested_by ? json(*r.requested_by) : json(nullptr)},
          {"requested_by_name", r.requested_by_name ? json(*r.requested_by_name) : json(nullptr)},
          {"created_at", domain::format_bucharest(r.created_at)}};
}

// A pending raise is confirmed by a full-control member who did not ask for it.
void require_second_administrator(const Context& ctx, std::optional<std::int64_t> requested_by) {
  // A platform administrator passes this first check whatever their tenant role; anyone else needs
  // a full-control role, not just users.manage.
  if (!ctx.access.platform_admin && !is_full_control(ctx.access.role)) throw HttpError(403, kRefused);
  // The requester can never confirm their own request, platform administrator or not; when no
  // requester is recorded, any member who passed the first check may confirm.
  if (requested_by && *requested_by == ctx.caller.user.id) {
    throw HttpError(403, "Confirmarea trebuie dată de un alt administrator decât cel care a cerut schimbarea.");
  }
}

// Refuses to leave the association without a full-control member.
void keep_one_full_control(store::MembersRepository& members, std::int64_t tenant_id, const std::string& role) {
  // Only a member who currently holds full control is checked. Example: with two full-control
  // members, removing one sees a count of 2 and goes through; removing the remaining one then sees
  // 1 and gets 422.
  if (is_full_control(role) && members.count_full_control(tenant_id) <= 1) {
    throw HttpError(422, "Asociația trebuie să păstreze cel puțin un administrator sau președinte cu control complet.");
  }
}

void mail_invitation(Service& service, const http::TenantAccess& access, const std::string& email,
                     const std::string& role, const std::string& token, bool awaiting) {
  // The plain token travels only in this link; the store is given just its hash.
  const auto link = service.origin() + "/invitations/" + token;
  std::string body = "Ai fost invitat în " + access.tenant.name + " cu rolul " + domain::role_label(role) + ".";
  if (awaiting) body += " Rolul cu control complet se activează după confirmarea unui alt administrator.";
  body += " Deschide linkul ca să accepți invitația (valabil 7 zile):\n" + link;
  service.outbox().send(email, "Invitație în " + access.tenant.name, body, service.now_text());
}

}  // namespace

Reply list_tenant_users(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 500, 1000);
  http::throw_if_errors(errors);
  store::MembersRepository members(service.db());
  json data = json::array();
  for (const auto& m : members.list(ctx.access.tenant.id, paging.per_page, paging.offset())) data.push_back(member_json(m));
  return {200, http::page_envelope(data, paging, members.count(ctx.access.tenant.id))};
}

Reply invite_tenant_user(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  http::Body body(req);
  auto name = domain::trim(body.required_text("name", "Scrie numele complet."));
  auto email = domain::trim(body.text("email").value_or(""));
  if (!body.failed("email") && !domain::is_valid_email(email)) body.fail("email", "Scrie o adresă de email validă.");
  auto role = body.text("role").value_or("");
  if (!body.failed("role")) {
    if (role.empty()) body.fail("role", "Alege rolul trimis de server.");
    else if (!domain::is_role(role)) body.fail("role", "Rolul ales nu există.");
  }
  store::MembersRepository members(service.db());
  std::vector<std::int64_t> apartments;
  // When apartment_ids is present, the repository count of matching apartments in this tenant must
  // equal the list length. Example: ids 4 and 9, where 9 belongs to another association, give 1
  // against 2, so the field fails.
  if (auto ids = id_list(body.raw(), "apartment_ids", body)) {
    apartments = *ids;
    if (members.count_apartments(ctx.access.tenant.id, apartments) != static_cast<std::int64_t>(apartments.size()))
      body.fail("apartment_ids", "Un apartament ales nu aparține asociației.");
  }
  // A resident invitation must name at least one apartment; the check is skipped when
  // apartment_ids already failed, so the field keeps its first message.
  if (role == "resident" && apartments.empty() && !body.failed("apartment_ids"))
    body.fail("apartment_ids", "Alege cel puțin un apartament: un locatar fără apartament nu vede nimic.");
  // Duplicate checks run only for a well-formed, non-empty address: an existing member of this
  // association is refused first, then an address that already has a pending invitation, which is
  // to be resent instead.
  if (!body.failed("email") && !email.empty()) {
    auto user = store::UsersRepository(service.db()).find_by_email(email);
    if (user && members.find(ctx.access.tenant.id, user->id))
      body.fail("email", "Adresa aparține deja unui membru al asociației.");
    else if (members.pending_invitation_for(ctx.access.tenant.id, email))
      body.fail("email", "Există deja o invitație în așteptare pentru această adresă. Retrimite-o din lista „În așteptare”.");
  }
  body.throw_if_errors();

  const auto now = service.clock().now();
  // An invitation with a full-control role is stored as awaiting confirmation, and both the mail
  // and the reply say so.
  const bool awaiting = is_full_control(role);
  const auto token = domain::random_token();
  // The invitation is written before the mail goes out, with the caller recorded as inviter; that
  // record later stops the same person from confirming it.
  auto id = members.create_invitation(ctx.access.tenant.id, name, email, role, apartments, domain::token_hash(token),
                                      awaiting, now + kInvitationLifetime, ctx.caller.user.id, now);
  mail_invitation(service, ctx.access, email, role, token, awaiting);
  std::string message = "Invitația a fost trimisă.";
  if (awaiting) message += " Rolul " + domain::role_label(role) + " se aplică după confirmarea unui alt administrator.";
  // The reply re-reads the stored invitation by its new id and uses the same now for its expired
  // flag.
  return {201, {{"data", invitation_json(*members.pending_invitation(ctx.access.tenant.id, id), now)}, {"message", message}}};
}

// Three outcomes: a raise from a role without full control to one with it becomes a pending
// request (202); a move between two full-control roles applies at once; any other change applies
// at once unless it removes the last full-control member.
Reply change_tenant_user_role(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  const auto tenant_id = ctx.access.tenant.id;
  store::MembersRepository members(service.db());
  auto member = members.find(tenant_id, path_id(req));
  if (!member) throw HttpError(404, "Membrul nu a fost găsit în această asociație.");
  http::Body body(req);
  auto role = body.text("role").value_or("");
  if (!body.failed("role")) {
    if (role.empty()) body.fail("role", "Alege rolul.");
    else if (!domain::is_role(role)) body.fail("role", "Rolul ales nu există.");
    else if (role == member->role) body.fail("role", "Membrul are deja rolul acesta.");
  }
  body.throw_if_errors();

  const auto label = domain::role_label(role);
  if (is_full_control(role) && !is_full_control(member->role)) {
    // A raise to full control waits for a second administrator.
    if (members.role_change_for(tenant_id, member->user_id))
      throw http::validation_error("role", "Există deja o schimbare de rol în așteptare pentru acest membru.");
    // Only one pending change per member is allowed; the request keeps the current role and the
    // caller, so someone else must confirm it.
    auto id = members.create_role_change(tenant_id, member->user_id, member->role, role, ctx.caller.user.id,
                                         service.clock().now());
    return {202,
            {{"pending", true},
             {"data", role_change_json(*members.role_change(tenant_id, id))},
             {"message", "Cererea pentru rolul " + label + " așteaptă confirmarea unui alt administrator."}}};
  }
  // Only a move to a role without full control can shrink the full-control group, so only then is
  // the last-member rule checked.
  if (!is_full_control(role)) keep_one_full_control(members, tenant_id, member->role);
  members.set_role(tenant_id, member->user_id, role);
  // Pending requests for this member are dropped once the role is set directly, so an earlier
  // raise cannot be confirmed over the new role.
  members.delete_role_changes_of(tenant_id, member->user_id);
  return {200,
          {{"pending", false},
           {"data", member_json(*members.find(tenant_id, member->user_id))},
           {"message", "Rolul a fost schimbat în " + label + "."}}};
}

Reply remove_tenant_user(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  store::MembersRepository members(service.db());
  auto member = members.find(ctx.access.tenant.id, path_id(req));
  if (!member) throw HttpError(404, "Membrul nu a fost găsit în această asociație.");
  // A member holding the last full-control role cannot be removed; the check runs before removal,
  // so nothing changes on refusal.
  keep_one_full_control(members, ctx.access.tenant.id, member->role);
  members.remove(ctx.access.tenant.id, member->user_id);
  return {200, {{"message", member->name + " a fost eliminat din asociație."}}};
}

Reply list_tenant_invitations(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  const auto now = service.clock().now();
  json data = json::array();
  for (const auto& r : store::MembersRepository(service.db()).pending_invitations(ctx.access.tenant.id))
    data.push_back(invitation_json(r, now));
  return {200, {{"data", data}}};
}

Reply confirm_tenant_invitation(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  store::MembersRepository members(service.db());
  auto inv = members.pending_invitation(ctx.access.tenant.id, path_id(req));
  if (!inv) throw HttpError(404, "Invitația nu a fost găsită sau a fost deja folosită.");
  // Only an invitation that needs confirmation and has not had it can be confirmed; anything else
  // gets 422.
  if (!inv->requires_confirmation || inv->confirmed) throw HttpError(422, "Invitația nu așteaptă nicio confirmare.");
  // The inviter recorded at creation counts as the requester, so they cannot confirm their own
  // full-control invitation.
  require_second_administrator(ctx, inv->invited_by);
  members.confirm_invitation(inv->id);
  // Confirming does not add the member; the mail asks the invitee to open the link they received
  // again.
  service.outbox().send(inv->email, "Invitația în " + ctx.access.tenant.name + " a fost confirmată",
                        "Un administrator a confirmat invitația ta cu rolul " + domain::role_label(inv->role) +
                            ". Deschide din nou linkul primit ca să intri în asociație.",
                        service.now_text());
  return {200, {{"message", "Confirmat."}}};
}

Reply resend_tenant_invitation(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  store::MembersRepository members(service.db());
  auto inv = members.pending_invitation(ctx.access.tenant.id, path_id(req));
  if (!inv) throw HttpError(404, "Invitația nu a fost găsită sau a fost deja folosită.");
  // Only the token's hash is stored, so sending the link again means a new token; the old link stops.
  const auto token = domain::random_token();
  // The expiry restarts at seven days from now.
  members.renew_invitation(inv->id, domain::token_hash(token), service.clock().now() + kInvitationLifetime);
  // The mail mentions the pending confirmation only while the invitation still needs one and has
  // not received it.
  mail_invitation(service, ctx.access, inv->email, inv->role, token, inv->requires_confirmation && !inv->confirmed);
  return {200, {{"message", "Invitația a fost retrimisă."}}};
}

Reply cancel_tenant_invitation(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  store::MembersRepository members(service.db());
  auto inv = members.pending_invitation(ctx.access.tenant.id, path_id(req));
  if (!inv) throw HttpError(404, "Invitația nu a fost găsită sau a fost deja folosită.");
  // Cancelling needs only users.manage, not a second administrator.
  members.delete_invitation(ctx.access.tenant.id, inv->id);
  return {200, {{"message", "Anulat."}}};
}

Reply list_tenant_role_changes(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  json data = json::array();
  for (const auto& r : store::MembersRepository(service.db()).role_changes(ctx.access.tenant.id))
    data.push_back(role_change_json(r));
  return {200, {{"data", data}}};
}

Reply confirm_tenant_role_change(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  const auto tenant_id = ctx.access.tenant.id;
  store::MembersRepository members(service.db());
  auto change = members.role_change(tenant_id, path_id(req));
  if (!change) throw HttpError(404, "Schimbarea de rol nu a fost găsită.");
  // Same rule as for invitations: a full-control member or platform administrator who did not make
  // the request.
  require_second_administrator(ctx, change->requested_by);
  auto member = members.find(tenant_id, change->user_id);
  // A request whose member has left is deleted and reported with 409, so it no longer shows as
  // pending.
  if (!member) {
    members.delete_role_change(tenant_id, change->id);
    throw HttpError(409, "Membrul nu mai face parte din asociație; cererea a fost retrasă.");
  }
  // Requests made by change_tenant_user_role always target a full-control role, so applying one
  // cannot shrink the full-control group and needs no last-member check; the member's other
  // requests are then cleared.
  members.set_role(tenant_id, member->user_id, change->to_role);
  members.delete_role_changes_of(tenant_id, member->user_id);
  return {200, {{"message", "Confirmat."}, {"data", member_json(*members.find(tenant_id, member->user_id))}}};
}

Reply cancel_tenant_role_change(Service& service, const Request& req) {
  auto ctx = manager(service, req);
  store::MembersRepository members(service.db());
  auto change = members.role_change(ctx.access.tenant.id, path_id(req));
  if (!change) throw HttpError(404, "Schimbarea de rol nu a fost găsită.");
  // Withdrawing a request needs only users.manage; who made the request is not checked.
  members.delete_role_change(ctx.access.tenant.id, change->id);
  return {200, {{"message", "Anulat."}}};
}

}  // namespace dv::handlers
