// Password change and two-step sign-in of the signed-in user. Both changes that weaken or replace a
// credential are checked against the current password.
#include "app/service.h"
#include "domain/tokens.h"
#include "handlers/profile_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/profile_repository.h"
#include "store/sessions_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using nlohmann::json;

namespace {

json status_json(const store::UserRow& user) {
  return {{"two_factor_enabled", user.two_factor_enabled},
          {"two_factor_method", user.two_factor_enabled ? json("email") : json(nullptr)}};
}

}  // namespace

Reply change_my_password(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  http::Body body(req);
  auto current = body.text("current_password").value_or("");
  auto password = body.text("password").value_or("");
  auto confirmation = body.text("password_confirmation").value_or("");
  if (current.empty()) body.fail("current_password", "Parola curentă este obligatorie.");
  else if (!domain::verify_password(caller.user.password_hash, current))
    body.fail("current_password", "Parola curentă nu este corectă.");
  if (password.size() < 8) body.fail("password", "Parola nouă trebuie să aibă cel puțin 8 caractere.");
  else if (confirmation != password)
    body.fail("password_confirmation", "Confirmarea nu corespunde cu parola nouă.");
  body.throw_if_errors();
  const auto hash = domain::hash_password(password);  // slow: before the write transaction
  store::Transaction tx(service.db());
  store::UsersRepository(service.db()).set_password_hash(caller.user.id, hash);
  // Whoever knew the old password is signed out everywhere; this session stays.
  store::SessionsRepository(service.db()).delete_other_tokens_of_user(caller.user.id, caller.token_hash);
  tx.commit();
  return {200, {{"message", "Parola a fost schimbată. Celelalte sesiuni ale contului au fost închise."}}};
}

Reply two_factor_status(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  return {200, status_json(caller.user)};
}

Reply enable_two_factor(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  store::ProfileRepository(service.db()).set_two_factor(caller.user.id, true);
  service.outbox().send(caller.user.email, "Autentificarea în doi pași e activă",
                        "De acum, la fiecare conectare îți trimitem pe această adresă un cod de verificare.",
                        service.now_text());
  caller.user.two_factor_enabled = true;
  return {200, {{"message", "Autentificarea în doi pași e activă."}, {"data", status_json(caller.user)}}};
}

// Turning the second step off asks for the current password, so a session left open cannot weaken
// the account on its own.
Reply disable_two_factor(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  http::Body body(req);
  auto current = body.text("current_password").value_or("");
  if (current.empty()) body.fail("current_password", "Parola curentă este obligatorie.");
  else if (!domain::verify_password(caller.user.password_hash, current))
    body.fail("current_password", "Parola curentă nu este corectă.");
  body.throw_if_errors();
  store::ProfileRepository(service.db()).set_two_factor(caller.user.id, false);
  caller.user.two_factor_enabled = false;
  return {200, {{"message", "Autentificarea în doi pași a fost dezactivată."}, {"data", status_json(caller.user)}}};
}

}  // namespace dv::handlers
