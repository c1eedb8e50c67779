// The expense columns of the payment list and the meter types they read. Columns are never deleted:
// DELETE deactivates, so past lists keep them. Writing needs the bills.generate permission.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/service.h"
#include "domain/permissions.h"
#include "domain/validation.h"
#include "handlers/registry_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/expense_categories_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Columns are ordered by small numbers; the cap keeps "last + 1" of a new column far from overflow.
constexpr std::int64_t kMaxDisplayOrder = 1000000;
// A tariff is lei per unit; anything above this is a typing mistake, not a price.
constexpr double kMaxTariff = 1000000.0;

// The accepted distribution methods; apply refuses any other text and leaves the column's method
// as it was.
const std::vector<std::string> kMethods = {"per_apartment",   "per_person",      "per_quota",     "per_shares",
                                           "per_consumption", "per_meter_count", "per_parameter", "manual"};
// The accepted default scopes, checked the same way by apply.
const std::vector<std::string> kScopes = {"association", "building", "staircase", "section", "group"};

// A platform administrator passes every permission check; anyone else needs the key among the
// permissions of their role in this tenant.
bool holds(const http::TenantAccess& access, const std::string& key) {
  if (access.platform_admin) return true;
  auto keys = domain::permissions_for_role(access.role);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Reading the columns is gated by the bills.generate permission rather than by a role list, so the
// answer follows each role's permission table.
void require_columns_reader(const http::TenantAccess& access) {
  if (!holds(access, "bills.generate"))
    throw HttpError(403, "Nu ai dreptul pentru această acțiune (rolul tău nu o permite).");
}

// The roles whose access letter for the columns screen is a write (W); the others only read.
void require_columns_writer(const http::TenantAccess& access) {
  http::require_role(access, {"admin", "president", "secretary", "accountant"});
}

using config::path_id;

json ids_json(const std::vector<std::int64_t>& ids) { return json(ids); }

// Builds the reply shape of one column by scanning the tenant's meter types for its id, so
// utility_type is null both when the column has none and when its id matches no listed type.
// Optional members become JSON null rather than being left out.
json category_json(const store::ExpenseCategoryRow& c, const std::vector<store::UtilityTypeRow>& types) {
  json utility = nullptr;
  for (const auto& t : types)
    if (c.utility_type_id && t.id == *c.utility_type_id)
      utility = {{"id", t.id}, {"name", t.name}, {"unit", t.unit ? json(*t.unit) : json(nullptr)}};
  return {{"id", c.id},
          {"name", c.name},
          {"distribution_method", c.distribution_method},
          {"utility_type_id", c.utility_type_id ? json(*c.utility_type_id) : json(nullptr)},
          {"utility_type", utility},
          {"tariff", c.tariff ? json(*c.tariff) : json(nullptr)},
          {"is_active", c.is_active},
          {"display_order", c.display_order},
          {"staircase_ids", ids_json(c.staircase_ids)},
          {"excluded_apartment_ids", ids_json(c.excluded_apartment_ids)},
          {"group_name", c.group_name ? json(*c.group_name) : json(nullptr)},
          {"default_scope_type", c.default_scope_type},
          {"is_fund", c.is_fund},
          {"penalizable", c.penalizable}};
}

// Identifier lists: arrays of integers or digit strings.
std::optional<std::vector<std::int64_t>> category_id_list(const json& raw, const std::string& field, http::Body& body) {
  // Returns nothing both when the member is absent or null and when it is invalid. The caller
  // tells these apart only through the error recorded on body, and in either case leaves the
  // column's list unchanged.
  auto it = raw.find(field);
  if (it == raw.end() || it->is_null()) return std::nullopt;
  std::vector<std::int64_t> ids;
  bool ok = it->is_array();
  if (ok) {
    for (const auto& v : *it) {
      // An element is kept when it is a JSON integer or a non-empty text of digits only, shorter
      // than 19 characters so std::stoll cannot overflow. For example "42" and 42 both give 42,
      // while "-3", "4.0" or "" make the whole list invalid.
      if (v.is_number_integer()) ids.push_back(v.get<std::int64_t>());
      else if (v.is_string() && !v.get<std::string>().empty() &&
               v.get<std::string>().find_first_not_of("0123456789") == std::string::npos && v.get<std::string>().size() < 19)
        ids.push_back(std::stoll(v.get<std::string>()));
      else ok = false;
    }
  }
  // A single bad element rejects the whole list, so no partial list is applied.
  if (!ok) {
    body.fail(field, "Câmpul „" + field + "” trebuie să fie o listă de identificatori.");
    return std::nullopt;
  }
  // Sorting and removing duplicates turns [5, "3", 5] into [3, 5], so the size compared with the
  // repository count in apply is the number of distinct ids.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Applies the members present in the body onto the column and checks the result.
void apply(const Request& req, store::ExpenseCategoryRow& c, Service& service, const http::TenantAccess& access,
           bool creating) {
  // Every check below records its error on body and goes on, so one reply can name several fields.
  // throw_if_errors at the end raises them together, and the caller saves nothing when it throws.
  http::Body body(req);
  const json& raw = body.raw();
  // Presence is tested on the raw object, so a member sent as null counts as present and goes
  // through its branch, usually resetting or defaulting the field.
  auto has = [&](const char* f) { return raw.contains(f); };
  store::ExpenseCategoriesRepository repo(service.db());

  // On creation the name is required even when absent; on update it is checked only when sent. The
  // length limit counts UTF-8 characters, not bytes.
  if (creating || has("name")) {
    c.name = domain::trim(body.required_text("name", "Scrie denumirea coloanei — așa apare pe lista de plată."));
    if (domain::utf8_length(c.name) > 120) body.fail("name", "Denumirea nu poate depăși 120 de caractere.");
  }
  if (has("distribution_method")) {
    // When body.text yields no value, the method falls back to per_apartment before the list
    // check.
    auto m = body.text("distribution_method").value_or("per_apartment");
    if (std::find(kMethods.begin(), kMethods.end(), m) == kMethods.end())
      body.fail("distribution_method", "Modul de repartizare nu este cunoscut.");
    else c.distribution_method = m;
  }
  if (has("utility_type_id")) {
    // An unknown meter type is reported and then cleared, so the column is not left holding an id
    // the tenant's types do not include.
    c.utility_type_id = body.integer("utility_type_id");
    if (c.utility_type_id && !repo.utility_type(access.tenant.id, *c.utility_type_id)) {
      body.fail("utility_type_id", "Tipul de contor nu există.");
      c.utility_type_id.reset();
    }
  }
  if (has("tariff")) {
    const std::string message =
        "Tariful trebuie să fie un număr pozitiv (de exemplu 12,50). Lasă-l gol dacă nu se folosește.";
    auto it = raw.find("tariff");
    // The tariff is cleared first, so null or a blank text removes it. A number is taken as is,
    // and a text must parse completely: "12.5" gives 12.5, but "12.5 lei" is refused.
    c.tariff.reset();
    if (it->is_number()) c.tariff = it->get<double>();
    else if (it->is_string() && !domain::trim(it->get<std::string>()).empty()) {
      const auto s = domain::trim(it->get<std::string>());
      double v = 0;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec == std::errc() && end == s.data() + s.size()) c.tariff = v;
      else body.fail("tariff", message);
    } else if (!it->is_null() && !it->is_string()) body.fail("tariff", message);
    // Text parsed by from_chars can yield infinity or NaN, and isfinite catches these. A negative
    // value, or one above kMaxTariff, is refused with its own message.
    if (c.tariff && (!std::isfinite(*c.tariff) || *c.tariff < 0)) body.fail("tariff", message);
    else if (c.tariff && *c.tariff > kMaxTariff) body.fail("tariff", "Tariful poate fi cel mult 1.000.000 lei pe unitate.");
  }
  // A null is_active counts as true, a null is_fund as false and a null penalizable as true.
  if (has("is_active")) c.is_active = body.boolean("is_active").value_or(true);
  if (has("display_order")) {
    // If integer_in yields no value, the order already on the column is kept; on creation that is
    // the order computed from the last column.
    c.display_order = body.integer_in("display_order", 0, kMaxDisplayOrder,
                                      "Ordinea trebuie să fie un număr întreg între 0 și 1.000.000.")
                          .value_or(c.display_order);
  }
  if (has("group_name")) {
    // A blank or null group name is stored as none, never as an empty text.
    auto g = body.text("group_name");
    if (g) g = domain::trim(*g);
    c.group_name = g && !g->empty() ? g : std::nullopt;
  }
  if (has("default_scope_type")) {
    auto s = body.text("default_scope_type").value_or("association");
    if (std::find(kScopes.begin(), kScopes.end(), s) == kScopes.end())
      body.fail("default_scope_type", "Forma ariei nu este cunoscută.");
    else c.default_scope_type = s;
  }
  if (has("is_fund")) c.is_fund = body.boolean("is_fund").value_or(false);
  if (has("penalizable")) c.penalizable = body.boolean("penalizable").value_or(true);
  // The repository count of these ids for the tenant must equal the number of distinct ids. The
  // list is assigned even when the check fails, and the thrown errors keep it from being saved.
  if (auto s = category_id_list(raw, "staircase_ids", body)) {
    if (repo.count_staircases(access.tenant.id, *s) != static_cast<std::int64_t>(s->size()))
      body.fail("staircase_ids", "O scară aleasă nu aparține asociației.");
    c.staircase_ids = *s;
  }
  // Excluded apartments follow the same rule as the staircases.
  if (auto e = category_id_list(raw, "excluded_apartment_ids", body)) {
    if (repo.count_apartments(access.tenant.id, *e) != static_cast<std::int64_t>(e->size()))
      body.fail("excluded_apartment_ids", "Un apartament exclus nu aparține asociației.");
    c.excluded_apartment_ids = *e;
  }
  // Consumption and meter-count methods need a meter type to read. The check runs on the column's
  // final state, so it also covers an update that changes only the method. It is skipped when
  // errors exist, so an unknown meter type cleared above is not reported twice.
  if ((c.distribution_method == "per_consumption" || c.distribution_method == "per_meter_count") &&
      !c.utility_type_id && !body.has_errors())
    body.fail("utility_type_id",
              "Alege tipul de contor — fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi.");
  body.throw_if_errors();
}

// Looks the column up by tenant and id; when there is no row, the reply is 404.
store::ExpenseCategoryRow load_category(Service& service, const http::TenantAccess& access, std::int64_t id) {
  auto c = store::ExpenseCategoriesRepository(service.db()).find(access.tenant.id, id);
  if (!c) throw HttpError(404, "Coloana nu a fost găsită.");
  return *c;
}

// Reads the column back from the repository and renders it with the tenant's meter types, so the
// reply shows what was stored. The status parameter lets creation answer 201 and update 200.
Reply one(Service& service, const http::TenantAccess& access, std::int64_t id, int status) {
  auto types = store::ExpenseCategoriesRepository(service.db()).utility_types(access.tenant.id);
  return {status, {{"data", category_json(load_category(service, access, id), types)}}};
}

}  // namespace

