// The signed-in user's own record as the settings screen reads it, profile changes and the user's
// e-mail addresses.
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/presenters.h"
#include "handlers/profile_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/profile_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// The version of the privacy policy that the stand-in policy pages show.
constexpr const char* kPrivacyPolicyVersion = "2025-01";

using config::path_id;

// Extends user_json with the stored locale, the policy version and the user's e-mail addresses.
// verified_at is null for an unverified address. show_me_with_profile and update_me both answer
// with this shape.
json profile_user_json(Service& service, const store::UserRow& user) {
  store::ProfileRepository profile(service.db());
  json j = user_json(user);
  j["locale"] = profile.locale(user.id);
  j["privacy_policy_version"] = kPrivacyPolicyVersion;
  json emails = json::array();
  for (const auto& e : profile.emails(user.id)) {
    emails.push_back({{"id", e.id},
                      {"email", e.email},
                      {"is_primary", e.is_primary},
                      {"verified_at", e.verified_at ? json(domain::format_bucharest(*e.verified_at)) : json(nullptr)}});
  }
  j["emails"] = emails;
  return j;
}

}  // namespace

// Starts from show_me's reply and replaces its "user" member. It then adds the caller's
// memberships and the apartments linked to the caller.
Reply show_me_with_profile(Service& service, const Request& req) {
  auto reply = show_me(service, req);
  auto caller = http::require_user(service, req);
  reply.body["user"] = profile_user_json(service, caller.user);
  json tenants = json::array();
  for (const auto& m : store::TenantsRepository(service.db()).memberships_of(caller.user.id))
    tenants.push_back({{"id", m.tenant.id}, {"name", m.tenant.name}, {"logo_path", nullptr}, {"role", m.role}});
  json apartments = json::array();
  for (const auto& a : store::ProfileRepository(service.db()).apartments(caller.user.id)) {
    apartments.push_back({{"number", a.number},
                          {"building_name", a.building_name ? json(*a.building_name) : json(nullptr)},
                          {"building_address", a.building_address ? json(*a.building_address) : json(nullptr)},
                          {"floor", a.floor ? json(*a.floor) : json(nullptr)},
                          {"tenant_id", a.tenant_id},
                          {"is_owner", a.is_owner}});
  }
  reply.body["tenants"] = tenants;
  reply.body["apartments"] = apartments;
  return reply;
}

Reply update_me(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  http::Body body(req);
  // The name is trimmed before its length is checked, and the length is counted in characters:
  // more than 255 fails.
  auto name = domain::trim(body.required_text("name", "Numele este obligatoriu."));
  if (domain::utf8_length(name) > 255) body.fail("name", "Numele poate avea cel mult 255 de caractere.");
  auto phone = body.text("phone");
  if (phone) {
    *phone = domain::trim(*phone);
    // A phone that is blank after trimming becomes no phone at all, so update stores it as absent.
    // Only a non-blank phone is length-checked.
    if (phone->empty()) phone.reset();
    else if (domain::utf8_length(*phone) > 20) body.fail("phone", "Telefonul poate avea cel mult 20 de caractere.");
  }
  // An absent locale falls back to the stored one, so the check below always has a value to
  // compare.
  auto locale = body.text("locale").value_or(store::ProfileRepository(service.db()).locale(caller.user.id));
  // Only "ro" and "en" are accepted, whether sent or stored.
  if (locale != "ro" && locale != "en") body.fail("locale", "Limba contului trebuie să fie „ro” sau „en”.");
  body.throw_if_errors();
  store::ProfileRepository(service.db()).update(caller.user.id, name, phone, locale);
  // The user is read again after the update, so the reply shows the saved name and phone. The
  // dereference relies on the user still existing.
  auto user = store::UsersRepository(service.db()).find(caller.user.id);
  return {200, {{"message", "Profilul a fost salvat."}, {"user", profile_user_json(service, *user)}}};
}

Reply add_my_email(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  http::Body body(req);
  // The address is trimmed and lowercased in ASCII before validation and before storing.
  auto email = domain::lower_ascii(domain::trim(body.required_text("email", "Adresa de e-mail este obligatorie.")));
  // Format is checked only when required_text succeeded, so an empty address gets just the
  // "required" message.
  if (!body.has_errors() && !domain::is_valid_email(email)) body.fail("email", "Adresa de e-mail nu este validă.");
  body.throw_if_errors();
  auto id = store::ProfileRepository(service.db()).add_email(caller.user.id, email);
  // add_email gives no id when the address is already on the account, which is answered as a
  // validation error on "email".
  if (!id) throw http::validation_error("email", "Adresa este deja în contul tău.");
  return {201, {{"data", {{"id", *id}, {"email", email}, {"is_primary", false}, {"verified_at", nullptr}}}}};
}

Reply remove_my_email(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  using Result = store::ProfileRepository::RemoveResult;
  // The address id comes from the request path. Each RemoveResult maps to one reply: not found is
  // 404, and the primary address is refused with 422.
  switch (store::ProfileRepository(service.db()).remove_email(caller.user.id, path_id(req))) {
    case Result::NotFound:
      throw HttpError(404, "Adresa nu există.");
    case Result::Primary:
      throw HttpError(422, "Adresa principală nu poate fi eliminată.");
    case Result::Removed:
      break;
  }
  return {200, {{"message", "Adresa a fost eliminată."}}};
}

}  // namespace dv::handlers
