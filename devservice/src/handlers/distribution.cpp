// The month's distribution: every invoice whose distribution covers the month with that month's share,
// its lines (or the invoice's column when it has none), and the spread of any line or invoice over the
// apartments, computed here by the one money engine in whole bani. Reading needs bills.generate;
// writing lines also needs a role that writes invoices (admin, president, accountant).
#include <algorithm>
#include <set>

#include "app/service.h"
#include "domain/apartment_parameters.h"
#include "domain/clock.h"
#include "domain/dashboard_figures.h"
#include "domain/distribution.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/config_handlers.h"
#include "handlers/distribution_handlers.h"
#include "handlers/distribution_spread.h"
#include "handlers/invoice_access.h"
#include "handlers/month_spreads.h"
#include "handlers/provider_invoice_body.h"
#include "handlers/provider_invoice_json.h"
#include "http/query.h"
#include "store/billing_month_repository.h"
#include "store/distribution_lines_repository.h"
#include "store/expense_categories_repository.h"
#include "store/provider_invoices_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// The scope kinds read_line accepts. Building, staircase, section and group then need a scope_id
// that belongs to the tenant, and "apartments" needs a list of ids.
const char* const kDistributionScopes[] = {"association", "building", "staircase", "section", "group", "apartments"};
// The canonical method names. read_line also lets five aliases through and stores
// domain::canonical_method's result in their place.
const char* const kDistributionMethods[] = {"per_apartment",   "per_person",      "per_quota",     "per_shares",
                                "per_consumption", "per_meter_count", "per_parameter", "manual"};
// The keys a per_parameter line may name. An absent or empty key falls back to "quota".
const char* const kParameters[] = {"persons",        "person_days",       "quota", "surface_total",
                                   "surface_useful", "radiator_elements", "custom"};

template <size_t N>
bool distribution_one_of(const std::string& v, const char* const (&list)[N]) {
  // Exact, case-sensitive match of a text against one of the fixed name tables above.
  return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return v == k; });
}

// The user, then the tenant, then the bills.generate permission, in that order, because each check
// needs the previous result. A failure in any helper ends the request.
http::TenantAccess distribution_reader(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.generate");
  return access;
}

http::TenantAccess distribution_writer(Service& service, const Request& req) {
  auto access = distribution_reader(service, req);
  // A writer passes every reader check first, and then must also hold one of these roles.
  http::require_role(access, {"admin", "president", "accountant"});
  return access;
}

// What lines may cover in every month of the invoice: the smallest monthly share (by absolute value),
// so that no month of a multi-month invoice charges more than its share.
domain::Bani line_ceiling(const store::ProviderInvoiceRow& inv) {
  // A single-month invoice (or one with zero or fewer months) is capped at its whole total.
  // Otherwise each month's share comes from spread_over_months, and the share nearest zero becomes
  // the cap. For example, shares of 3334, 3334 and 3333 bani give a ceiling of 3333. Comparing
  // absolute values lets a negative invoice also pick its smallest share.
  if (inv.distribution_months <= 1) return inv.amount_total_bani;
  auto shares = domain::spread_over_months(inv.amount_total_bani, inv.distribution_months);
  return *std::min_element(shares.begin(), shares.end(),
                           [](domain::Bani a, domain::Bani b) { return (a < 0 ? -a : a) < (b < 0 ? -b : b); });
}


json id_texts(const std::vector<std::int64_t>& ids) {
  json out = json::array();
  // Ids go out as decimal texts, for example 42 becomes "42".
  for (auto id : ids) out.push_back(std::to_string(id));
  return out;
}

