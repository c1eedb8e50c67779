// The administration's consumption conventions: the association's list and one apartment's, the
// state of each apartment in a month (read, on a convention, missing), the preview of a convention
// for many apartments and its creation in one write, and editing, ending and deleting one. Every
// change is journalled with the convention as it stands after it. Quantities come from
// convention_quantities, the same computation the grid and the distribution bill with.
#include <algorithm>
#include <map>
#include <set>

#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "domain/conventions.h"
#include "domain/meters.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/consumption_conventions_handlers.h"
#include "handlers/convention_quantities.h"
#include "handlers/meters_rules.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"
#include "store/meters_grid_repository.h"
#include "store/readings_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace cv = domain::conventions;

namespace {

// The most apartments one creation or preview may name; the message wording writes it as "5.000".
constexpr std::int64_t kMaxApartments = 5000;
// The longest averaging window, in months, that an average rule may use.
constexpr std::int64_t kLongestAverage = 24;


// The staff who see conventions (every role that checks readings); changing them is a separate key.
http::TenantAccess reader(Service& service, const Request& req, http::Caller& caller) {
  // The caller must already be signed in, since it is passed in. Any role holding
  // "meters.validate" may read conventions.
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.validate");
  return access;
}

// Previewing, creating, editing, ending and deleting all need "billing.configure".
http::TenantAccess writer(Service& service, const Request& req, http::Caller& caller) {
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "billing.configure");
  return access;
}

// Builds the month index as year*12 + month - 1. Example: 2026-03-15 gives 2026*12 + 2 = 24314,
// and 24314/12 = 2026 with 24314%12 + 1 = 3 turns it back.
std::int64_t convention_current_month(Service& service) {
  const auto today = meter_rules::today(service);
  return std::stoll(today.substr(0, 4)) * 12 + std::stoll(today.substr(5, 2)) - 1;
}

// An automatic convention gets its own label whatever its rule. Any rule type other than
// per_person or average is labelled as a fixed quantity.
std::string rule_label(const store::ConventionRow& c) {
  if (c.is_auto) return "Media automată";
  if (c.rule.rule_type == "per_person") return "Pe persoană";
  if (c.rule.rule_type == "average") return "Media lunilor";
  return "Cantitate fixă";
}

// "noi. 2026": the month as the lists write it.
std::string month_words(const std::string& date) {
  static const char* names[] = {"ian.", "feb.", "mar.", "apr.", "mai.", "iun.",
                                "iul.", "aug.", "sep.", "oct.", "noi.", "dec."};
  const auto month = std::stoi(date.substr(5, 2));
  // (month + 11) % 12 maps 1 to 0 and 12 to 11, picking the month's short name.
  return std::string(names[(month + 11) % 12]) + " " + date.substr(0, 4);
}

// How a conflicting convention is named to the administrator.
std::string conflict_text(const store::ConventionRow& c) {
  // A convention without an end date shows "nedefinit" as its end.
  return rule_label(c) + ", " + month_words(c.rule.valid_from) + " – " +
         (c.rule.valid_until ? month_words(*c.rule.valid_until) : std::string("nedefinit"));
}

std::string apartment_label(const std::string& number, const std::optional<std::string>& building,
                            const std::optional<std::string>& staircase) {
  // The word is added only when the name does not already start with it. Example: "A1" becomes
  // "Bloc A1", while "Bloc A1" stays as it is.
  auto part = [](const std::string& word, const std::string& name) {
    return name.rfind(word, 0) == 0 ? name : word + " " + name;
  };
  std::string out = "Ap. " + number;
  if (building && !building->empty()) out += " · " + part("Bloc", *building);
  if (staircase && !staircase->empty()) out += " · " + part("Scara", *staircase);
  return out;
}