// Returns the repository's list for the tenant in the shape of a single page holding the whole
// list.
Reply list_expense_categories(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_columns_reader(access);
  store::ExpenseCategoriesRepository repo(service.db());
  auto types = repo.utility_types(access.tenant.id);
  json data = json::array();
  for (const auto& c : repo.list(access.tenant.id)) data.push_back(category_json(c, types));
  const auto total = static_cast<std::int64_t>(data.size());
  // per_page is never 0: with no columns the reply has total 0 and per_page 1.
  return {200, {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"per_page", std::max<std::int64_t>(total, 1)}, {"total", total}}};
}

Reply create_expense_category(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Writing is gated by role, while reading is gated by permission.
  require_columns_writer(access);
  store::ExpenseCategoryRow c;
  c.tenant_id = access.tenant.id;
  store::ExpenseCategoriesRepository repo(service.db());
  // A new column goes after the last one, so a highest order of 7 gives 8. The min keeps the
  // result within the cap, so a highest order already at 1000000 gives 1000000 again. The order is
  // set before apply, so a display_order in the body overrides it.
  c.display_order = std::min(repo.max_order(access.tenant.id), kMaxDisplayOrder - 1) + 1;
  // creating is true here, so the name is required.
  apply(req, c, service, access, true);
  c.id = repo.create(c);
  return one(service, access, c.id, 201);
}

Reply update_expense_category(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_columns_writer(access);
  // Only the members present in the body change; the rest keep their stored values.
  auto c = load_category(service, access, path_id(req));
  apply(req, c, service, access, false);
  store::ExpenseCategoriesRepository(service.db()).update(c);
  return one(service, access, c.id, 200);
}

Reply delete_expense_category(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_columns_writer(access);
  // Deactivates instead of deleting: the row stays, and only is_active is cleared and saved.
  auto c = load_category(service, access, path_id(req));
  c.is_active = false;
  store::ExpenseCategoriesRepository(service.db()).update(c);
  return {200, {{"message", "Coloana „" + c.name + "” a fost dezactivată."}}};
}

Reply list_utility_types(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Needs only a signed-in user with access to the tenant, without the bills.generate permission
  // that the column endpoints ask for.
  json data = json::array();
  for (const auto& t : store::ExpenseCategoriesRepository(service.db()).utility_types(access.tenant.id))
    data.push_back({{"id", t.id}, {"name", t.name}, {"unit", t.unit ? json(*t.unit) : json(nullptr)}});
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