// The manual amounts map is keyed by the apartment id as text, with values turned from bani into
// lei. Optional fields that are unset come out as JSON null.
json line_json(const store::DistributionLineRow& l) {
  json manual = json::object();
  for (const auto& [id, bani] : l.manual_amounts) manual[std::to_string(id)] = lei(bani);
  return {{"id", l.id},
          {"provider_invoice_id", l.provider_invoice_id},
          {"category_id", l.expense_category_id},
          {"category_name", l.category_name},
          {"amount", lei(l.amount_bani)},
          {"scope_type", l.scope_type},
          {"scope_id", l.scope_id ? json(*l.scope_id) : json(nullptr)},
          {"scope_apartment_ids", id_texts(l.scope_apartment_ids)},
          {"method", l.method},
          {"parameter_key", l.parameter_key ? json(*l.parameter_key) : json(nullptr)},
          {"utility_type_id", l.utility_type_id ? json(*l.utility_type_id) : json(nullptr)},
          {"manual_amounts", manual},
          {"description", l.description ? json(*l.description) : json(nullptr)}};
}

// An amount member: a JSON number or a decimal text.
std::optional<domain::Bani> amount_of(const json& v) {
  // Any other JSON type, such as a boolean, array or object, gives no amount, and so does a
  // converter that returns none.
  if (v.is_number()) return domain::bani_from_double(v.get<double>());
  if (v.is_string()) return domain::bani_from_decimal(v.get<std::string>());
  return std::nullopt;
}

// The parsed row, the column it names (unset when category_id failed), and the line's area. The
// area is filled only when the column is known and both scope checks passed.
struct LineInput {
  store::DistributionLineRow row;
  std::optional<store::ExpenseCategoryRow> column;
  std::vector<store::SpreadUnitRow> area;
};

