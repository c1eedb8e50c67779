// The people of an apartment: the residents (with identity data shown only to the register's writers)
// and the ownership records (co-owners with a share, tenants with limited access). Every check of the
// person form is made here too; marking a primary contact clears the others in the same write.
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/residents.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/registry_handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/body.h"
#include "store/residents_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Reads path capture `index` as an integer; from_chars leaves id at 0 when the capture does not
// start with a digit or sign, and stops at the first non-digit, so "12abc" gives 12.
std::int64_t match_id(const Request& req, size_t index) {
  std::int64_t id = 0;
  const std::string raw = req.matches[index];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  return id;
}

// Today as a Bucharest calendar date taken from the service clock, so moved-out comparisons follow
// a fixed test clock as well.
std::string resident_today(Service& service) { return domain::bucharest_date(service.clock().now()); }

// The apartment of the path, as the caller may open it: residents only their own.
store::ApartmentRow apartment_of(Service& service, const Request& req, const http::Caller& caller,
                                 const http::TenantAccess& access) {
  // A resident (outside platform admin) passes their own user id to the lookup; an apartment that
  // exists but is not theirs then gives the same 404 as a missing one.
  std::optional<std::int64_t> only;
  if (!access.platform_admin && access.role == "resident") only = caller.user.id;
  auto a = store::ApartmentsRepository(service.db()).find(access.tenant.id, match_id(req, 1), only);
  if (!a) throw HttpError(404, "Apartamentul nu a fost găsit.");
  return *a;
}

// Identity data (CNP, document) only for those who may change it.
json resident_json(const store::ResidentRow& r, bool with_identity) {
  // Stored status "active" is reported as "approved"; every other status passes through unchanged.
  json j = {{"id", r.id},
            {"apartment_id", r.apartment_id},
            {"user_id", r.user_id ? json(*r.user_id) : json(nullptr)},
            {"name", resident_name(r)},
            {"first_name", r.first_name},
            {"last_name", opt(r.last_name)},
            {"quality", r.quality},
            {"is_owner", r.is_owner},
            {"is_primary_contact", r.is_primary_contact},
            {"status", r.status == "active" ? "approved" : r.status},
            {"move_in_date", opt(r.move_in_date)},
            {"move_out_date", opt(r.move_out_date)},
            {"phone", opt(r.phone)},
            {"phone_secondary", opt(r.phone_secondary)},
            {"contact_email", opt(r.contact_email)}};
  // Without identity the cnp, id_series and id_number keys are absent rather than null.
  if (with_identity) {
    j["cnp"] = opt(r.cnp);
    j["id_series"] = opt(r.id_series);
    j["id_number"] = opt(r.id_number);
  }
  return j;
}

// A trimmed text member: absent → untouched, null or blank → cleared.
void resident_read_text(http::Body& body, const std::string& field, std::optional<std::string>& target) {
  // Absent key leaves target as is; a null or whitespace-only value such as "  " becomes nullopt,
  // and anything else is stored trimmed.
  if (!body.has(field)) return;
  auto v = body.text(field);
  if (v) v = domain::trim(*v);
  target = v && !v->empty() ? v : std::nullopt;
}

// Applies the members of a person body onto `r`; absent members keep their values.
void read_person(http::Body& body, store::ResidentRow& r, bool editing) {
  // first_name and quality are plain strings, so a null here becomes an empty string instead of
  // clearing an optional.
  if (body.has("first_name")) r.first_name = domain::trim(body.text("first_name").value_or(""));
  resident_read_text(body, "last_name", r.last_name);
  if (body.has("quality")) {
    auto q = body.text("quality");
    r.quality = q ? domain::trim(*q) : "";
  }
  // An empty result from boolean() becomes false for both flags.
  if (body.has("is_owner")) r.is_owner = body.boolean("is_owner").value_or(false);
  if (body.has("is_primary_contact")) r.is_primary_contact = body.boolean("is_primary_contact").value_or(false);
  resident_read_text(body, "cnp", r.cnp);
  resident_read_text(body, "id_series", r.id_series);
  resident_read_text(body, "id_number", r.id_number);
  resident_read_text(body, "phone", r.phone);
  resident_read_text(body, "phone_secondary", r.phone_secondary);
  resident_read_text(body, "contact_email", r.contact_email);
  resident_read_text(body, "move_in_date", r.move_in_date);
  // move_out_date is read only when editing, so a new resident cannot be created already moved
  // out.
  if (editing) resident_read_text(body, "move_out_date", r.move_out_date);
}

