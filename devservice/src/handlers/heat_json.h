// Reading and writing heat configurations and calculations as the interface sends and reads them:
// the checks of a configuration body, its lines and settings, and the engine's answer as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/heat_engine.h"
#include "http/access.h"
#include "store/heat_repository.h"

namespace dv::app {
class Service;
}

namespace dv::handlers::heat {

using nlohmann::json;

// The engine announced in meta.engine_version: 2 runs the current methods (allocators, thermal
// surface, meters, the free methods) besides the two old formulas.
constexpr int kEngineVersion = 2;

void require_reader(const http::TenantAccess& access);
void require_writer(const http::TenantAccess& access);

// A configuration body checked and normalised (lines with every member, settings with defaults);
// 422 with a Romanian message for the first fault. `apartments` are the association's.
struct ConfigInput {
  std::string name;
  std::string method;
  double total_heated_area = 0;
  double common_area_set = 0;
  double loss_percent = 0;
  std::optional<bool> is_active;
  json settings;  // null for the old formulas
  json lines;     // array
};
ConfigInput read_config_body(const json& body, const std::vector<store::HeatApartmentRow>& apartments,
                             bool require_name);

// The engine's view of stored or sent data.
domain::heat::Config engine_config(const std::string& method, double total_heated_area, double common_area_set,
                                   double loss_percent, const json& settings, const json& lines,
                                   const std::vector<store::HeatApartmentRow>& apartments);

// The invoice of a calculate or preview body: period, energy, cost and readings; 422 for energy or
// cost that is missing or not above 0.
domain::heat::Invoice read_invoice(const json& body, const std::vector<store::HeatApartmentRow>& apartments,
                                   int default_year, int default_month);

json config_json(const store::HeatConfigRow& row, const std::vector<store::HeatApartmentRow>& apartments);
json calculation_data(const domain::heat::Result& result, const std::string& method, const domain::heat::Invoice& inv);
json calculation_json(const store::HeatCalculationRow& row);

std::string apartment_label(const store::HeatApartmentRow& a);

}  // namespace dv::handlers::heat