// The body of a line, checked field by field with every failure collected. `saving` adds the checks
// that only a stored line needs (manual amounts that add up to the line).
LineInput read_line(Service& service, std::int64_t tenant, http::Body& body, bool saving) {
  const json& raw = body.raw();
  LineInput in;
  auto& r = in.row;
  r.tenant_id = tenant;
  store::ExpenseCategoriesRepository columns(service.db());
  store::DistributionLinesRepository lines(service.db());

  // Each check is skipped when Body has already failed the field, so a field gets at most one
  // message from here.
  auto column_id = body.integer("category_id");
  if (!body.failed("category_id")) {
    if (!column_id) body.fail("category_id", "Alege coloana în care apare linia pe lista de plată.");
    else if (!(in.column = columns.find(tenant, *column_id))) body.fail("category_id", "Coloana aleasă nu există în asociație.");
    else r.expense_category_id = *column_id;
  }

  // A present, non-null value that does not parse is reported as invalid. An absent, null or zero
  // amount is reported as zero. Negative amounts pass.
  auto amount = raw.contains("amount") && !raw["amount"].is_null() ? amount_of(raw["amount"]) : std::nullopt;
  if (raw.contains("amount") && !raw["amount"].is_null() && !amount) body.fail("amount", "Suma nu este un număr valid.");
  else if (!amount || *amount == 0) body.fail("amount", "Suma liniei nu poate fi zero.");
  else r.amount_bani = *amount;

  // An absent or empty scope_type leaves the row's default scope in place.
  if (auto scope = body.text("scope_type"); scope && !scope->empty()) {
    if (!distribution_one_of(*scope, kDistributionScopes)) body.fail("scope_type", "Aria aleasă nu este cunoscută.");
    else r.scope_type = *scope;
  }
  const bool targeted = r.scope_type == "building" || r.scope_type == "staircase" || r.scope_type == "section" ||
                        r.scope_type == "group";
  if (targeted) {
    auto id = body.integer("scope_id");
    if (!body.failed("scope_id")) {
      if (!id) body.fail("scope_id", "Alege blocul, scara sau grupul pe care se împarte linia.");
      else {
        // Buildings and staircases are checked for existence. Sections and groups count as known
        // when area_members returns a member list.
        bool known = r.scope_type == "building"    ? lines.building_exists(tenant, *id)
                     : r.scope_type == "staircase" ? lines.staircase_exists(tenant, *id)
                                                   : lines.area_members(tenant, *id).has_value();
        if (!known) body.fail("scope_id", "Aria aleasă nu aparține asociației.");
        else r.scope_id = id;
      }
    }
  }
  if (r.scope_type == "apartments") {
    auto ids = read_id_list(raw, "scope_apartment_ids", body);
    if (!body.failed("scope_apartment_ids")) {
      if (!ids || ids->empty()) body.fail("scope_apartment_ids", "Alege cel puțin un apartament.");
      else {
        // The ids are de-duplicated and sorted through the set, so [5, 3, 5] is stored as [3, 5].
        // The tenant's count of them must equal the unique count, so one foreign or unknown id
        // fails the whole list.
        std::set<std::int64_t> unique(ids->begin(), ids->end());
        r.scope_apartment_ids.assign(unique.begin(), unique.end());
        if (columns.count_apartments(tenant, r.scope_apartment_ids) != static_cast<std::int64_t>(unique.size()))
          body.fail("scope_apartment_ids", "Un apartament ales nu aparține asociației.");
      }
    }
  }

  if (auto method = body.text("method"); method && !method->empty()) {
    const auto canonical = domain::canonical_method(*method);
    const bool alias = *method == "per_area" || *method == "per_surface" || *method == "per_share" ||
                       *method == "equal" || *method == "fixed";
    if (!distribution_one_of(*method, kDistributionMethods) && !alias) body.fail("method", "Metoda de repartizare nu este cunoscută.");
    else r.method = canonical;
  }
  // This tests the canonical value, which r.method holds only when the method was accepted. An
  // absent or empty method keeps the row's default.
  if (r.method == "per_parameter") {
    auto key = body.text("parameter_key");
    if (key && !key->empty() && !distribution_one_of(*key, kParameters)) body.fail("parameter_key", "Parametrul ales nu este cunoscut.");
    else r.parameter_key = key && !key->empty() ? *key : std::string("quota");
  }
  if (r.method == "per_consumption" || r.method == "per_meter_count") {
    auto type = body.integer("utility_type_id");
    // The meter type is optional. With none, spread_line falls back to the column's meter type.
    if (!body.failed("utility_type_id") && type) {
      if (!columns.utility_type(tenant, *type)) body.fail("utility_type_id", "Tipul de contor ales nu există în asociație.");
      else r.utility_type_id = type;
    }
  }

  if (auto d = body.text("description")) {
    // The text is trimmed before its UTF-8 characters are counted. A description that is only
    // whitespace is stored as none.
    auto text = domain_trim(*d);
    if (domain::utf8_length(text) > 255) body.fail("description", "Descrierea poate avea cel mult 255 de caractere.");
    else if (!text.empty()) r.description = text;
  }

  // The area depends on both the column and the scope, so it is computed only when both are
  // usable. The manual check below and the preview both rely on it.
  if (in.column && !body.failed("scope_id") && !body.failed("scope_apartment_ids"))
    in.area = line_area(lines, tenant, *in.column, r.scope_type, r.scope_id, r.scope_apartment_ids);

  // manual_amounts must be null or an object keyed by whole decimal ids. Each value is a number, a
  // decimal text, or null, which counts as zero. A key such as "12a" fails because stoll stops
  // before the end. Zero amounts are dropped, so an object of only zeros gets the "needs each
  // apartment's amount" message. The loop stops at the first unreadable entry.
  if (r.method == "manual") {
    const auto& m = raw.contains("manual_amounts") ? raw["manual_amounts"] : json();
    bool readable = m.is_null() || m.is_object();
    if (m.is_object()) {
      for (auto it = m.begin(); it != m.end() && readable; ++it) {
        auto bani = it.value().is_null() ? std::optional<domain::Bani>(0) : amount_of(it.value());
        std::int64_t id = 0;
        try {
          size_t used = 0;
          id = std::stoll(it.key(), &used);
          readable = used == it.key().size();
        } catch (...) {
          readable = false;
        }
        if (!bani) readable = false;
        else if (readable && *bani != 0) r.manual_amounts[id] = *bani;
      }
    }
    if (!readable) body.fail("manual_amounts", "Sumele manuale nu sunt valide.");
    else if (r.manual_amounts.empty()) body.fail("manual_amounts", "Metoda manuală are nevoie de suma fiecărui apartament.");
    else if (in.column && !body.failed("scope_id") && !body.failed("scope_apartment_ids")) {
      // Every manual id must lie inside the line's area. When saving, the entered sum must also
      // equal the line amount exactly, so 100.00 + 50.00 against a 150.01 line fails with both
      // figures in the message. A preview skips this sum check.
      std::set<std::int64_t> area_ids;
      for (const auto& u : in.area) area_ids.insert(u.id);
      domain::Bani entered = 0;
      bool outside = false;
      for (const auto& [id, bani] : r.manual_amounts) {
        outside = outside || !area_ids.contains(id);
        entered += bani;
      }
      if (outside) body.fail("manual_amounts", "Un apartament cu sumă manuală nu este în aria liniei.");
      else if (saving && !body.failed("amount") && entered != r.amount_bani)
        body.fail("manual_amounts", "Sumele manuale dau " + domain::lei_text(entered) + " lei, iar linia are " +
                                        domain::lei_text(r.amount_bani) + " lei.");
    }
  }
  return in;
}

