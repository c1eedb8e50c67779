// The distribution preview of an invoice: what every apartment of the area would pay, computed by the
// same engine the month's distribution and bills use, in whole bani.
#include "app/service.h"
#include "handlers/invoice_access.h"
#include "domain/clock.h"
#include "domain/dashboard_figures.h"
#include "handlers/distribution_spread.h"
#include "handlers/invoice_handlers.h"
#include "handlers/provider_invoice_body.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/body.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

// Collects every field error of the preview body first, then spreads the amount over the invoice's
// area through spread_line and answers each apartment's share in lei.
Reply simulate_invoice_distribution(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  const auto tenant = access.tenant.id;
  http::Body body(req);
  const json& raw = body.raw();
  store::ExpenseCategoriesRepository columns(service.db());
  store::ProviderInvoicesRepository invoices(service.db());

  std::optional<store::ExpenseCategoryRow> column;
  auto column_id = body.integer("expense_category_id");
  // Runs only when the value parsed, so a malformed id keeps its own error; the assignment inside
  // the condition keeps the found column.
  if (!body.failed("expense_category_id")) {
    if (!column_id) body.fail("expense_category_id", "Categoria de cheltuieli este obligatorie.");
    else if (!(column = columns.find(tenant, *column_id)))
      body.fail("expense_category_id", "Categoria aleasă nu există în asociație.");
  }
  auto total = read_amount(raw, "amount_total", body, "Suma totală nu este un număr valid.");
  // read_amount records its own format error; "required" is added only when the field did not
  // already fail.
  if (!body.failed("amount_total") && !total) body.fail("amount_total", "Suma totală este obligatorie.");
  // The invoice's own staircases (none: the column's) and exclusions (added to the column's).
  struct {
    std::vector<std::int64_t> staircase_ids, excluded_apartment_ids;
  } area;
  if (auto s = read_id_list(raw, "staircase_ids", body)) {
    // Every listed staircase must be counted as the association's, else the whole list is refused.
    if (columns.count_staircases(tenant, *s) != static_cast<std::int64_t>(s->size()))
      body.fail("staircase_ids", "O scară aleasă nu aparține asociației.");
    area.staircase_ids = *s;
  }
  if (auto e = read_id_list(raw, "excluded_apartment_ids", body)) {
    if (columns.count_apartments(tenant, *e) != static_cast<std::int64_t>(e->size()))
      body.fail("excluded_apartment_ids", "Un apartament exclus nu aparține asociației.");
    area.excluded_apartment_ids = *e;
  }
  auto eligible = body.integer("eligible_units");
  if (!body.failed("eligible_units") && eligible && *eligible < 1)
    body.fail("eligible_units", "Numărul de unități trebuie să fie un întreg de cel puțin 1.");
  // Consumption is read from the invoice's consumption month; without one, the working month's.
  auto year = body.integer_in("consumption_year", 2000, 2100, "Anul de consum trebuie să fie între 2000 și 2100.");
  auto month = body.integer_in("consumption_month", 1, 12, "Luna de consum trebuie să fie între 1 și 12.");
  // Past this point column and total are both set, since a missing one adds an error and throws
  // here.
  body.throw_if_errors();

  // One read of the association's apartments, then linear work: no query per unit. The spread goes
  // through the code the distribution screen and the lists use, readings included.
  store::DistributionLinesRepository lines(service.db());
  auto units = invoice_area(lines.units(tenant), *column, area.staircase_ids, area.excluded_apartment_ids);
  // A fixed unit count below the area's apartments is refused; for example 3 units over an area of
  // 5 apartments gives 422 naming 5.
  if (eligible && *eligible < static_cast<std::int64_t>(units.size()))
    throw HttpError(422, "Numărul de unități nu poate fi mai mic decât apartamentele din aria facturii.",
                    {{"eligible_units", json::array({"Aria facturii are " + std::to_string(units.size()) +
                                                     " apartamente: numărul de unități nu poate fi mai mic."})}});
  SpreadAsk ask;
  ask.tenant_id = tenant;
  ask.amount = *total;
  ask.method = domain::canonical_method(column->distribution_method);
  ask.eligible_units = eligible;
  const auto working = domain::working_month(domain::bucharest_date(service.clock().now()));
  // The consumption month is used only when both year and month are given; either alone falls back
  // to the working month.
  ask.year = year && month ? *year : working.year;
  ask.month = year && month ? *month : working.month;
  auto spread = spread_line(service.db(), *column, ask, units);

  json amounts = json::array();
  for (const auto& item : spread.items)
    amounts.push_back({{"apartment_id", item.apartment_id}, {"number", item.number}, {"amount", lei(item.amount)}});
  json data = {{"amounts", amounts},
               {"apartment_count", units.size()},
               {"is_estimate", spread.is_estimate},
               {"method", eligible ? std::string("per_apartment") : ask.method},
               {"amount_total", lei(*total)},
               {"allocated", lei(spread.allocated)},
               {"unallocated", lei(spread.unallocated)},
               {"no_weight", spread.no_weight}};
  // An empty area takes this message before the no-weight one.
  if (units.empty()) data["message"] = "Nu ajunge la niciun apartament: verifică scările și excluderile.";
  else if (spread.no_weight)
    data["message"] = "Niciun apartament din arie nu are pondere pentru această metodă: nu se repartizează nimic.";
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