json convention_json(store::Database& db, const store::ConventionListRow& r, std::int64_t month_now,
                     const std::string& today) {
  const auto& c = r.c;
  const auto first = cv::first_day(month_now);
  std::optional<std::int64_t> reference;
  // The reference quantity is computed only when the convention covers the first day of the
  // current month; otherwise it is null. The dates are compared as ISO strings.
  if (c.rule.valid_from <= first && (!c.rule.valid_until || *c.rule.valid_until >= first))
    reference = convention_quantities::quantity(db, c.tenant_id, c.apartment_id, c.rule, month_now / 12,
                                                month_now % 12 + 1);
  // Values are stored in thousandths and converted by quantity_json; a missing value becomes null.
  auto quantity = [](const std::optional<std::int64_t>& e3) {
    return e3 ? json(meter_rules::quantity_json(*e3)) : json(nullptr);
  };
  return {{"id", c.id},
          {"apartment_id", c.apartment_id},
          {"apartment",
           {{"id", c.apartment_id},
            {"number", r.apartment_number},
            {"building", r.building ? json{{"name", *r.building}} : json(nullptr)},
            {"staircase", r.staircase ? json{{"name", *r.staircase}} : json(nullptr)}}},
          {"utility_type_id", c.rule.utility_type_id},
          {"utility_type", {{"id", c.rule.utility_type_id}, {"name", r.utility_name}, {"unit", opt(r.utility_unit)}}},
          {"rule_type", c.rule.rule_type},
          {"monthly_value", quantity(c.rule.monthly_e3)},
          {"per_person_value", quantity(c.rule.per_person_e3)},
          {"average_months", c.rule.average_months ? json(*c.rule.average_months) : json(nullptr)},
          {"is_auto", c.is_auto},
          {"auto_source", opt(c.auto_source)},
          {"reference_month", cv::month_text(month_now)},
          {"reference_quantity", quantity(reference)},
          {"valid_from", c.rule.valid_from},
          {"valid_until", opt(c.rule.valid_until)},
          {"status", cv::status(c.rule.valid_from, c.rule.valid_until, today)},
          {"reason", opt(c.reason)},
          // Conventions decided before the approval was kept apart carry the decision as their basis.
          {"approved_by", opt(c.approved_by ? c.approved_by : c.basis)},
          {"approved_at", opt(c.approved_at)},
          {"created_by_name", c.is_auto ? json("sistem") : opt(r.created_by_name)}};
}

// The journal keeps the convention as it is after each change.
void journal(Service& service, const store::ConventionRow& c, const std::string& action,
             std::optional<std::int64_t> user_id) {
  // The snapshot is stored as a JSON text of the row's state at the moment of the call.
  const json snapshot = {{"apartment_id", c.apartment_id},
                         {"utility_type_id", c.rule.utility_type_id},
                         {"rule_type", c.rule.rule_type},
                         {"monthly_e3", c.rule.monthly_e3 ? json(*c.rule.monthly_e3) : json(nullptr)},
                         {"per_person_e3", c.rule.per_person_e3 ? json(*c.rule.per_person_e3) : json(nullptr)},
                         {"average_months", c.rule.average_months ? json(*c.rule.average_months) : json(nullptr)},
                         {"valid_from", c.rule.valid_from},
                         {"valid_until", opt(c.rule.valid_until)},
                         {"reason", opt(c.reason)},
                         {"approved_by", opt(c.approved_by)},
                         {"approved_at", opt(c.approved_at)}};
  store::ConventionsRepository(service.db())
      .journal(c.tenant_id, c.id, action, snapshot.dump(), user_id, service.clock().now());
}

// A quantity of 0 or more in thousandths; `message` under the field otherwise.
std::optional<std::int64_t> non_negative(http::Body& body, const std::string& field) {
  // Being unreadable, missing, impossible to express in thousandths or negative all give the same
  // single message.
  const auto q = meter_rules::read_quantity(body.raw(), field);
  const auto e3 = q.value ? domain::quantity_e3(*q.value) : std::nullopt;
  if (q.unreadable || !q.value || !e3 || *e3 < 0) {
    body.fail(field, "Introdu un număr, 0 sau mai mare.");
    return std::nullopt;
  }
  return e3;
}

std::optional<std::int64_t> average_months(http::Body& body) {
  // Accepts only whole numbers from 1 to 24.
  return body.integer_in("average_months", 1, kLongestAverage, "Între 1 și 24 de luni.");
}