store::ProviderInvoiceRow invoice_for_lines(Service& service, std::int64_t tenant, std::int64_t id) {
  // Refusals come in order: the invoice is missing (404), the invoice is in a generated list
  // (409), or one of its months is closed (422).
  auto inv = store::ProviderInvoicesRepository(service.db()).find(tenant, id);
  if (!inv) throw HttpError(404, "Factura nu a fost găsită.");
  if (inv->in_generated_list)
    throw HttpError(409, "Factura intră într-o listă de plată generată: liniile ei nu se mai pot schimba.");
  // The lines spread the invoice in every month it covers: none of those months may be closed.
  store::BillingMonthRepository months(service.db());
  // Month indexes are 12·year + month − 1, so index 12·Y + 11 is December of Y and the next index
  // is January of Y+1. At least one month is always checked, even when distribution_months is zero
  // or less.
  const auto first = first_month_index(*inv);
  for (std::int64_t i = 0; i < std::max<std::int64_t>(1, inv->distribution_months); ++i) {
    const domain::Month m{static_cast<int>((first + i) / 12), static_cast<int>((first + i) % 12 + 1)};
    if (months.period_status(tenant, m.year, m.month) == "closed")
      throw HttpError(422, "Luna " + m.label() + " este închisă în contabilitate: liniile facturii nu se mai pot schimba.");
  }
  return *inv;
}

// Refuses a line that would take the invoice's lines above its monthly share by a ban or more.
void check_ceiling(Service& service, const store::ProviderInvoiceRow& inv, const store::DistributionLineRow& line,
                   std::optional<std::int64_t> replacing) {
  // The sum of the invoice's other lines. On update the replaced line is left out so its old
  // amount is not counted twice.
  domain::Bani others = 0;
  for (const auto& l : store::DistributionLinesRepository(service.db()).for_invoices(inv.tenant_id, {inv.id}))
    if (!replacing || l.id != *replacing) others += l.amount_bani;
  const auto ceiling = line_ceiling(inv);
  const auto covered = others + line.amount_bani;
  // The excess is measured toward the ceiling's sign. With a ceiling of 300.00 lei, covering
  // 300.01 is over by 1 ban and refused. With a ceiling of −300.00, covering −300.01 is also over
  // by 1 ban. An exact match passes.
  const auto over = ceiling >= 0 ? covered - ceiling : ceiling - covered;
  if (over > 0)
    throw HttpError(422, "Liniile ar depăși factura cu " + domain::lei_text(over) + " lei.",
                    {{"amount", json::array({"Liniile ar depăși factura cu " + domain::lei_text(over) + " lei: ar acoperi " +
                                             domain::lei_text(covered) + " din " + domain::lei_text(ceiling) + " lei."})}});
}

}  // namespace

