// The register's write side: create, update (merging the members sent), deactivate, person
// declarations, the paperless flag, the account sheet and the staircase list (the initial owner is a
// resident, added in residents.cpp).
// Only admin, president and administrator write; every rule the interface checks is checked here too.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/service.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/presenters.h"
#include "handlers/registry_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_write_repository.h"
#include "store/apartment_parameters_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

using config::path_id;

// Looks the apartment up inside the caller's tenant with no resident filter. An id from another
// tenant reads as not found. The writers and the reloads after writes use it.
store::ApartmentRow load(Service& service, const http::TenantAccess& access, std::int64_t id) {
  auto a = store::ApartmentsRepository(service.db()).find(access.tenant.id, id);
  if (!a) throw HttpError(404, "Apartamentul nu a fost găsit.");
  return *a;
}

// The request body read twice: through Body for texts, flags and integers, raw for presence and numbers.
struct Fields {
  // raw refers into body, so it is valid only while this Fields lives.
  explicit Fields(const Request& req) : body(req), raw(body.raw()) {}
  // Checks presence only: a member sent as null still counts, which lets an update clear a value.
  bool has(const std::string& f) const { return raw.contains(f); }
  // A number or a decimal string; absent or null gives nothing.
  std::optional<double> number(const std::string& f, const std::string& message) {
    auto it = raw.find(f);
    if (it == raw.end() || it->is_null()) return std::nullopt;
    // JSON numbers are taken as they are. Strings must parse in full as a finite decimal with a
    // dot, so "12.5" passes while "12,5" or "12.5 m" fail. Any other type, such as a boolean,
    // records the message as well.
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
      const auto& s = it->get_ref<const std::string&>();
      double v = 0;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec == std::errc() && end == s.data() + s.size() && std::isfinite(v)) return v;
      if (ec == std::errc::result_out_of_range) {
        body.fail(f, message);
        return std::nullopt;
      }
    }
    body.fail(f, message);
    return std::nullopt;
  }
  http::Body body;
  const json& raw;
};