// Runs the form's checks on the record as it would be stored.
void check(http::Body& body, const store::ResidentRow& r, bool last_name_required) {
  // The checks run on the merged record, not the body, so an edit that sends only a phone still
  // validates the stored names and dates; each problem is recorded on the body under its field.
  domain::PersonFields p;
  p.first_name = r.first_name;
  p.last_name = r.last_name;
  p.quality = r.quality;
  p.cnp = r.cnp;
  p.id_series = r.id_series;
  p.id_number = r.id_number;
  p.phone = r.phone;
  p.phone_secondary = r.phone_secondary;
  p.contact_email = r.contact_email;
  p.move_in_date = r.move_in_date;
  p.move_out_date = r.move_out_date;
  for (const auto& [field, message] : domain::check_person(p, last_name_required)) body.fail(field, message);
}

// Ownership records carry no primary-contact flag, so the key is always false; name is last then
// first, e.g. last "B", first "A" gives "B A".
json ownership_json(const store::OwnershipRow& o) {
  return {{"id", o.id},
          {"name", o.last_name + " " + o.first_name},
          {"first_name", o.first_name},
          {"last_name", o.last_name},
          {"ownership_share", o.ownership_share ? json(*o.ownership_share) : json(nullptr)},
          {"phone", opt(o.phone)},
          {"is_primary_contact", false}};
}

}  // namespace

Reply list_apartment_residents(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  auto a = apartment_of(service, req, caller, access);
  // Moved-out residents are included only when include_moved_out is present and not "0";
  // ?include_moved_out=1 includes them, =0 does not.
  const bool all = req.has_param("include_moved_out") && req.get_param_value("include_moved_out") != "0";
  json data = json::array();
  for (const auto& r : store::ResidentsRepository(service.db()).list(access.tenant.id, a.id, all, resident_today(service)))
    data.push_back(resident_json(r, is_register_writer(access)));
  return {200, {{"data", data}}};
}

