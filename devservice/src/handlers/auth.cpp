// Sign-in with the optional e-mailed second step, registration, and password recovery.
#include <sodium.h>

#include "app/service.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/body.h"
#include "store/sessions_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using http::Body;
using http::HttpError;
using nlohmann::json;

namespace {

// Challenge lifetime in seconds (10 * 60 = 600). A code sent at time t is refused once the clock
// reaches t + 600, because verify_two_factor rejects `expires_at <= now`. The mailed text promises
// the same ten minutes.
constexpr std::int64_t kChallengeLifetime = 10 * 60;
// Wrong codes allowed per challenge. verify_two_factor deletes the challenge when the stored count
// plus the current miss reaches 5. A first wrong code (0 + 1) only gets "incorrect"; the fifth (4
// + 1) ends the challenge.
constexpr int kChallengeAttempts = 5;
// Reset-link lifetime in seconds. It is enforced on use, as `now - created_at > 3600`, so a link
// is still accepted at exactly 3600 seconds and refused one second later.
constexpr std::int64_t kResetLifetime = 60 * 60;

// One message serves both an unknown address and a wrong password, so the reply never tells which
// of the two failed.
const char* kBadCredentials = "Adresa de e-mail sau parola nu este corectă.";
const char* kTooManyAttempts = "Prea multe încercări. Încearcă din nou peste câteva minute.";
const char* kEmailTaken = "Adresa de e-mail este deja înregistrată. Autentifică-te sau cere resetarea parolei.";
const char* kResetInvalid = "Linkul de resetare este invalid sau a expirat.";

// The format check runs only when something was typed, so an empty field gets just the "required"
// error, not two. The trimmed text is returned even when invalid; callers must reach
// throw_if_errors before using it.
std::string checked_email(Body& body) {
  auto email = domain::trim(body.required_text("email", "Introdu adresa de e-mail."));
  if (!email.empty() && !domain::is_valid_email(email)) body.fail("email", "Adresa de e-mail nu este validă.");
  return email;
}

// The new-password rules shared by registration, reset and invitations.
std::string checked_new_password(Body& body) {
  // A missing field and an empty one are treated alike. Each failure returns early, so at most one
  // password error is recorded.
  auto password = body.text("password");
  if (!password || password->empty()) {
    body.fail("password", "Parola este obligatorie.");
    return "";
  }
  // The length is counted with domain::utf8_length rather than std::string::size, so multi-byte
  // letters count by that measure and not by bytes.
  if (domain::utf8_length(*password) < 8) {
    body.fail("password", "Parola trebuie să aibă cel puțin 8 caractere.");
    return "";
  }
  // The confirmation is checked only once the password itself passed. The password is returned
  // even on a mismatch; the recorded error makes the caller's throw_if_errors stop before it is
  // used.
  auto confirmation = body.text("password_confirmation");
  if (!confirmation || confirmation->empty()) {
    body.fail("password_confirmation", "Confirmă parola.");
  } else if (*confirmation != *password) {
    body.fail("password_confirmation", "Parolele nu coincid.");
  }
  return *password;
}

// The requires_2fa flag is false here so clients can tell a finished sign-in from the challenge
// reply that login sends for two-factor accounts.
json signed_in(Service& service, const store::UserRow& user, const std::string& device) {
  return {{"token", issue_token(service, user.id, device)}, {"user", user_json(user)}, {"requires_2fa", false}};
}

}  // namespace

// Only the token's hash is written to the sessions store. The plain token returned here is the
// single copy the client receives.
std::string issue_token(Service& service, std::int64_t user_id, const std::string& device) {
  auto token = domain::random_token();
  store::SessionsRepository(service.db()).create_token(user_id, domain::token_hash(token), device,
                                                       service.clock().now());
  return token;
}