// Applies the members present in the body onto the row and checks the result.
void apply(Fields& f, store::ApartmentRow& a, Service& service, const http::TenantAccess& access, bool creating) {
  store::ApartmentsWriteRepository repo(service.db());
  if (creating || f.has("number")) {
    // The number is read whenever creating, so a create without it fails. It is trimmed, and its
    // length is counted in UTF-8 characters, not bytes.
    auto number = domain::trim(f.body.required_text("number", "Scrie numărul apartamentului."));
    if (domain::utf8_length(number) > 20) f.body.fail("number", "Numărul nu poate depăși 20 de caractere.");
    a.number = number;
  }
  if (f.has("type")) {
    // A null type falls back to "apartment". An unknown type records an error and leaves the row's
    // type as it was.
    auto type = f.body.text("type").value_or("apartment");
    if (type != "apartment" && type != "commercial") f.body.fail("type", "Tipul trebuie să fie apartament sau spațiu comercial.");
    else a.type = type;
  }
  if (f.has("building_id")) {
    a.building_id = f.body.integer("building_id");
    // A building from another tenant is refused and dropped, so the staircase check below sees no
    // chosen building.
    if (a.building_id && !repo.building_exists(access.tenant.id, *a.building_id)) {
      f.body.fail("building_id", "Blocul ales nu aparține asociației.");
      a.building_id.reset();
    }
  }
  // The staircase comes after the building so that a building sent in the same body can be
  // compared with it. When no building is sent, the staircase's own building replaces the stored
  // one. For example, a row in building 3 moved to a staircase of building 5 ends up in building
  // 5.
  if (f.has("staircase_id")) {
    a.staircase_id = f.body.integer("staircase_id");
    if (a.staircase_id) {
      auto s = repo.staircase(access.tenant.id, *a.staircase_id);
      if (!s) f.body.fail("staircase_id", "Scara aleasă nu aparține asociației.");
      else if (f.has("building_id") && a.building_id && *a.building_id != s->building_id)
        f.body.fail("staircase_id", "Scara aleasă nu ține de blocul ales.");
      else a.building_id = s->building_id;
    }
  }
  if (f.has("floor")) {
    a.floor = f.body.integer("floor");
    // The floor range is inclusive at both ends; a null floor clears the value and passes.
    if (a.floor && (*a.floor < -5 || *a.floor > 100)) f.body.fail("floor", "Etajul trebuie să fie între −5 și 100.");
  }
  if (f.has("rooms")) {
    a.rooms = f.body.integer("rooms");
    if (a.rooms && (*a.rooms < 1 || *a.rooms > 20)) f.body.fail("rooms", "Camerele: între 1 și 20.");
  }
  if (f.has("surface_mp")) {
    const std::string message =
        "Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi).";
    // An absent or null surface clears the value. Zero and negative surfaces are refused under the
    // same message as over-large ones.
    a.surface_mp = f.number("surface_mp", message);
    if (a.surface_mp && (*a.surface_mp <= 0 || *a.surface_mp > 9999.99)) f.body.fail("surface_mp", message);
  }
  if (f.has("shares")) {
    a.shares = f.number("shares", "Cota-parte nu pare un număr.");
    if (a.shares) {
      if (*a.shares < 0 || *a.shares > 100) f.body.fail("shares", "Cota-parte trebuie să fie între 0 și 100%.");
      // The share is rounded to four decimals even when it is out of range; for example, 12.345678
      // becomes 12.3457. A range error still stops the save at throw_if_errors.
      a.shares = std::round(*a.shares * 10000.0) / 10000.0;
    }
  }
  if (f.has("is_exempt")) a.is_exempt = f.body.boolean("is_exempt").value_or(false);
  if (f.has("exempt_reason")) {
    auto reason = f.body.text("exempt_reason");
    if (reason) reason = domain::trim(*reason);
    if (reason && domain::utf8_length(*reason) > 500) f.body.fail("exempt_reason", "Motivul nu poate depăși 500 de caractere.");
    a.exempt_reason = reason && !reason->empty() ? reason : std::nullopt;
  }
  // Runs after both exemption members are read, so turning is_exempt off drops the reason even
  // when the body sends one.
  if (!a.is_exempt) a.exempt_reason.reset();
  if (f.has("hot_water_disconnected")) a.hot_water_disconnected = f.body.boolean("hot_water_disconnected").value_or(false);
  if (f.has("heating_disconnected")) a.heating_disconnected = f.body.boolean("heating_disconnected").value_or(false);

  // Checked only when everything else passed, because the comparison needs the final staircase and
  // building. On update the row's own id is excluded, so keeping its number is not a clash.
  if (!f.body.has_errors() && !a.number.empty() &&
      repo.number_taken(access.tenant.id, a.number, a.staircase_id, a.building_id,
                        creating ? std::nullopt : std::optional<std::int64_t>(a.id))) {
    f.body.fail("number", "Există deja apartamentul " + a.number + " pe această scară.");
  }
  f.body.throw_if_errors();
}

// The year-month prefix of today's Bucharest date, the same YYYY-MM shape that declared_period
// builds.
std::string current_period(Service& service) {
  return domain::bucharest_date(service.clock().now()).substr(0, 7);
}

}  // namespace

// Accepts the same roles as require_register_writer, plus platform admins, but answers yes or no
// instead of refusing.
bool is_register_writer(const http::TenantAccess& access) {
  return access.platform_admin || access.role == "admin" || access.role == "president" ||
         access.role == "administrator";
}

void require_register_writer(const http::TenantAccess& access) {
  http::require_role(access, {"admin", "president", "administrator"});
}

Reply create_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  Fields f(req);
  store::ApartmentRow a;
  a.tenant_id = access.tenant.id;
  apply(f, a, service, access, true);
  // The row is reloaded after the insert, so the reply shows what the repository stored rather
  // than the request's copy.
  a.id = store::ApartmentsRepository(service.db()).create(a);
  return {201, {{"data", apartment_json(load(service, access, a.id))}}};
}

Reply update_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = load(service, access, path_id(req));
  // The unmodified copy lets follow_register compare the old and new share and surface.
  const auto before = a;
  Fields f(req);
  apply(f, a, service, access, false);
  store::ApartmentsWriteRepository(service.db()).update(a);
  // The share and the total surface are also dated apartment parameters: the edit counts from today.
  store::ApartmentParametersRepository(service.db())
      .follow_register(before, a, domain::bucharest_date(service.clock().now()), caller.user.id, service.clock().now());
  return {200, {{"data", apartment_json(load(service, access, a.id))}}};
}

