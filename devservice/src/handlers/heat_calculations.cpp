// The monthly heat calculation: the preview (computes, stores nothing), the calculation of a month
// (stored, replacing the month's earlier one) and the list of a configuration's calculations.
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "handlers/heat_handlers.h"
#include "handlers/heat_json.h"
#include "http/access.h"
#include "http/body.h"
#include "store/heat_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace dh = domain::heat;

namespace {

using config::path_id;

// The month before the service's today, the default period of a calculation.
std::pair<int, int> previous_month(Service& service) {
  // The date text is read by position as year and month, so it must start as YYYY-MM. The month is
  // decreased, and January wraps: month 1 becomes 0, then month 12 of the previous year.
  const auto today = domain::bucharest_date(service.clock().now());
  int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2)) - 1;
  if (month == 0) {
    month = 12;
    --year;
  }
  return {year, month};
}

dh::Result run(const dh::Config& config, const dh::Invoice& invoice) {
  // When the engine cannot make a calculation, it returns an error text. This is turned into a
  // validation error on apartments instead of returning a result.
  auto result = dh::calculate(config, invoice);
  if (result.error) throw http::validation_error("apartments", *result.error);
  return result;
}

}  // namespace

Reply preview_heat_distribution(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // The preview needs only the reader roles, since it stores nothing.
  heat::require_reader(access);
  store::HeatRepository repo(service.db());
  const auto apartments = repo.apartments(access.tenant.id);
  const auto& body = http::request_json(req);
  // An empty body is refused like any incomplete one; the interface reads that 422 as "this service
  // has the preview", unlike a missing route.
  const auto in = heat::read_config_body(body, apartments, false);
  if (in.lines.empty())
    throw http::validation_error("apartments", "Configurarea nu are apartamente: calculul n-ar avea pe cine să împartă costul.");
  // Without period_year and period_month in the body, the invoice is dated to the month before
  // today.
  auto [year, month] = previous_month(service);
  const auto invoice = heat::read_invoice(body, apartments, year, month);
  const auto config = heat::engine_config(in.method, in.total_heated_area, in.common_area_set, in.loss_percent,
                                          in.settings, in.lines, apartments);
  // The result is rendered, but nothing is written.
  return {200, {{"calculation_data", heat::calculation_data(run(config, invoice), in.method, invoice)}}};
}

Reply calculate_heat_month(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_writer(access);
  store::HeatRepository repo(service.db());
  auto row = repo.config(access.tenant.id, path_id(req));
  if (!row) throw HttpError(404, "Configurarea de căldură nu există.");
  const auto apartments = repo.apartments(access.tenant.id);
  auto [year, month] = previous_month(service);
  const auto invoice = heat::read_invoice(http::request_json(req), apartments, year, month);
  // Stored lines and settings are parsed without exceptions. Unreadable text gives a discarded
  // value, which becomes an empty line list here; as settings, engine_config ignores it because it
  // is not an object.
  const json lines = json::parse(row->apartments_json, nullptr, false);
  const json settings = row->settings_json ? json::parse(*row->settings_json, nullptr, false) : json(nullptr);
  const auto config = heat::engine_config(row->method, row->total_heated_area, row->common_area_set,
                                          row->substation_loss_percent, settings,
                                          lines.is_array() ? lines : json::array(), apartments);
  const auto result = run(config, invoice);
  store::HeatCalculationRow calc;
  calc.tenant_id = access.tenant.id;
  calc.config_id = row->id;
  // The row keeps the invoice totals and the engine's split as integer thousandths of a Gcal and
  // bani, and the full per-apartment detail as JSON text.
  calc.period_year = invoice.year;
  calc.period_month = invoice.month;
  calc.total_energy_milli = invoice.energy;
  calc.total_cost_bani = invoice.cost;
  calc.energy_common_milli = result.energy_common;
  calc.energy_connected_milli = result.energy_connected;
  calc.energy_disconnected_milli = result.energy_disconnected;
  calc.cost_common_bani = result.cost_common;
  calc.cost_connected_bani = result.cost_connected;
  calc.cost_disconnected_bani = result.cost_disconnected;
  calc.calculation_data_json = heat::calculation_data(result, row->method, invoice).dump();
  // Stamped with the service clock, the same clock that chose the default period.
  calc.calculated_at = service.clock().now();
  calc.id = repo.store_calculation(calc);
  return {201, {{"data", heat::calculation_json(calc)}, {"id", calc.id}}};
}

Reply list_heat_calculations(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_reader(access);
  store::HeatRepository repo(service.db());
  const auto id = path_id(req);
  // The configuration is checked first, so an unknown id gives 404 rather than an empty list.
  if (!repo.config(access.tenant.id, id)) throw HttpError(404, "Configurarea de căldură nu există.");
  json data = json::array();
  for (const auto& c : repo.calculations(access.tenant.id, id)) data.push_back(heat::calculation_json(c));
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