// A calendar date "YYYY-MM-DD", or nothing (null or blank); anything else fails under the field.
std::optional<std::string> optional_date(http::Body& body, const std::string& field) {
  // Blank or whitespace-only text counts as absent. The value returned is the trimmed text.
  auto text = body.text(field);
  if (!text || domain::trim(*text).empty()) return std::nullopt;
  const auto t = domain::trim(*text);
  if (!domain::is_calendar_date(t)) {
    body.fail(field, "Data nu este validă.");
    return std::nullopt;
  }
  return t;
}

// Trims the text and turns an empty result into absent. No length limit is applied.
std::optional<std::string> optional_line(http::Body& body, const std::string& field) {
  auto text = body.text(field);
  if (!text) return std::nullopt;
  auto t = domain::trim(*text);
  if (t.empty()) return std::nullopt;
  return t;
}

// Needs at least 3 UTF-8 characters after trimming. The text is returned even when it fails, so
// the caller must throw the collected errors before using it.
std::string required_reason(http::Body& body) {
  auto text = body.text("reason");
  const auto t = text ? domain::trim(*text) : std::string();
  if (domain::utf8_length(t) < 3) body.fail("reason", "Motivul e obligatoriu (cel puțin 3 caractere).");
  return t;
}

// A creation request: the utility, the apartments, the rule with its value and the months.
struct Ask {
  std::int64_t utility_type_id = 0;
  std::vector<std::int64_t> apartment_ids;
  std::string rule_type;  // fixed, per_person, average, copy_previous
  // The rule as it will be stored. copy_previous is stored as a fixed rule whose quantity is
  // filled in for each apartment at creation.
  store::ConventionRule rule;
  std::int64_t from = 0;  // month index
};

// Collects every problem into `body` without throwing. The utility must exist in this association.
Ask read_ask(Service& service, const http::TenantAccess& access, http::Body& body) {
  Ask a;
  const auto type = body.integer("utility_type_id");
  if (!type || !store::ExpenseCategoriesRepository(service.db()).utility_type(access.tenant.id, *type))
    body.fail("utility_type_id", "Alege utilitatea.");
  else
    a.utility_type_id = *type;
  if (auto ids = config::id_list(body.raw(), "apartment_ids", body)) a.apartment_ids = *ids;
  // Skips the "choose one" message when id_list already failed. id_list has already sorted the ids
  // and removed repeats.
  if (!body.failed("apartment_ids") && a.apartment_ids.empty()) body.fail("apartment_ids", "Alege cel puțin un apartament.");
  if (static_cast<std::int64_t>(a.apartment_ids.size()) > kMaxApartments)
    body.fail("apartment_ids", "Alege cel mult 5.000 de apartamente.");
  a.rule_type = body.text("rule_type").value_or("");
  a.rule.rule_type = a.rule_type == "copy_previous" ? "fixed" : a.rule_type;
  if (a.rule_type == "fixed") a.rule.monthly_e3 = non_negative(body, "monthly_value");
  else if (a.rule_type == "per_person") a.rule.per_person_e3 = non_negative(body, "per_person_value");
  else if (a.rule_type == "average") a.rule.average_months = average_months(body);
  else if (a.rule_type != "copy_previous") body.fail("rule_type", "Alege regula de calcul.");
  const auto from = cv::month_index(body.text("from_month").value_or(""));
  if (!from) body.fail("from_month", "Alege luna de început.");
  else a.from = *from;
  // An empty end month means the convention stays open; an end before the start is refused.
  if (auto to_text = body.text("to_month"); to_text && !to_text->empty()) {
    const auto to = cv::month_index(*to_text);
    if (!to) body.fail("to_month", "Alege luna de sfârșit.");
    else if (from && *to < *from) body.fail("to_month", "Luna de sfârșit e înaintea celei de început.");
    else a.rule.valid_until = cv::last_day(*to);
  }
  a.rule.utility_type_id = a.utility_type_id;
  // valid_from is set only when the start month parsed; otherwise the errors already collected
  // stop the request.
  if (from) a.rule.valid_from = cv::first_day(*from);
  return a;
}

