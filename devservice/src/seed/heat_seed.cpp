/*
 * Builds the demo heating data through the heat repository. For each configuration, per-apartment
 * JSON lines are assembled from the repository's apartments and stored with store_config. Then
 * calculate reloads the stored row, rebuilds the engine configuration through
 * handlers::heat::engine_config and stores the engine's result. A configuration must therefore be
 * stored before it is calculated. Months count back from the Bucharest date of `now`, and creation
 * and calculation times are set a number of days before `now`.
 */
#include "seed/heat_seed.h"

#include <cmath>
#include <string>
#include <vector>

#include "domain/heat_engine.h"
#include "handlers/heat_json.h"
#include "store/heat_repository.h"

namespace dv::seed {

namespace {

using nlohmann::json;
namespace dh = domain::heat;

// A calendar month, with month in 1..12, as the engine invoice and the stored calculation take it.
struct Month {
  int year;
  int month;
};

// The month `back` months before the one of `now` (1 = the previous month).
Month months_before(domain::UnixTime now, int back) {
  const auto today = domain::bucharest_date(now);
  // Counts months as year*12 + month − 1 so that division and remainder give the year and a
  // zero-based month. For month 3 of year Y and back 3, the index is 12Y − 1, which gives month 12
  // of year Y − 1.
  int index = std::stoi(today.substr(0, 4)) * 12 + std::stoi(today.substr(5, 2)) - 1 - back;
  return {index / 12, index % 12 + 1};
}

// Rounds to two decimals through hundredths: a 47.3 m² unit times 1.18 is 55.814 and becomes
// 55.81.
double round2(double v) { return std::round(v * 100) / 100; }

// Starts a line with every field the engine configuration reads, with all method-specific values
// null. A zero surface or share count is stored as null rather than 0.
json base_line(const store::HeatApartmentRow& a) {
  return {{"apartment_id", a.id},
          {"status", a.heating_disconnected ? "disconnected_pipes" : (a.type == "commercial" ? "commercial" : "connected")},
          {"has_repartitor", false},
          {"useful_area", a.surface_mp > 0 ? json(a.surface_mp) : json(nullptr)},
          {"cota", a.shares > 0 ? json(a.shares) : json(nullptr)},
          {"set_value", nullptr},
          {"k_factor", nullptr},
          {"coefficient", nullptr},
          {"heated_volume", nullptr},
          {"radiator_elements", nullptr},
          {"installed_power_kw", nullptr},
          {"radiators_total", nullptr},
          {"radiators_connected", nullptr}};
}

void finish_line(json& line) {
  // Must run after the status is final, since is_connected is derived from it. The status has to
  // be a code state_from_code accepts, because its result is dereferenced.
  line["is_connected"] = !dh::is_disconnected(*dh::state_from_code(line["status"].get<std::string>()));
}

// Stores one row with equal creation and update times and returns the new id. A null settings
// value leaves settings_json unset.
std::int64_t store_config(store::HeatRepository& repo, std::int64_t tenant, const std::string& name,
                          const std::string& method, double total_set, double common_set, double loss, bool active,
                          const json& settings, const json& lines, domain::UnixTime now) {
  store::HeatConfigRow row;
  row.tenant_id = tenant;
  row.name = name;
  row.method = method;
  row.total_heated_area = total_set;
  row.common_area_set = common_set;
  row.substation_loss_percent = loss;
  row.is_active = active;
  if (!settings.is_null()) row.settings_json = settings.dump();
  row.apartments_json = lines.dump();
  row.created_at = row.updated_at = now;
  return repo.create_config(row);
}

void calculate(store::HeatRepository& repo, std::int64_t tenant, std::int64_t config_id,
               const std::vector<store::HeatApartmentRow>& apartments, Month m, dh::MilliGcal energy, dv::domain::Bani cost,
               std::map<std::int64_t, double> readings, domain::UnixTime at) {
  // Reads back the row just stored, so the engine sees exactly the JSON that was saved; the config
  // must exist.
  auto row = *repo.config(tenant, config_id);
  const json settings = row.settings_json ? json::parse(*row.settings_json) : json(nullptr);
  const auto config = handlers::heat::engine_config(row.method, row.total_heated_area, row.common_area_set,
                                                    row.substation_loss_percent, settings,
                                                    json::parse(row.apartments_json), apartments);
  dh::Invoice inv;
  inv.year = m.year;
  inv.month = m.month;
  inv.energy = energy;
  inv.cost = cost;
  // Readings are keyed by apartment id; the methods without allocators get an empty map.
  inv.readings = std::move(readings);
  const auto r = dh::calculate(config, inv);
  // A calculation the engine rejects is dropped without storing anything, and seeding goes on.
  if (r.error) return;
  store::HeatCalculationRow c;
  c.tenant_id = tenant;
  c.config_id = config_id;
  c.period_year = m.year;
  c.period_month = m.month;
  c.total_energy_milli = energy;
  c.total_cost_bani = cost;
  c.energy_common_milli = r.energy_common;
  c.energy_connected_milli = r.energy_connected;
  c.energy_disconnected_milli = r.energy_disconnected;
  c.cost_common_bani = r.cost_common;
  c.cost_connected_bani = r.cost_connected;
  c.cost_disconnected_bani = r.cost_disconnected;
  c.calculation_data_json = handlers::heat::calculation_data(r, row.method, inv).dump();
  c.calculated_at = at;
  repo.store_calculation(c);
}

}  // namespace

void seed_heat(store::Database& db, std::int64_t demo_tenant, std::int64_t villa_tenant, domain::UnixTime now) {
  store::HeatRepository repo(db);
  const auto block = repo.apartments(demo_tenant);

  // Thermal surface: SET from the inventory (a little above the useful area), ap. 33 disconnected
  // with its columns, S1 commercial, ap. 12 with one radiator of four taken off.
  json set_lines = json::array();
  for (const auto& a : block) {
    auto line = base_line(a);
    // Apartment 33 keeps a small fixed SET instead of the area-based value.
    if (a.number == "33") line["set_value"] = 3.2;
    else line["set_value"] = round2(a.surface_mp * 1.18);
    if (a.number == "12") {
      line["status"] = "partial";
      line["radiators_total"] = 4;
      line["radiators_connected"] = 3;
    }
    finish_line(line);
    set_lines.push_back(line);
  }
  const json set_settings = {{"temperature_zone", "temperate"}, {"common_percent_mode", "table"},
                             {"common_percent_manual", nullptr}, {"fixed_percent", 30},
                             {"fixed_basis", "useful_area"},   {"disconnected_pipes_percent", 0},
                             {"cap_multiple_of_average", nullptr}, {"min_percent_of_average", nullptr}};
  // The association's SET as the inventory gives it: the lines that carry heat plus the common spaces.
  double association_set = 186.4;
  // Lines summing to 2000 give 2186.4, which is stored rounded as total_heated_area, next to 186.4
  // of common area and a loss of 2 percent.
  for (const auto& l : set_lines) association_set += l["set_value"].get<double>();
  const auto set_id = store_config(repo, demo_tenant, "SET bloc — Ordin 483/2008", "ordin483_set", round2(association_set), 186.4, 2,
                                   true, set_settings, set_lines, now - 200 * 86400);
  // Energy in thousandths of a Gcal and cost in bani, oldest month first: 52800 is 52.8 Gcal and
  // 2712340 bani is 27 123,40 lei.
  const dh::MilliGcal energies[] = {52800, 61250, 47900};
  const dv::domain::Bani costs[] = {2712340, 3146180, 2460450};
  for (int i = 0; i < 3; ++i)
    calculate(repo, demo_tenant, set_id, block, months_before(now, 3 - i), energies[i], costs[i], {},
              now - (3 - i) * 30 * 86400);

  // An inactive trial on allocators, every apartment with an allocator, readings for one month with
  // one reading missing (ap. 7, estimated from the block's average).
  json trial_lines = json::array();
  std::map<std::int64_t, double> readings;
  int k = 0;
  for (const auto& a : block) {
    auto line = base_line(a);
    line["set_value"] = round2(a.surface_mp * 1.18);
    // Disconnected apartments get no allocator and, below, no reading.
    if (line["status"] != "disconnected_pipes") line["has_repartitor"] = true;
    finish_line(line);
    trial_lines.push_back(line);
    // k counts every apartment, disconnected ones too, so readings fall in 180..319. At k = 4, 148
    // % 140 = 8 gives 188.
    if (line["status"] != "disconnected_pipes" && a.number != "7") readings[a.id] = 180 + (k * 37) % 140;
    ++k;
  }
  json trial_settings = set_settings;
  const auto trial_id = store_config(repo, demo_tenant, "Probă repartitoare", "ordin7_repartitoare", 0, 0, 0, false,
                                     trial_settings, trial_lines, now - 40 * 86400);
  // Same energy and cost as the SET calculation of the previous month (energies[2], costs[2]).
  calculate(repo, demo_tenant, trial_id, block, months_before(now, 1), 47900, 2460450, readings, now - 5 * 86400);

  // The old simplified formula, kept with the calculation made before the methods changed.
  json legacy_lines = json::array();
  for (const auto& a : block) {
    // Only status, SET and the allocator flag; commercial units are marked connected here.
    json line = {{"apartment_id", a.id},
                 {"status", a.heating_disconnected ? "disconnected_pipes" : "connected"},
                 {"set_value", a.number == "33" ? 3.2 : round2(a.surface_mp * 1.18)},
                 {"has_repartitor", false}};
    finish_line(line);
    legacy_lines.push_back(line);
  }
  // With null settings, settings_json stays unset and calculate passes a null settings value to
  // engine_config.
  const auto legacy_id = store_config(repo, demo_tenant, "SET (vechi)", "set", 0, 186.4, 0, false, nullptr,
                                      legacy_lines, now - 400 * 86400);
  calculate(repo, demo_tenant, legacy_id, block, months_before(now, 13), 58100, 2401870, {}, now - 380 * 86400);

  // The small association heats by useful area, as its assembly decided.
  const auto villa = repo.apartments(villa_tenant);
  json villa_lines = json::array();
  for (const auto& a : villa) {
    // Base lines unchanged, so set_value stays null.
    auto line = base_line(a);
    finish_line(line);
    villa_lines.push_back(line);
  }
  json villa_settings = set_settings;
  // The copied settings differ only in a manual common share of 15.
  villa_settings["common_percent_manual"] = 15;
  const auto villa_id = store_config(repo, villa_tenant, "Încălzire pe suprafață", "suprafata_utila", 0, 0, 0, true,
                                     villa_settings, villa_lines, now - 90 * 86400);
  calculate(repo, villa_tenant, villa_id, villa, months_before(now, 1), 9800, 512300, {}, now - 10 * 86400);
}

}  // namespace dv::seed