Reply add_apartment_resident(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // The writer role is required before the apartment lookup, so a caller without it is stopped
  // before any 404 can be given.
  require_register_writer(access);
  auto a = apartment_of(service, req, caller, access);
  http::Body body(req);
  store::ResidentRow r;
  r.apartment_id = a.id;
  // Default quality is "owner" unless the body sets one.
  r.quality = "owner";
  read_person(body, r, false);
  // Presence is required here; the value itself is judged by check.
  if (!body.has("first_name")) body.fail("first_name", "Scrie prenumele.");
  check(body, r, false);
  const bool create_account = body.boolean("create_account").value_or(false);
  auto email = body.text("email");
  if (email) email = domain::trim(*email);
  // An email must be valid when an account is requested or when a non-empty one is sent, since it
  // is then stored on the record; no email and no account passes.
  if ((create_account || (email && !email->empty())) && !(email && domain::is_valid_email(*email)))
    body.fail("email", "Adresa de e-mail nu pare corectă.");
  body.throw_if_errors();
  if (email && !email->empty()) r.email = email;

  // The account gets a generated password, sent by mail (kept in the test outbox); an existing
  // account is only linked and given the resident role in this association. The password is hashed
  // before the write transaction, which must not wait on it.
  store::UsersRepository users(service.db());
  std::string password, password_hash;
  // Hashing happens only for a new account; when the email already has one, password stays empty
  // and no mail is sent.
  if (create_account && !users.find_by_email(*email)) {
    password = domain::random_token().substr(0, 12);
    password_hash = domain::hash_password(password);
  }

  store::ApartmentsRepository apartments(service.db());
  store::ResidentsRepository residents(service.db());
  // Commit happens only at the end, so any throw after this line, such as the 409 below, never
  // reaches it.
  store::Transaction tx(service.db());
  r.id = apartments.add_resident(access.tenant.id, r);
  // Marking this resident primary clears the flag on the apartment's other residents within the
  // same transaction.
  if (r.is_primary_contact) residents.clear_other_primary_contacts(a.id, r.id, resident_today(service));
  if (create_account) {
    // Looked up again inside the transaction because the account may have appeared or vanished
    // since the check above.
    auto existing = users.find_by_email(*email);
    std::int64_t user_id = 0;
    if (existing) {
      user_id = existing->id;
    } else {
      // An empty hash means an account existed before the transaction and is gone now; with no
      // password prepared, the request fails with 409 instead of creating an account without one.
      if (password_hash.empty()) throw HttpError(409, "Contul a fost șters între timp. Încearcă din nou.");
      store::UserRow u;
      // Account name is "last first" when a last name exists, otherwise only the first name.
      u.name = r.last_name ? *r.last_name + " " + r.first_name : r.first_name;
      u.email = *email;
      u.password_hash = password_hash;
      u.created_at = service.clock().now();
      user_id = users.create(u);
      // The plain password appears only in this mail; the user row keeps its hash.
      service.outbox().send(*email, "Contul tău DomusVera",
                            "Ți-am creat un cont pentru " + access.tenant.name + ". Adresa: " + *email +
                                "\nParola: " + password + "\nSchimb-o după prima conectare.",
                            service.now_text());
    }
    store::TenantsRepository tenants(service.db());
    bool member = false;
    // The resident role is added only when the user has no membership here; an existing membership
    // keeps whatever role it has.
    for (const auto& m : tenants.memberships_of(user_id)) member = member || m.tenant.id == access.tenant.id;
    if (!member) tenants.set_membership(user_id, access.tenant.id, "resident", service.clock().now());
    // The user is linked to the apartment whether the account was found or just created.
    apartments.link_user(a.id, user_id);
  }
  tx.commit();
  // Read back after commit; if not found, the in-memory record with its new id is returned
  // instead.
  auto stored = residents.find(access.tenant.id, a.id, r.id);
  json data = resident_json(stored ? *stored : r, true);
  data["apartment"] = apartment_json(*apartments.find(access.tenant.id, a.id));
  return {201, {{"data", data}}};
}

Reply update_apartment_resident(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = apartment_of(service, req, caller, access);
  store::ResidentsRepository residents(service.db());
  auto found = residents.find(access.tenant.id, a.id, match_id(req, 2));
  if (!found) throw HttpError(404, "Persoana nu a fost găsită în acest apartament.");
  http::Body body(req);
  store::ResidentRow r = *found;
  read_person(body, r, true);
  // A full edit runs every check of the form; a move-out or a primary-contact change checks what it touches.
  check(body, r, body.has("last_name"));
  body.throw_if_errors();
  residents.update(r);
  // Other primary contacts are cleared only when this resident is primary and has not moved out as
  // of today; a moved-out resident marked primary leaves the others untouched.
  if (r.is_primary_contact && !domain::has_moved_out(r.move_out_date, resident_today(service)))
    residents.clear_other_primary_contacts(a.id, r.id, resident_today(service));
  return {200, {{"data", resident_json(*residents.find(access.tenant.id, a.id, r.id), true)}}};
}

