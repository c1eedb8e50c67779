// The apartments' distribution keys, dated (GET answers the values valid on a day; PUT stores values
// valid from a day, closing the previous ones the day before), their history, the distribution areas
// (sections and groups of apartments) and the month's distribution lines that use them. Reading needs
// bills.generate; writing is for the roles that write on these screens (admin, president, accountant).
#include <cmath>
#include <set>

#include "app/service.h"
#include "domain/apartment_parameters.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/config_handlers.h"
#include "http/query.h"
#include "store/apartment_parameters_repository.h"
#include "store/apartments_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace config;

namespace {

// Larger lists are refused as a whole before any item is examined.
constexpr size_t kMaxChanges = 20000;

struct ParamsContext {
  http::Caller caller;
  http::TenantAccess access;
};

// The tenant is resolved for the authenticated caller first, and the permission is then checked on
// that tenant access.
ParamsContext params_reader(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_permission(access, "bills.generate");
  return {caller, access};
}

// Writing is gated by role membership rather than by a permission, unlike reading.
ParamsContext params_writer(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  http::require_role(access, {"admin", "president", "accountant"});
  return {caller, access};
}

// The current day in Bucharest time, taken from the service clock.
std::string params_today(Service& service) { return domain::bucharest_date(service.clock().now()); }


// Members are sent twice: as id and number pairs for display and as bare ids for editing.
json area_json(const store::AreaRow& a) {
  json apartments = json::array();
  json ids = json::array();
  for (const auto& ap : a.apartments) {
    apartments.push_back({{"id", ap.id}, {"number", ap.number}});
    ids.push_back(ap.id);
  }
  return {{"id", a.id},
          {"name", a.name},
          {"kind", a.kind},
          {"kind_label", a.kind == "section" ? "Tronson" : "Grup"},
          {"sort_order", a.sort_order},
          {"apartments", apartments},
          {"apartment_ids", ids}};
}

std::string area_word(const std::string& kind) { return kind == "section" ? "Tronsonul" : "Grupul"; }

// Applies name, kind and members present in the body onto the area and checks them.
void apply_area(http::Body& body, store::AreaRow& area, std::vector<std::int64_t>& members, bool& members_sent,
                store::ApartmentParametersRepository& repo, bool creating) {
  // On create, name and kind are demanded; on update only the keys present in the body change the
  // area.
  const auto& raw = body.raw();
  if (creating || raw.contains("name")) {
    auto name = domain::trim(body.required_text("name", "Scrie o denumire."));
    // An empty trimmed name leaves area.name as it was, so on create it stays empty and the
    // uniqueness check below is skipped.
    if (domain::utf8_length(name) > 120) body.fail("name", "Denumirea are cel mult 120 de caractere.");
    else if (!name.empty()) area.name = name;
  }
  if (creating || raw.contains("kind")) {
    // On update a kind key with no text keeps the current kind; on create it becomes "" and fails.
    auto kind = body.text("kind").value_or(creating ? "" : area.kind);
    if (kind != "section" && kind != "group") body.fail("kind", "Alege tipul: tronson sau grup.");
    else area.kind = kind;
  }
  // A sent list replaces membership, and the active-apartment count must equal the list's size, so
  // any id outside the tenant's active apartments fails the field.
  if (auto ids = id_list(raw, "apartment_ids", body)) {
    members_sent = true;
    members = *ids;
    if (repo.count_active_apartments(area.tenant_id, members) != static_cast<std::int64_t>(members.size()))
      body.fail("apartment_ids", "Un apartament ales nu aparține asociației.");
  } else if (raw.contains("apartment_ids") && raw["apartment_ids"].is_null()) {
    members_sent = true;
    members.clear();
  }
  // Uniqueness is only checked for a name that passed; on update the area's own id is excluded so
  // keeping its name is not a clash.
  if (!body.failed("name") && !area.name.empty() &&
      repo.area_name_taken(area.tenant_id, area.name, creating ? std::nullopt : std::optional<std::int64_t>(area.id)))
    body.fail("name", "Există deja o arie cu denumirea „" + area.name + "”.");
  // Every field error found above is reported together, and nothing is written when any exists.
  body.throw_if_errors();
}

}  // namespace