// Apartment numbers in reading order: the leading digits as a number ("9" before "10"), then the text.
std::pair<std::int64_t, std::string> number_key(const std::string& number) {
  std::int64_t value = 0;
  size_t i = 0;
  // Reads at most 12 leading digits, so the value cannot overflow. Example: "9" gives (9,"9") and
  // "10A" gives (10,"10A"). "B2" has no leading digit, so it gets INT64_MAX and sorts after every
  // numbered apartment.
  for (; i < number.size() && i < 12 && number[i] >= '0' && number[i] <= '9'; ++i) value = value * 10 + (number[i] - '0');
  return {i ? value : INT64_MAX, number};
}

// persons_e4 is held in ten-thousandths and quantity_e3 in thousandths. note explains a quantity
// that fell back to 0.
struct PreviewRow {
  store::ApartmentRow apartment;
  std::optional<std::int64_t> persons_e4;
  std::int64_t quantity_e3 = 0;
  std::optional<std::string> conflict;
  bool has_reading = false;
  std::optional<std::string> note;
};

// The staircase's building name is preferred over the apartment's own building name.
std::string apartment_label(const store::ApartmentRow& a) {
  return apartment_label(a.number, a.staircase_building_name ? a.staircase_building_name : a.building_name,
                         a.staircase_name);
}

// The month's readings are loaded once for all apartments. Each apartment is then looked up,
// valued and checked for a clash. One apartment outside the association aborts the whole preview
// with 422.
std::vector<PreviewRow> preview_rows(Service& service, const http::TenantAccess& access, const Ask& ask) {
  auto& db = service.db();
  const auto tenant = access.tenant.id;
  const auto year = ask.from / 12, month = ask.from % 12 + 1;
  store::ApartmentsRepository apartments(db);
  store::ConventionsRepository conventions(db);
  const auto read = store::ReadingsRepository(db).consumption(tenant, ask.utility_type_id, year, month);
  // Copying the month before: its reading, else what a convention billed it, else nothing.
  std::map<std::int64_t, std::int64_t> before_read, before_convention;
  if (ask.rule_type == "copy_previous") {
    // Subtracting 1 from the index also crosses years. Example: January 2026 is index 24312, and
    // 24311 gives 2025 and month 12.
    const auto prev = ask.from - 1;
    before_read = store::ReadingsRepository(db).consumption(tenant, ask.utility_type_id, prev / 12, prev % 12 + 1);
    before_convention = convention_quantities::month_quantities(db, tenant, ask.utility_type_id, prev / 12, prev % 12 + 1);
  }
  std::vector<PreviewRow> rows;
  for (auto id : ask.apartment_ids) {
    auto a = apartments.find(tenant, id);
    if (!a) throw HttpError(422, "Unul dintre apartamentele alese nu aparține asociației.");
    PreviewRow r;
    r.apartment = std::move(*a);
    r.has_reading = read.count(id) > 0;
    if (ask.rule_type == "copy_previous") {
      // A reading from the month before wins over the quantity a convention billed; with neither,
      // the quantity stays 0 and a note says so.
      if (auto it = before_read.find(id); it != before_read.end()) r.quantity_e3 = it->second;
      else if (auto c = before_convention.find(id); c != before_convention.end()) r.quantity_e3 = c->second;
      else r.note = "Fără consum în luna dinainte: 0.";
    } else {
      if (ask.rule_type == "per_person")
        r.persons_e4 = convention_quantities::persons_e4(db, tenant, id, year, month);
      // A quantity that cannot be computed counts as 0.
      r.quantity_e3 = convention_quantities::quantity(db, tenant, id, ask.rule, year, month).value_or(0);
      // A history query limited to one row is enough to tell whether any reading exists before
      // this month.
      if (ask.rule_type == "average" &&
          store::ReadingsRepository(db).apartment_history(tenant, id, ask.utility_type_id, year, month, 1).empty())
        r.note = "Fără citiri înainte de această lună: 0.";
    }
    // Only conventions made by hand count as clashes; the first one found is named.
    const auto clash =
        conventions.overlapping_manual(tenant, id, ask.utility_type_id, ask.rule.valid_from, ask.rule.valid_until);
    if (!clash.empty()) r.conflict = conflict_text(clash.front());
    rows.push_back(std::move(r));
  }
  std::sort(rows.begin(), rows.end(), [](const PreviewRow& x, const PreviewRow& y) {
    return number_key(x.apartment.number) < number_key(y.apartment.number);
  });
  return rows;
}

