// Helpers for tests, answered only on loopback: the outbox, resetting the in-memory database, moving
// the fixed clock, and creating invitations in a chosen state.
#include "app/service.h"
#include "domain/clock.h"
#include "domain/permissions.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/handlers.h"
#include "http/body.h"
#include "store/invitations_repository.h"
#include "store/tenants_repository.h"

namespace dv::handlers {

using http::Body;
using http::HttpError;
using nlohmann::json;

namespace {
// Every handler in this file starts with this check, so a non-loopback caller gets 403 before any
// state is read or changed.
void require_loopback_caller(const Request& req) {
  if (!http::is_loopback(req)) throw HttpError(403, "Disponibil doar pe interfața locală.");
}
}  // namespace

Reply test_outbox(Service& service, const Request& req) {
  require_loopback_caller(req);
  json list = json::array();
  // Returns every stored mail without removing any; test_clear_outbox empties it between cases.
  for (const auto& mail : service.outbox().all()) list.push_back(domain::to_json(mail));
  return {200, {{"data", list}}};
}

Reply test_clear_outbox(Service& service, const Request& req) {
  require_loopback_caller(req);
  service.outbox().clear();
  return {204, nullptr};
}

Reply test_reset(Service& service, const Request& req) {
  require_loopback_caller(req);
  // A database that is not in memory is refused with 409 and left as is.
  if (!service.db().in_memory()) throw HttpError(409, "Doar o bază de date în memorie poate fi golită.");
  service.reset();
  // After the reset, the configured start time, if one was given, is set on the clock again so
  // each test starts from the same moment.
  if (service.options().now) service.clock().set(*service.options().now);
  return {200, {{"message", "Baza de date a fost refăcută."}, {"now", service.now_text()}}};
}

Reply test_clock(Service& service, const Request& req) {
  require_loopback_caller(req);
  return {200, {{"now", service.now_text()}, {"fixed", service.clock().fixed()}}};
}

Reply test_set_clock(Service& service, const Request& req) {
  require_loopback_caller(req);
  Body body(req);
  auto text = body.required_text("now", "Scrie momentul, de exemplu 2025-03-16T10:00:00+02:00.");
  body.throw_if_errors();
  auto t = domain::parse_iso(text);
  // Presence is checked first through throw_if_errors, then the ISO form; unparsable text gives a
  // validation error on "now" and the clock is left unchanged.
  if (!t) throw http::validation_error("now", "Momentul nu este o dată ISO validă.");
  service.clock().set(*t);
  return {200, {{"now", service.now_text()}}};
}

Reply test_create_invitation(Service& service, const Request& req) {
  require_loopback_caller(req);
  Body body(req);
  auto email = domain::trim(body.required_text("email", "Introdu adresa de e-mail."));
  auto role = body.text("role").value_or("resident");
  if (!domain::is_role(role)) body.fail("role", "Rol necunoscut.");
  auto state = body.text("state").value_or("pending");
  if (state != "pending" && state != "awaiting" && state != "confirmed" && state != "expired") {
    body.fail("state", "Starea poate fi pending, awaiting, confirmed sau expired.");
  }
  auto tenant_id = body.integer("tenant_id");
  auto apartment_id = body.integer("apartment_id");
  body.throw_if_errors();

  store::TenantsRepository tenants(service.db());
  // Without a tenant_id: the first association (the demo association of the seed).
  if (!tenant_id) {
    for (const auto& t : tenants.all())
      if (!tenant_id || t.id < *tenant_id) tenant_id = t.id;
  }
  auto tenant = tenant_id ? tenants.find(*tenant_id) : std::nullopt;
  if (!tenant) throw HttpError(404, "Asociația nu există.");
  auto now = service.clock().now();
  auto token = domain::random_token();
  // awaiting and confirmed both need confirmation; only confirmed is created already confirmed.
  bool requires_confirmation = state == "awaiting" || state == "confirmed";
  // "expired" gets an expiry one hour before now (3600 s); every other state expires seven days
  // ahead (604800 s).
  auto expires = state == "expired" ? now - 3600 : now + 7 * 86400;
  // Only the token's hash is stored; the raw token reaches the test through the mailed link and
  // the reply.
  store::InvitationsRepository(service.db())
      .create(tenant->id, email, role, apartment_id, domain::token_hash(token), requires_confirmation,
              state == "confirmed", expires, now);
  auto link = service.origin() + "/invitations/" + token;
  service.outbox().send(email, "Invitație în " + tenant->name,
                        "Ai fost invitat în " + tenant->name + " cu rolul " + domain::role_label(role) +
                            ". Deschide linkul ca să accepți invitația:\n" + link,
                        service.now_text());
  return {201, {{"token", token}, {"link", link}, {"tenant_id", tenant->id}}};
}

}  // namespace dv::handlers