Reply deactivate_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = load(service, access, path_id(req));
  // load runs first, so a missing id gives 404 before anything changes. The message uses the
  // number read before deactivation.
  store::ApartmentsWriteRepository(service.db()).deactivate(access.tenant.id, a.id);
  return {200, {{"message", "Apartamentul " + a.number + " a fost dezactivat."}}};
}

namespace {

// The month a declaration is for: `year` and `month` when sent (both or neither), else the current one.
std::string declared_period(Service& service, http::Body& body) {
  // When neither member is sent, the declaration is for the current month. When only one is sent,
  // the other is reported as missing.
  if (!body.has("year") && !body.has("month")) return current_period(service);
  auto year = body.integer_in("year", 2000, 2100, "Alege un an între 2000 și 2100.");
  auto month = body.integer_in("month", 1, 12, "Alege o lună între 1 și 12.");
  if (!year && !body.failed("year")) body.fail("year", "Alege anul.");
  if (!month && !body.failed("month")) body.fail("month", "Alege luna.");
  // On any error no period is built; callers reach throw_if_errors before using the result.
  if (!year || !month) return {};
  char text[16];
  // Both parts are zero-padded, so month 3 is written as 03 and the text matches current_period's
  // shape.
  std::snprintf(text, sizeof text, "%04d-%02d", static_cast<int>(*year), static_cast<int>(*month));
  return text;
}

// Stores one declaration and keeps the dated persons parameter (and through it the register's count,
// which is the latest declaration not after today's month) in step.
void declare(Service& service, const http::TenantAccess& access, const store::ApartmentRow& a, std::int64_t count,
             const std::string& period) {
  // a.person_count is the count before this declaration, handed to the parameter history together
  // with the new one. period + "-01" is the first day of the declared month.
  store::ApartmentsWriteRepository(service.db()).declare_persons(access.tenant.id, a.id, period, count, service.clock().now());
  store::ApartmentParametersRepository(service.db())
      .follow_declaration(access.tenant.id, a.id, a.person_count, count, period + "-01",
                          domain::bucharest_date(service.clock().now()), service.clock().now());
}

constexpr const char* kPersonsRange = "Numărul de persoane trebuie să fie un întreg între 0 și 50.";

}  // namespace

Reply declare_persons(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = load(service, access, path_id(req));
  http::Body body(req);
  auto count = body.integer_in("persons_count", 0, 50, kPersonsRange);
  // integer_in records nothing for an absent member, so absence is reported here with the same
  // range message.
  if (!count && !body.failed("persons_count")) body.fail("persons_count", kPersonsRange);
  const auto period = declared_period(service, body);
  body.throw_if_errors();
  // Dereferencing is sound here: a missing or bad count was recorded above, and throw_if_errors
  // has already thrown.
  declare(service, access, a, *count, period);
  return {201, {{"data", {{"apartment_id", a.id}, {"persons_count", *count}, {"period", period}}}}};
}

Reply declare_persons_bulk(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  http::Body body(req);
  const auto period = declared_period(service, body);
  // A missing items member becomes null, which fails the array check below.
  const auto& items = body.raw().contains("items") ? body.raw()["items"] : json();
  if (!items.is_array() || items.empty()) body.fail("items", "Trimite cel puțin o declarație.");
  else if (items.size() > 2000) body.fail("items", "Cel mult 2000 de declarații deodată.");
  body.throw_if_errors();
  // One answer per item; a refused item does not stop the others.
  json results = json::array();
  store::ApartmentsRepository apartments(service.db());
  for (const auto& item : items) {
    // The id is echoed back as sent, or as null when missing, so the caller can match each result
    // to its item.
    json result = {{"apartment_id", item.is_object() && item.contains("apartment_id") ? item["apartment_id"] : json()},
                   {"ok", false}, {"error", nullptr}};
    std::int64_t id = 0;
    const auto& raw_id = result["apartment_id"];
    if (raw_id.is_number_integer()) {
      id = raw_id.get<std::int64_t>();
    } else if (raw_id.is_string()) {
      const auto& text = raw_id.get_ref<const std::string&>();
      // A string id that is not a number leaves id at 0, and the item is then reported as not
      // found.
      std::from_chars(text.data(), text.data() + text.size(), id);
    }
    const json count = item.is_object() && item.contains("persons_count") ? item["persons_count"] : json();
    // Unlike the single declaration, the bulk path also refuses inactive apartments.
    auto a = id > 0 ? apartments.find(access.tenant.id, id) : std::nullopt;
    if (!a || !a->is_active) {
      result["error"] = "Apartamentul nu a fost găsit în această asociație.";
    } else if (!count.is_number_integer() || count.get<std::int64_t>() < 0 || count.get<std::int64_t>() > 50) {
      result["error"] = kPersonsRange;
    } else {
      declare(service, access, *a, count.get<std::int64_t>(), period);
      result["ok"] = true;
    }
    results.push_back(result);
  }
  // The status is 200 even when every item failed. The one period applies to all items.
  return {200, {{"results", results}, {"period", period}}};
}