// The total leaves out rows with a conflict, since those are never created. Persons are shown as a
// decimal, so 25000 is shown as 2.5.
json preview_json(const std::vector<PreviewRow>& rows) {
  json out = json::array();
  std::int64_t with_reading = 0, conflicts = 0, total = 0;
  for (const auto& r : rows) {
    with_reading += r.has_reading;
    conflicts += r.conflict.has_value();
    if (!r.conflict) total += r.quantity_e3;
    const auto& a = r.apartment;
    const auto building = a.staircase_building_name ? a.staircase_building_name : a.building_name;
    out.push_back({{"apartment",
                    {{"id", a.id},
                     {"number", a.number},
                     {"building", building ? json{{"name", *building}} : json(nullptr)},
                     {"staircase", a.staircase_name ? json{{"name", *a.staircase_name}} : json(nullptr)}}},
                   {"persons", r.persons_e4 ? json(static_cast<double>(*r.persons_e4) / 10000.0) : json(nullptr)},
                   {"quantity", meter_rules::quantity_json(r.quantity_e3)},
                   {"conflict", opt(r.conflict)},
                   {"has_reading", r.has_reading},
                   {"note", opt(r.note)}});
  }
  return {{"rows", out},
          {"count", rows.size()},
          {"with_reading", with_reading},
          {"conflicts", conflicts},
          {"total_quantity", meter_rules::quantity_json(total)}};
}

// Scans the association's whole list to find one row with its apartment and utility names, and
// gives 404 if it is not there.
store::ConventionListRow listed(Service& service, std::int64_t tenant_id, std::int64_t id) {
  for (auto& r : store::ConventionsRepository(service.db()).list(tenant_id, std::nullopt))
    if (r.c.id == id) return r;
  throw HttpError(404, "Convenția nu a fost găsită.");
}

store::ConventionRow found(Service& service, std::int64_t tenant_id, const Request& req) {
  auto c = store::ConventionsRepository(service.db()).find(tenant_id, config::path_id(req));
  if (!c) throw HttpError(404, "Convenția nu a fost găsită.");
  return *c;
}

json list_json(Service& service, std::int64_t tenant_id, std::optional<std::int64_t> apartment_id) {
  const auto month_now = convention_current_month(service);
  const auto today = meter_rules::today(service);
  json data = json::array();
  for (const auto& r : store::ConventionsRepository(service.db()).list(tenant_id, apartment_id))
    data.push_back(convention_json(service.db(), r, month_now, today));
  return {{"data", data}};
}

}  // namespace

Reply list_consumption_conventions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reader(service, req, caller);
  return {200, list_json(service, access.tenant.id, std::nullopt)};
}

// Gives 404 for an apartment outside the association before anything is listed.
Reply list_apartment_conventions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reader(service, req, caller);
  const auto id = config::path_id(req);
  if (!store::ApartmentsRepository(service.db()).find(access.tenant.id, id))
    throw HttpError(404, "Apartamentul nu a fost găsit.");
  return {200, list_json(service, access.tenant.id, id)};
}