Reply list_apartment_parameters(Service& service, const Request& req) {
  auto ctx = params_reader(service, req);
  // Defaults to the first day of the current month: the first eight characters "YYYY-MM-" are kept
  // and "01" appended.
  std::string date = params_today(service).substr(0, 8) + "01";
  if (req.has_param("date")) {
    date = req.get_param_value("date");
    if (!domain::is_calendar_date(date)) throw http::validation_error("date", "Data nu este validă (AAAA-LL-ZZ).");
  }
  json data = json::array();
  for (const auto& row : store::ApartmentParametersRepository(service.db()).values_at(ctx.access.tenant.id, date)) {
    json values = json::object();
    for (const auto& [key, v] : row.values_e4) values[key] = domain::from_e4(v);
    data.push_back({{"apartment_id", row.apartment_id},
                    {"number", row.number},
                    {"building_id", opt(row.building_id)},
                    {"building_name", opt(row.building_name)},
                    {"staircase_id", opt(row.staircase_id)},
                    {"staircase_name", opt(row.staircase_name)},
                    {"values", values}});
  }
  json keys = json::array();
  for (const auto& k : domain::parameter_keys()) keys.push_back({{"key", k.key}, {"label", k.label}});
  return {200, {{"data", data}, {"date", date}, {"parameters", keys}}};
}

Reply save_apartment_parameters(Service& service, const Request& req) {
  auto ctx = params_writer(service, req);
  const auto tenant_id = ctx.access.tenant.id;
  http::Body body(req);
  const auto& raw = body.raw();
  // A missing valid_from becomes "" and then fails the calendar check, unless reading the field
  // already failed.
  auto valid_from = domain::trim(body.text("valid_from").value_or(""));
  if (!body.failed("valid_from") && !domain::is_calendar_date(valid_from))
    body.fail("valid_from", "Alege data de la care sunt valabile valorile.");
  auto note = body.text("note");
  if (note) note = domain::trim(*note);
  // A blank note is treated as no note.
  if (note && note->empty()) note.reset();

  struct Change {
    std::int64_t apartment_id;
    std::string key;
    std::int64_t value_e4;
  };
  std::vector<Change> changes;
  store::ApartmentParametersRepository repo(service.db());
  auto list = raw.find("changes");
  if (list == raw.end() || !list->is_array() || list->empty()) {
    body.fail("changes", "Nu ai trimis nicio valoare modificată.");
  } else if (list->size() > kMaxChanges) {
    body.fail("changes", "Se pot salva cel mult 20.000 de valori odată.");
  } else {
    // The tenant's active apartment ids are loaded once and reused for every item.
    const auto apartments = repo.active_apartment_ids(tenant_id);
    std::set<std::pair<std::int64_t, std::string>> seen;
    for (size_t i = 0; i < list->size(); ++i) {
      const auto& c = (*list)[i];
      const std::string field = "changes." + std::to_string(i);
      std::int64_t apartment = 0;
      const auto& id = c.is_object() && c.contains("apartment_id") ? c["apartment_id"] : json();
      double id_number = 0;
      // Only a positive whole number below 9e15 becomes an id; anything else stays 0, which is not
      // in the set, so the item fails.
      if (domain::read_number(id, id_number) && id_number == std::floor(id_number) && id_number > 0 && id_number < 9e15)
        apartment = static_cast<std::int64_t>(id_number);
      if (!apartments.count(apartment)) {
        body.fail(field + ".apartment_id", "Apartamentul nu aparține asociației.");
        // Each item gets at most one error, from the first check it fails, and checking moves on
        // to the next item.
        continue;
      }
      const auto key = c.contains("param_key") && c["param_key"].is_string() ? c["param_key"].get<std::string>() : "";
      if (!domain::is_parameter_key(key)) {
        body.fail(field + ".param_key", "Parametrul nu este cunoscut.");
        continue;
      }
      double value = 0;
      if (!domain::read_number(c.contains("value") ? c["value"] : json(), value)) {
        body.fail(field + ".value", "Scrie un număr.");
        continue;
      }
      if (auto problem = domain::parameter_value_problem(key, value); !problem.empty()) {
        body.fail(field + ".value", problem);
        continue;
      }
      // The first occurrence of an apartment and key pair is kept; a later repeat is the one
      // reported.
      if (!seen.insert({apartment, key}).second) {
        body.fail(field, "Aceeași celulă apare de două ori.");
        continue;
      }
      changes.push_back({apartment, key, domain::to_e4(value)});
    }
  }
  // Nothing is recorded unless every item passed, so a save is all or nothing at the validation
  // stage.
  body.throw_if_errors();

  const auto now = service.clock().now();
  // The time and day are taken once, so all records of one save share the same timestamp.
  const auto day = params_today(service);
  std::set<std::int64_t> shared;
  for (const auto& c : changes) {
    repo.record(tenant_id, c.apartment_id, c.key, c.value_e4, valid_from, note, ctx.caller.user.id, now);
    // Apartments touched by register parameters are collected in a set so that sync_register runs
    // once per apartment, after all its values are recorded.
    if (domain::is_register_parameter(c.key)) shared.insert(c.apartment_id);
  }
  for (auto apartment : shared) repo.sync_register(tenant_id, apartment, day);
  const auto n = static_cast<std::int64_t>(changes.size());
  return {200, {{"message", domain::count_with_de(n, "valoare salvată", "valori salvate") + "."}, {"saved", n}}};
}