Reply distribution_overview(Service& service, const Request& req) {
  auto access = distribution_reader(service, req);
  const auto tenant = access.tenant.id;
  json errors = json::object();
  // Parse errors from the query and range errors are gathered into one object and thrown together.
  auto year = http::query_integer(req, "year", errors);
  auto month = http::query_integer(req, "month", errors);
  if (!year) errors["year"] = json::array({"Anul este obligatoriu."});
  else if (*year < 2000 || *year > 2100) errors["year"] = json::array({"Anul trebuie să fie între 2000 și 2100."});
  if (!month) errors["month"] = json::array({"Luna este obligatorie."});
  else if (*month < 1 || *month > 12) errors["month"] = json::array({"Luna trebuie să fie între 1 și 12."});
  http::throw_if_errors(errors);
  // For example, March of year Y gives Y·12 + 2, the same encoding invoice_for_lines decodes.
  const auto index = *year * 12 + *month - 1;
  const auto today = domain::bucharest_date(service.clock().now());

  auto covering = month_invoices(service.db(), tenant, index, today);
  auto& by_invoice = covering.lines;

  json data = json::array();
  for (const auto& inv : covering.invoices) {
    // An invoice that gives no share for this month shows 0.
    const auto share = month_share_of(inv, index).value_or(0);
    const auto& own = by_invoice[inv.id];
    domain::Bani on_lines = 0;
    json lines = json::array();
    for (const auto& l : own) {
      on_lines += l.amount_bani;
      lines.push_back(line_json(l));
    }
    // With lines, distributed is the lines' sum and remaining is the share minus that sum: a
    // 200.00 share with 150.00 on lines leaves 50.00. Without lines, the whole share is counted as
    // distributed through the column and remaining is 0.
    const bool lines_mode = !own.empty();
    data.push_back({{"id", inv.id},
                    {"invoice_number", inv.invoice_number},
                    {"provider_name", inv.provider_name},
                    {"issue_date", inv.issue_date},
                    {"due_date", inv.due_date ? json(*inv.due_date) : json(nullptr)},
                    {"category_id", inv.expense_category_id},
                    {"category_name", inv.category_name},
                    {"category_method", inv.category_method},
                    {"is_multi_month", inv.distribution_months > 1},
                    {"distribution_months", inv.distribution_months},
                    {"monthly_amount", lei(share)},
                    {"amount_total", lei(inv.amount_total_bani)},
                    {"distributed", lei(lines_mode ? on_lines : share)},
                    {"remaining", lei(lines_mode ? share - on_lines : 0)},
                    {"mode", lines_mode ? "lines" : "category"},
                    {"lines", lines}});
  }
  return {200, {{"data", data}}};
}

Reply create_distribution_line(Service& service, const Request& req) {
  auto access = distribution_writer(service, req);
  const auto tenant = access.tenant.id;
  // The steps run in order: permissions, then the invoice checks, then the body, then the ceiling
  // including the new line, and only then the insert.
  auto inv = invoice_for_lines(service, tenant, config::path_id(req));
  http::Body body(req);
  auto in = read_line(service, tenant, body, true);
  body.throw_if_errors();
  // The invoice comes from the path, not the body, so it is set after validation.
  in.row.provider_invoice_id = inv.id;
  check_ceiling(service, inv, in.row, std::nullopt);
  in.row.created_at = in.row.updated_at = service.clock().now();
  store::DistributionLinesRepository repo(service.db());
  in.row.id = repo.create(in.row);
  // The answer re-reads the stored row instead of echoing the input.
  return {201, {{"data", line_json(*repo.find(tenant, in.row.id))}, {"message", "Linia a fost adăugată."}}};
}