Reply login(Service& service, const Request& req) {
  Body body(req);
  auto email = domain::trim(body.required_text("email", "Introdu adresa de e-mail."));
  auto password = body.text("password");
  // The password error is added only when email passed. Either way, once throw_if_errors returns,
  // the password is present and non-empty, which the later `*password` relies on.
  if (!body.has_errors() && (!password || password->empty())) body.fail("password", "Parola este obligatorie.");
  auto device = body.text("device_name").value_or("web");
  body.throw_if_errors();

  auto& throttle = service.login_throttle();
  // The throttle is keyed by the trimmed address as typed, not lowercased. It is consulted before
  // any lookup, so a blocked address costs no hash check.
  if (throttle.blocked(email, service.clock().now())) throw HttpError(429, kTooManyAttempts);
  // The password is checked with no lock or transaction held; an unknown address is checked against a
  // dummy hash, so the answer takes as long as for a known one.
  auto user = store::UsersRepository(service.db()).find_by_email(email);
  bool matches = domain::verify_password(user ? user->password_hash : service.dummy_password_hash(), *password);
  if (!user || !matches) {
    // Unknown addresses and wrong passwords both count against the throttle.
    throttle.failed(email, service.clock().now());
    throw HttpError(401, kBadCredentials);
  }
  // The throttle hears of success as soon as the password matches, even when the e-mailed second
  // step is still pending.
  throttle.succeeded(email);

  if (!user->two_factor_enabled) return {200, signed_in(service, *user, device)};

  // The temporary token names the challenge and the code proves mailbox access. Both are stored
  // only as hashes, so their plain values exist only in this reply and in the e-mail.
  auto temp_token = domain::random_token();
  auto code = domain::random_code();
  store::SessionsRepository(service.db())
      .create_challenge(user->id, domain::token_hash(temp_token), domain::token_hash(code), device,
                        service.clock().now() + kChallengeLifetime);
  service.outbox().send(user->email, "Codul tău de verificare DomusVera",
                        "Bună, " + user->name + ",\n\nCodul tău de verificare este " + code +
                            ". Este valabil 10 minute.\n\nDacă nu ai încercat tu să te conectezi, schimbă-ți parola.",
                        service.now_text());
  return {200,
          {{"requires_2fa", true},
           {"temp_token", temp_token},
           {"message", "Ți-am trimis pe e-mail un cod de verificare."}}};
}

// Completes a login started for a two-factor account: both the temp token from login's reply and
// the mailed code are needed.
Reply verify_two_factor(Service& service, const Request& req) {
  Body body(req);
  auto temp_token = body.required_text("temp_token", "Verificarea a expirat. Autentifică-te din nou.");
  auto code = body.required_text("code", "Introdu codul primit pe e-mail.");
  // The code must be exactly six ASCII digits. For example, "12345a" or "1234567" fails here
  // before any lookup, and such tries do not use up the challenge's attempts.
  if (!code.empty() && (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)) {
    body.fail("code", "Codul are 6 cifre.");
  }
  body.throw_if_errors();

  store::SessionsRepository sessions(service.db());
  auto challenge = sessions.find_challenge(domain::token_hash(temp_token));
  // An expired or exhausted challenge is deleted on sight, forcing a new login. An unknown temp
  // token gets the same answer.
  if (!challenge || challenge->expires_at <= service.clock().now() || challenge->attempts >= kChallengeAttempts) {
    if (challenge) sessions.delete_challenge(challenge->id);
    throw http::validation_error("temp_token", "Codul a expirat. Autentifică-te din nou.");
  }
  auto given = domain::token_hash(code);
  // Lengths are compared first because sodium_memcmp compares a fixed count of bytes. Its
  // comparison time does not depend on where the first differing byte is.
  if (given.size() != challenge->code_hash.size() ||
      sodium_memcmp(given.data(), challenge->code_hash.data(), given.size()) != 0) {
    sessions.count_failed_attempt(challenge->id);
    // `challenge->attempts` was read before count_failed_attempt, so adding 1 gives the count that
    // includes this miss.
    if (challenge->attempts + 1 >= kChallengeAttempts) {
      sessions.delete_challenge(challenge->id);
      throw http::validation_error("temp_token", "Prea multe coduri greșite. Autentifică-te din nou.");
    }
    throw http::validation_error("code", "Codul nu este corect.");
  }
  // The challenge is deleted before the token is issued, so one code can sign in only once.
  sessions.delete_challenge(challenge->id);
  auto user = store::UsersRepository(service.db()).find(challenge->user_id);
  // If the account vanished after the challenge was made, the reply is the same expired message.
  if (!user) throw http::validation_error("temp_token", "Codul a expirat. Autentifică-te din nou.");
  return {200, signed_in(service, *user, challenge->device_name)};
}