Reply moderate_apartment_resident(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = apartment_of(service, req, caller, access);
  store::ResidentsRepository residents(service.db());
  auto found = residents.find(access.tenant.id, a.id, match_id(req, 2));
  if (!found) throw HttpError(404, "Persoana nu a fost găsită în acest apartament.");
  http::Body body(req);
  // action must be exactly "approve" or "reject"; this error is reported before the state check
  // below.
  const auto action = body.text("action").value_or("");
  if (action != "approve" && action != "reject") body.fail("action", "Alege „approve” sau „reject”.");
  body.throw_if_errors();
  // Only a pending record can be moderated, so approving twice gives 409 the second time; approve
  // stores "active", which resident_json reports as "approved".
  if (found->status != "pending") throw HttpError(409, "Declarația a fost deja procesată.");
  residents.set_status(found->id, action == "approve" ? "active" : "rejected");
  return {200, {{"data", resident_json(*residents.find(access.tenant.id, a.id, found->id), true)}}};
}

Reply apartment_ownership(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  auto a = apartment_of(service, req, caller, access);
  json owners = json::array(), tenants = json::array();
  for (const auto& o : store::ResidentsRepository(service.db()).ownership(access.tenant.id, a.id))
    (o.kind == "owner" ? owners : tenants).push_back(ownership_json(o));
  return {200, {{"data", {{"owners", owners}, {"tenants", tenants}}}}};
}

namespace {

Reply add_ownership(Service& service, const Request& req, const std::string& kind) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = apartment_of(service, req, caller, access);
  http::Body body(req);
  store::OwnershipRow o;
  o.apartment_id = a.id;
  o.kind = kind;
  // Names are trimmed before the checks, so "   " counts as empty; lengths count UTF-8 characters,
  // so a 100-letter name with diacritics passes though it has more bytes.
  o.first_name = domain::trim(body.text("first_name").value_or(""));
  o.last_name = domain::trim(body.text("last_name").value_or(""));
  if (o.first_name.empty()) body.fail("first_name", "Scrie prenumele.");
  else if (domain::utf8_length(o.first_name) > 100) body.fail("first_name", "Prenumele nu poate depăși 100 de caractere.");
  if (o.last_name.empty()) body.fail("last_name", "Scrie numele de familie.");
  else if (domain::utf8_length(o.last_name) > 100) body.fail("last_name", "Numele nu poate depăși 100 de caractere.");
  // Phone follows the same absent/blank rules as resident fields, then a 20-character limit.
  resident_read_text(body, "phone", o.phone);
  if (o.phone && domain::utf8_length(*o.phone) > 20) body.fail("phone", "Telefonul are cel mult 20 de caractere.");
  // A share is read only for owners and only when present and not null; for tenants it is ignored,
  // and a missing one stays unset.
  if (kind == "owner" && body.has("ownership_share") && !body.raw()["ownership_share"].is_null()) {
    const auto& v = body.raw()["ownership_share"];
    std::optional<double> share;
    if (v.is_number()) share = v.get<double>();
    else if (v.is_string()) share = domain::parse_share(v.get<std::string>());
    // Accepts a number or a string that parse_share reads; any other type or a value outside
    // 0..100 inclusive fails, so 100 passes and 100.5 or -1 do not.
    if (!share || *share < 0 || *share > 100) body.fail("ownership_share", "Cota-parte trebuie să fie între 0 și 100%.");
    else o.ownership_share = *share;
  }
  body.throw_if_errors();
  store::ResidentsRepository repo(service.db());
  o.id = repo.add_ownership(access.tenant.id, o, service.clock().now());
  // The reply is built from the in-memory record with its new id, not read back from the store.
  return {201, {{"data", ownership_json(o)}}};
}

}  // namespace

// Both routes share add_ownership; only the stored kind differs.
Reply add_apartment_co_owner(Service& service, const Request& req) { return add_ownership(service, req, "owner"); }
Reply add_apartment_tenant(Service& service, const Request& req) { return add_ownership(service, req, "tenant"); }

}  // namespace dv::handlers