Reply update_distribution_line(Service& service, const Request& req) {
  auto access = distribution_writer(service, req);
  const auto tenant = access.tenant.id;
  store::DistributionLinesRepository repo(service.db());
  auto existing = repo.find(tenant, config::path_id(req));
  if (!existing) throw HttpError(404, "Linia de repartizare nu a fost găsită.");
  // The invoice is the existing line's, so a body cannot move a line to another invoice.
  auto inv = invoice_for_lines(service, tenant, existing->provider_invoice_id);
  http::Body body(req);
  auto in = read_line(service, tenant, body, true);
  body.throw_if_errors();
  in.row.id = existing->id;
  in.row.provider_invoice_id = inv.id;
  check_ceiling(service, inv, in.row, existing->id);
  // created_at is carried over from the stored line, and only updated_at is refreshed.
  in.row.created_at = existing->created_at;
  in.row.updated_at = service.clock().now();
  repo.update(in.row);
  return {200, {{"data", line_json(*repo.find(tenant, in.row.id))}, {"message", "Linia a fost salvată."}}};
}

Reply delete_distribution_line(Service& service, const Request& req) {
  auto access = distribution_writer(service, req);
  const auto tenant = access.tenant.id;
  store::DistributionLinesRepository repo(service.db());
  auto existing = repo.find(tenant, config::path_id(req));
  if (!existing) throw HttpError(404, "Linia de repartizare nu a fost găsită.");
  // Deleting goes through the same invoice checks, so a line of a generated-list invoice or a
  // closed month cannot be removed. The returned invoice is not needed.
  invoice_for_lines(service, tenant, existing->provider_invoice_id);
  repo.remove(tenant, existing->id);
  return {200, {{"message", "Linia a fost ștearsă."}}};
}

// Needs only read permission and stores nothing. Year, month and invoice_id are all optional.
Reply preview_distribution_line(Service& service, const Request& req) {
  auto access = distribution_reader(service, req);
  const auto tenant = access.tenant.id;
  http::Body body(req);
  auto year = body.integer_in("period_year", 2000, 2100, "Anul trebuie să fie între 2000 și 2100.");
  auto month = body.integer_in("period_month", 1, 12, "Luna trebuie să fie între 1 și 12.");
  auto invoice_id = body.integer("invoice_id");
  std::optional<store::ProviderInvoiceRow> inv;
  // An unknown invoice is recorded as a field error and thrown together with the line's own
  // errors.
  if (invoice_id && !(inv = store::ProviderInvoicesRepository(service.db()).find(tenant, *invoice_id)))
    body.fail("invoice_id", "Factura nu a fost găsită.");
  // saving is false, so manual amounts need not add up to the line yet.
  auto in = read_line(service, tenant, body, false);
  body.throw_if_errors();

  SpreadAsk ask;
  ask.tenant_id = tenant;
  ask.amount = in.row.amount_bani;
  ask.method = in.row.method;
  ask.parameter_key = in.row.parameter_key.value_or("quota");
  ask.utility_type_id = in.row.utility_type_id;
  ask.manual = in.row.manual_amounts;
  // The given month is used only when both parts are valid. Otherwise the working month of today's
  // Bucharest date is used.
  if (year && month) {
    ask.year = *year;
    ask.month = *month;
  } else {
    const auto working = domain::working_month(domain::bucharest_date(service.clock().now()));
    ask.year = working.year;
    ask.month = working.month;
  }
  auto units = std::move(in.area);
  if (inv) {
    // The invoice's own area in category mode: its staircases (else the column's), its exclusions and
    // the column's, and its fixed number of paying units.
    store::DistributionLinesRepository repo(service.db());
    // in.column is set here, because any category_id failure was thrown above. With an invoice,
    // its own area replaces the one the line's scope gave.
    units = invoice_area(repo.units(tenant), *in.column, inv->staircase_ids, inv->excluded_apartment_ids);
    // A fixed count is used only when it is at least the area's size. A smaller one is ignored,
    // and the method's weights apply.
    if (inv->eligible_units && *inv->eligible_units >= static_cast<std::int64_t>(units.size()))
      ask.eligible_units = inv->eligible_units;
  }
  auto spread = spread_line(service.db(), *in.column, ask, units);
  return {200, {{"data", spread_json(spread, ask.amount)}}};
}

}  // namespace dv::handlers