Reply register_account(Service& service, const Request& req) {
  Body body(req);
  auto name = domain::trim(body.required_text("name", "Introdu numele complet."));
  auto email = checked_email(body);
  auto password = checked_new_password(body);
  auto privacy = body.boolean("privacy_accepted");
  if (!privacy.value_or(false)) {
    body.fail("privacy_accepted",
              "Trebuie să accepți Politica de confidențialitate și Politica GDPR pentru a crea un cont.");
  }
  store::UsersRepository users(service.db());
  // The taken-address check runs only for a valid address. Errors from every field are collected
  // and thrown together in one reply.
  if (!email.empty() && domain::is_valid_email(email) && users.find_by_email(email)) body.fail("email", kEmailTaken);
  auto device = body.text("device_name").value_or("web");
  body.throw_if_errors();

  store::UserRow user;
  user.name = name;
  user.email = email;
  user.password_hash = domain::hash_password(password);  // slow: before the write transaction
  // This can be set to true unconditionally because throw_if_errors has already stopped any
  // request that did not accept.
  user.privacy_accepted = true;
  user.created_at = service.clock().now();
  store::Transaction tx(service.db());
  // Checked again in the transaction: another registration may have taken the address meanwhile.
  if (users.find_by_email(email)) throw http::validation_error("email", kEmailTaken);
  user.id = users.create(user);
  auto answer = signed_in(service, user, device);
  tx.commit();
  answer["message"] = "Contul a fost creat.";
  return {201, answer};
}

Reply forgot_password(Service& service, const Request& req) {
  Body body(req);
  auto email = checked_email(body);
  body.throw_if_errors();
  // The answer is the same whether or not the address has an account.
  if (auto user = store::UsersRepository(service.db()).find_by_email(email)) {
    // The reset row keeps the token hash and creation time. Expiry is computed later in
    // reset_password, not stored.
    auto token = domain::random_token();
    store::SessionsRepository(service.db()).create_reset(user->id, domain::token_hash(token), service.clock().now());
    // The link carries the plain token and the account's stored address, URL-encoded.
    // reset_password requires the posted email to match the token's user.
    auto link = service.origin() + "/reset-password/" + token + "?email=" + domain::url_encode(user->email);
    service.outbox().send(user->email, "Resetarea parolei DomusVera",
                          "Bună, " + user->name +
                              ",\n\nAi cerut o parolă nouă. Deschide linkul de mai jos ca să o setezi (valabil 60 "
                              "de minute):\n" +
                              link + "\n\nDacă nu ai cerut tu, ignoră acest mesaj.",
                          service.now_text());
  }
  return {200, {{"message", "Dacă adresa introdusă are un cont DomusVera, îți trimitem un link pentru resetarea "
                            "parolei."}}};
}

Reply reset_password(Service& service, const Request& req) {
  Body body(req);
  auto token = body.required_text("token", kResetInvalid);
  auto email = checked_email(body);
  auto password = checked_new_password(body);
  body.throw_if_errors();

  store::SessionsRepository sessions(service.db());
  store::UsersRepository users(service.db());
  auto reset = sessions.find_reset(domain::token_hash(token));
  auto user = reset ? users.find(reset->user_id) : std::nullopt;
  bool same_account = user && domain::lower_ascii(user->email) == domain::lower_ascii(email);
  // An unknown token, a different account's address and an expired link all get the same message.
  if (!reset || !same_account || service.clock().now() - reset->created_at > kResetLifetime) {
    throw http::validation_error("token", kResetInvalid);
  }
  const auto hash = domain::hash_password(password);  // slow: before the write transaction
  store::Transaction tx(service.db());
  // The link is used once: a second reset racing this one finds it gone.
  if (!sessions.find_reset(domain::token_hash(token))) throw http::validation_error("token", kResetInvalid);
  users.set_password_hash(user->id, hash);
  // Every reset row of the user is removed, so links mailed earlier also stop working.
  sessions.delete_resets_of_user(user->id);
  // A new password ends every open session of the account.
  sessions.delete_tokens_of_user(user->id);
  tx.commit();
  return {200, {{"message", "Parola a fost schimbată. Autentifică-te cu parola nouă."}}};
}

}  // namespace dv::handlers