Reply apartment_parameter_history(Service& service, const Request& req) {
  auto ctx = params_reader(service, req);
  // The apartment is looked up within the caller's tenant, so an id belonging to another tenant
  // gives 404.
  auto apartment = store::ApartmentsRepository(service.db()).find(ctx.access.tenant.id, path_id(req));
  if (!apartment) throw HttpError(404, "Apartamentul nu a fost găsit.");
  json data = json::array();
  for (const auto& e : store::ApartmentParametersRepository(service.db()).history(ctx.access.tenant.id, apartment->id)) {
    data.push_back({{"id", e.id},
                    {"param_key", e.param_key},
                    {"label", domain::parameter_label(e.param_key)},
                    {"value", domain::from_e4(e.value_e4)},
                    {"valid_from", opt(e.valid_from)},
                    {"valid_until", opt(e.valid_until)},
                    {"note", opt(e.note)}});
  }
  return {200, {{"data", data}}};
}

Reply list_apartment_groups(Service& service, const Request& req) {
  auto ctx = params_reader(service, req);
  json data = json::array();
  for (const auto& a : store::ApartmentParametersRepository(service.db()).areas(ctx.access.tenant.id))
    data.push_back(area_json(a));
  return {200, {{"data", data}}};
}

Reply create_apartment_group(Service& service, const Request& req) {
  auto ctx = params_writer(service, req);
  store::ApartmentParametersRepository repo(service.db());
  http::Body body(req);
  store::AreaRow area;
  area.tenant_id = ctx.access.tenant.id;
  std::vector<std::int64_t> members;
  bool members_sent = false;
  apply_area(body, area, members, members_sent, repo, true);
  // The area row is created first so its new id exists for the member list; the row is then read
  // back so the reply shows what was stored.
  area.id = repo.create_area(area.tenant_id, area.name, area.kind, service.clock().now());
  repo.set_area_apartments(area.id, members);
  auto saved = *repo.area(area.tenant_id, area.id);
  return {201, {{"data", area_json(saved)}, {"message", std::string(area.kind == "section" ? "Tronson" : "Grup") + " „" + area.name + "\" a fost creat."}}};
}

Reply update_apartment_group(Service& service, const Request& req) {
  auto ctx = params_writer(service, req);
  store::ApartmentParametersRepository repo(service.db());
  auto area = repo.area(ctx.access.tenant.id, path_id(req));
  if (!area) throw HttpError(404, "Aria nu a fost găsită.");
  http::Body body(req);
  std::vector<std::int64_t> members;
  bool members_sent = false;
  apply_area(body, *area, members, members_sent, repo, false);
  repo.update_area(area->tenant_id, area->id, area->name, area->kind);
  // Membership is only rewritten when the body carried apartment_ids or null.
  if (members_sent) repo.set_area_apartments(area->id, members);
  return {200, {{"data", area_json(*repo.area(area->tenant_id, area->id))}, {"message", "Aria a fost salvată."}}};
}

Reply delete_apartment_group(Service& service, const Request& req) {
  auto ctx = params_writer(service, req);
  store::ApartmentParametersRepository repo(service.db());
  auto area = repo.area(ctx.access.tenant.id, path_id(req));
  if (!area) throw HttpError(404, "Aria nu a fost găsită.");
  repo.delete_area(area->tenant_id, area->id);
  // The name and kind come from the row read before deletion.
  return {200, {{"message", area_word(area->kind) + " „" + area->name + "\" a fost șters."}}};
}

}  // namespace dv::handlers