Reply effective_conventions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reader(service, req, caller);
  json errors = json::object();
  const auto year = http::query_integer(req, "year", errors);
  const auto month = http::query_integer(req, "month", errors);
  const auto type = http::query_integer(req, "utility_type_id", errors);
  // Year, month and utility are all required, and the month must be 1 to 12.
  if (!year || !month || *month < 1 || *month > 12 || !type)
    throw HttpError(422, "Alege luna și utilitatea.");
  std::set<std::int64_t> only;
  if (req.has_param("only")) {
    const auto text = req.get_param_value("only");
    std::int64_t value = 0;
    bool digits = false;
    // Any character that is not a digit ends a number; the added "," closes the last one. Example:
    // "3,x12;;7" gives {3, 7, 12}. The bound is checked after each digit, so a long number stops
    // before it can overflow.
    for (char ch : text + ",") {
      if (ch >= '0' && ch <= '9') value = value * 10 + (ch - '0'), digits = true;
      else if (digits) only.insert(value), value = 0, digits = false;
      if (value > 1'000'000'000'000LL) throw HttpError(422, "Lista de apartamente nu este validă.");
    }
  }
  auto& db = service.db();
  const auto tenant = access.tenant.id;
  const auto read = store::ReadingsRepository(db).consumption(tenant, *type, *year, *month);
  const auto billed = convention_quantities::month_quantities(db, tenant, *type, *year, *month);
  std::map<std::int64_t, std::string> states;
  // Later passes overwrite earlier ones, so a reading beats a convention and a convention beats
  // "missing". An apartment with a meter and a reading ends up as "reading".
  for (const auto& a : store::MetersGridRepository(db).month(tenant, *year, *month))
    for (const auto& m : a.meters)
      if (m.utility_type_id == *type) states[a.id] = "missing";
  // An apartment billed on a convention is listed even without a meter.
  for (const auto& [id, q] : billed) states[id] = "convention";
  for (const auto& [id, q] : read) states[id] = "reading";
  json data = json::array();
  // The map orders the output by apartment id.
  for (const auto& [id, state] : states)
    if (only.empty() || only.count(id)) data.push_back({{"apartment_id", id}, {"state", state}});
  return {200, {{"data", data}}};
}

// Runs the same checks as creation except the reason and approval, and writes nothing.
Reply preview_conventions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = writer(service, req, caller);
  http::Body body(req);
  const auto ask = read_ask(service, access, body);
  body.throw_if_errors();
  return {200, {{"data", preview_json(preview_rows(service, access, ask))}}};
}

// Everything is validated first, then the preview is computed again. Conflicts without
// skip_conflicts return 422 listing them, before any write.
Reply create_conventions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = writer(service, req, caller);
  http::Body body(req);
  const auto ask = read_ask(service, access, body);
  const auto reason = required_reason(body);
  const auto approved_by = optional_line(body, "approved_by");
  const auto approved_at = optional_date(body, "approved_at");
  const auto skip = body.boolean("skip_conflicts").value_or(false);
  body.throw_if_errors();

  const auto rows = preview_rows(service, access, ask);
  json skipped = json::array();
  for (const auto& r : rows)
    if (r.conflict)
      skipped.push_back({{"apartment_id", r.apartment.id}, {"apartment", apartment_label(r.apartment)},
                         {"conflict", *r.conflict}});
  if (!skipped.empty() && !skip)
    return {422,
            {{"message", "Unele apartamente au deja o convenție pe aceeași utilitate în perioada aleasă."},
             {"conflicts", skipped}}};
  store::ConventionsRepository conventions(service.db());
  std::int64_t created = 0;
  for (const auto& r : rows) {
    if (r.conflict) continue;
    store::ConventionRow c;
    c.tenant_id = access.tenant.id;
    c.apartment_id = r.apartment.id;
    c.rule = ask.rule;
    // A copy of the month before becomes that quantity, fixed from then on.
    if (ask.rule_type == "copy_previous") c.rule.monthly_e3 = r.quantity_e3;
    c.reason = reason;
    c.approved_by = approved_by;
    c.approved_at = approved_at;
    c.created_by = caller.user.id;
    c.created_at = service.clock().now();
    c.id = conventions.create(c);
    // Each created convention is journalled on its own, with its per-apartment quantity.
    journal(service, c, "created", caller.user.id);
    ++created;
  }
  return {201, {{"data", {{"created", created}, {"skipped", skipped}}}}};
}