Reply apartment_ledger(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Residents reach only their own apartments' sheets.
  std::optional<std::int64_t> only;
  // The same resident rule as resident_filter in the listing handlers.
  if (!access.platform_admin && access.role == "resident") only = caller.user.id;
  auto a = store::ApartmentsRepository(service.db()).find(access.tenant.id, path_id(req), only);
  if (!a) throw HttpError(404, "Apartamentul nu a fost găsit.");
  auto entries = store::ApartmentsWriteRepository(service.db()).ledger(access.tenant.id, a->id);
  // The closing balance is the apartment's balance; the opening balance is what the entries leave.
  std::int64_t movement = 0;
  // The sum of debits minus credits, kept in integer bani.
  for (const auto& e : entries) movement += e.debit_bani - e.credit_bani;
  // Works backwards from the apartment's balance. For example, with a balance of 15000 bani and
  // entries with debit 10000 and credit 3000, the movement is 7000 and the opening balance is 8000
  // (80.00 lei). The running balance then goes 8000 → 18000 → 15000, ending on the closing
  // balance.
  std::int64_t running = a->balance_bani - movement;
  // Values are divided by 100 only for output; all sums stay in integers.
  const double opening = static_cast<double>(running) / 100.0;
  json list = json::array();
  for (const auto& e : entries) {
    running += e.debit_bani - e.credit_bani;
    list.push_back({{"id", e.id},
                    {"date", e.date},
                    {"description", e.description},
                    {"debit", static_cast<double>(e.debit_bani) / 100.0},
                    {"credit", static_cast<double>(e.credit_bani) / 100.0},
                    {"balance", static_cast<double>(running) / 100.0}});
  }
  return {200,
          {{"data",
            {{"opening_balance", opening},
             {"closing_balance", static_cast<double>(a->balance_bani) / 100.0},
             {"entries", list}}}}};
}

Reply set_apartment_paperless(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  auto a = load(service, access, path_id(req));
  http::Body body(req);
  auto paperless = body.boolean("paperless");
  // A missing or null flag has no value and is recorded here, so *paperless below always holds a
  // value.
  if (!body.has_errors() && !paperless) body.fail("paperless", "Alege dacă fluturașul se trimite doar online.");
  body.throw_if_errors();
  store::ApartmentsWriteRepository(service.db()).set_paperless(access.tenant.id, a.id, *paperless);
  return {200, {{"data", {{"id", a.id}, {"paperless_slips", *paperless}}}}};
}

Reply paperless_summary(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Only residents are refused; every other role sees the counts.
  if (!access.platform_admin && access.role == "resident") throw HttpError(403, "Nu ai acces la această informație.");
  auto [paperless, total] = store::ApartmentsWriteRepository(service.db()).paperless_counts(access.tenant.id);
  return {200, {{"paperless", paperless}, {"total", total}}};
}

Reply message_staircases(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!access.platform_admin && access.role == "resident") throw HttpError(403, "Nu ai acces la această informație.");
  json data = json::array();
  // Each staircase is sent with its building's id and name.
  for (const auto& s : store::ApartmentsWriteRepository(service.db()).staircases(access.tenant.id))
    data.push_back({{"id", s.id}, {"name", s.name}, {"building_id", s.building_id}, {"building_name", s.building_name}});
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
