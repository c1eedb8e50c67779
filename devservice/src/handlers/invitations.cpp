// Invitations into an association: reading one, and accepting it signed in or by creating an account.
#include "app/service.h"
#include "domain/permissions.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/invitations_repository.h"
#include "store/members_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using http::Body;
using http::HttpError;
using nlohmann::json;

namespace {

// The usable invitation of the path's token: 404 when unknown or used, 410 when expired.
store::InvitationRow usable_invitation(Service& service, const Request& req) {
  // The token is the route's first capture; a token not of the invitation form gets the same 404
  // as an unknown one, before any lookup.
  const std::string token = req.matches[1];
  const char* gone = "Invitația nu a fost găsită sau a fost deja folosită.";
  if (!domain::is_invitation_token_form(token)) throw HttpError(404, gone);
  // The row is looked up by the token's hash, never by the token itself.
  auto inv = store::InvitationsRepository(service.db()).find_by_token_hash(domain::token_hash(token));
  // A used invitation (accepted_at set) answers exactly like an unknown one.
  if (!inv || inv->accepted_at) throw HttpError(404, gone);
  // Expiry is inclusive: when expires_at equals now the invitation already answers 410.
  if (inv->expires_at <= service.clock().now()) {
    throw HttpError(410, "Invitația a expirat. Cere o invitație nouă administratorului.");
  }
  return *inv;
}

// True only when an administrator's confirmation is needed and not yet given; such an invitation
// can still create an account but not join.
bool awaiting(const store::InvitationRow& inv) { return inv.requires_confirmation && !inv.confirmed; }

// Gives the user the invited role (an existing membership keeps its role) and the apartment.
void join(Service& service, const store::InvitationRow& inv, const store::UserRow& user) {
  auto now = service.clock().now();
  store::TenantsRepository tenants(service.db());
  // set_membership runs only when role_of finds no role, so an existing member keeps the current
  // role instead of the invited one.
  if (!tenants.role_of(user.id, inv.tenant_id)) tenants.set_membership(user.id, inv.tenant_id, inv.role, now);
  // Every apartment the invitation names (the invitation page shows the first).
  for (auto apartment_id : store::MembersRepository(service.db()).invitation_apartment_ids(inv.id)) {
    store::ApartmentsRepository apartments(service.db());
    apartments.link_user(apartment_id, user.id);
    // A resident row is added only when find with the user's id returns nothing after the link.
    if (!apartments.find(inv.tenant_id, apartment_id, user.id)) {
      store::ResidentRow r;
      r.apartment_id = apartment_id;
      r.user_id = user.id;
      r.first_name = user.name;
      r.email = user.email;
      r.quality = "tenant";
      // The move-in date is today's date in Bucharest time.
      r.move_in_date = domain::bucharest_date(now);
      apartments.add_resident(inv.tenant_id, r);
    }
  }
  // Both callers run join inside a transaction, so the invitation is marked used only together
  // with the membership and residents.
  store::InvitationsRepository(service.db()).mark_accepted(inv.id, now);
}

// The answer of a completed join; the anonymous path merges it into its token and user answer with
// update.
json joined(const store::InvitationRow& inv) {
  return {{"tenant_id", inv.tenant_id},
          {"data", {{"tenant_id", inv.tenant_id}}},
          {"awaiting_confirmation", false},
          {"message", "Invitația a fost acceptată."}};
}

}  // namespace

Reply show_invitation(Service& service, const Request& req) {
  auto inv = usable_invitation(service, req);
  // Whether an account already holds the invitation's email.
  bool user_exists = store::UsersRepository(service.db()).find_by_email(inv.email).has_value();
  return {200,
          {{"data",
            {{"tenant_id", inv.tenant_id},
             {"association_name", inv.tenant_name},
             {"tenant_name", inv.tenant_name},
             {"email", inv.email},
             {"role", inv.role},
             {"role_label", domain::role_label(inv.role)},
             {"apartment_number", inv.apartment_number ? json(*inv.apartment_number) : json(nullptr)},
             {"staircase", inv.staircase ? json(*inv.staircase) : json(nullptr)},
             {"user_exists", user_exists},
             {"requires_confirmation", inv.requires_confirmation},
             {"confirmed", inv.confirmed},
             {"expires_at", domain::format_bucharest(inv.expires_at)}}}}};
}

Reply accept_invitation(Service& service, const Request& req) {
  auto inv = usable_invitation(service, req);

  // The header alone picks the path: a request carrying it never falls through to account
  // creation.
  if (req.has_header("Authorization")) {
    auto caller = http::require_user(service, req);
    // Emails are compared ASCII-lowercased, so differences of letter case do not refuse the
    // caller.
    if (domain::lower_ascii(caller.user.email) != domain::lower_ascii(inv.email)) {
      throw HttpError(403, "Invitația nu este destinată contului cu care ești autentificat.");
    }
    if (awaiting(inv)) throw HttpError(409, "Invitația așteaptă confirmarea unui administrator al asociației.");
    store::Transaction tx(service.db());
    join(service, inv, caller.user);
    tx.commit();
    return {200, joined(inv)};
  }

  // Anonymous: the invitation creates the account.
  store::UsersRepository users(service.db());
  // Checked before the body is read, so an existing account gets 401 whatever the body holds.
  if (users.find_by_email(inv.email)) {
    throw HttpError(401, "Adresa are deja un cont DomusVera. Autentifică-te ca să accepți invitația.");
  }
  Body body(req);
  auto name = domain::trim(body.text("name").value_or(""));
  auto password = body.text("password");
  // The checks are chained, so at most one password error is reported and the confirmation is
  // checked only for an acceptable password.
  if (!password || password->empty()) {
    body.fail("password", "Parola este obligatorie.");
  } else if (domain::utf8_length(*password) < 8) {
    body.fail("password", "Parola trebuie să aibă cel puțin 8 caractere.");
  } else {
    auto confirmation = body.text("password_confirmation");
    if (!confirmation || confirmation->empty()) body.fail("password_confirmation", "Confirmă parola.");
    else if (*confirmation != *password) body.fail("password_confirmation", "Parolele nu coincid.");
  }
  body.throw_if_errors();

  store::UserRow user;
  // Without a name the part before '@' is used: an email whose local part is ana gives the name
  // ana; an email with no '@' is taken whole.
  user.name = name.empty() ? inv.email.substr(0, inv.email.find('@')) : name;
  user.email = inv.email;
  user.password_hash = domain::hash_password(*password);  // slow: before the write transaction
  user.created_at = service.clock().now();
  store::Transaction tx(service.db());
  // Checked again in the transaction: the same link may have been accepted meanwhile.
  if (users.find_by_email(inv.email)) {
    throw HttpError(401, "Adresa are deja un cont DomusVera. Autentifică-te ca să accepți invitația.");
  }
  user.id = users.create(user);
  json answer = {{"token", issue_token(service, user.id, "web")}, {"user", user_json(user)}};
  // An awaiting invitation commits only the new account: no membership, the invitation stays
  // unaccepted and tenant_id is null.
  if (awaiting(inv)) {
    tx.commit();
    answer["awaiting_confirmation"] = true;
    answer["tenant_id"] = nullptr;
    answer["message"] = "Contul a fost creat. Invitația așteaptă confirmarea unui administrator.";
    return {201, answer};
  }
  join(service, inv, user);
  tx.commit();
  // Adds tenant_id, data, awaiting_confirmation false and the message to the token and user.
  answer.update(joined(inv));
  return {201, answer};
}

}  // namespace dv::handlers