// An automatic convention keeps its rule values; only the reason, the approval and the end date
// change.
Reply update_convention(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = writer(service, req, caller);
  auto c = found(service, access.tenant.id, req);
  http::Body body(req);
  if (!c.is_auto) {
    // The field read depends on the stored rule. Any rule other than per_person or average,
    // including fixed, reads monthly_value.
    if (c.rule.rule_type == "per_person") c.rule.per_person_e3 = non_negative(body, "per_person_value");
    else if (c.rule.rule_type == "average") c.rule.average_months = average_months(body);
    else c.rule.monthly_e3 = non_negative(body, "monthly_value");
  }
  c.reason = required_reason(body);
  c.approved_by = optional_line(body, "approved_by");
  c.approved_at = optional_date(body, "approved_at");
  // The end date changes only when the key is sent. A null or blank value makes the convention
  // open-ended.
  if (body.has("valid_until")) {
    c.rule.valid_until = optional_date(body, "valid_until");
    if (c.rule.valid_until && *c.rule.valid_until < c.rule.valid_from)
      body.fail("valid_until", "Luna de sfârșit e înaintea celei de început.");
  }
  body.throw_if_errors();
  // A longer period may now run into another convention made by hand for the same utility.
  if (!c.is_auto) {
    // The convention's own row is among the overlaps and is skipped by id. The first other overlap
    // returns 422 without saving.
    const auto clash = store::ConventionsRepository(service.db())
                           .overlapping_manual(c.tenant_id, c.apartment_id, c.rule.utility_type_id,
                                               c.rule.valid_from, c.rule.valid_until);
    for (const auto& other : clash) {
      if (other.id == c.id) continue;
      const auto self = listed(service, c.tenant_id, c.id);
      const json conflict = {{"apartment_id", c.apartment_id},
                             {"apartment", apartment_label(self.apartment_number, self.building, self.staircase)},
                             {"conflict", conflict_text(other)}};
      return {422,
              {{"message", "Apartamentul are deja o convenție pe aceeași utilitate în perioada aleasă."},
               {"conflicts", json::array({conflict})}}};
    }
  }
  store::ConventionsRepository(service.db()).update(c);
  journal(service, c, "updated", caller.user.id);
  // Re-read through listed so the reply carries the apartment and utility names.
  return {200, {{"data", convention_json(service.db(), listed(service, c.tenant_id, c.id), convention_current_month(service),
                                         meter_rules::today(service))},
                {"message", "Convenția a fost modificată."}}};
}

Reply end_convention(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = writer(service, req, caller);
  auto c = found(service, access.tenant.id, req);
  http::Body body(req);
  const auto end = cv::month_index(body.text("end_month").value_or(""));
  const auto note = optional_line(body, "reason");
  // The end is the last day of end_month, which may not fall before the start.
  if (!end) body.fail("end_month", "Alege ultima lună facturată pe convenție.");
  else if (cv::last_day(*end) < c.rule.valid_from)
    body.fail("end_month", "Luna de sfârșit e înaintea celei de început.");
  body.throw_if_errors();
  c.rule.valid_until = cv::last_day(*end);
  // The end note is appended to the existing reason. Example: "Contor defect" with the note
  // "Contor nou" becomes "Contor defect · Încheiată: Contor nou".
  if (note) c.reason = (c.reason ? *c.reason + " · " : std::string()) + "Încheiată: " + *note;
  store::ConventionsRepository(service.db()).update(c);
  journal(service, c, "ended", caller.user.id);
  return {200, {{"data", convention_json(service.db(), listed(service, c.tenant_id, c.id), convention_current_month(service),
                                         meter_rules::today(service))},
                {"message", "Convenția a fost încheiată."}}};
}

Reply delete_convention(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = writer(service, req, caller);
  const auto c = found(service, access.tenant.id, req);
  // The journal entry is written before removal, so its snapshot is the deleted convention.
  journal(service, c, "deleted", caller.user.id);
  store::ConventionsRepository(service.db()).remove(c.tenant_id, c.id);
  return {200, {{"message", "Convenția a fost ștearsă."}}};
}

}  // namespace dv::handlers
