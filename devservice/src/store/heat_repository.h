// The heat configurations and their monthly calculations, scoped to an association.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct HeatConfigRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string name;
  std::string method;
  double total_heated_area = 0;
  double common_area_set = 0;
  double substation_loss_percent = 0;
  bool is_active = true;
  std::optional<std::string> settings_json;  // none for a configuration of the old formulas
  std::string apartments_json = "[]";
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct HeatCalculationRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t config_id = 0;
  std::int64_t period_year = 0;
  std::int64_t period_month = 0;
  std::int64_t total_energy_milli = 0;
  std::int64_t total_cost_bani = 0;
  std::int64_t energy_common_milli = 0, energy_connected_milli = 0, energy_disconnected_milli = 0;
  std::int64_t cost_common_bani = 0, cost_connected_bani = 0, cost_disconnected_bani = 0;
  std::string calculation_data_json;
  std::int64_t calculated_at = 0;
};

// One apartment of the association as a configuration line needs it.
struct HeatApartmentRow {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::string> staircase;
  double surface_mp = 0;
  double shares = 0;
  bool heating_disconnected = false;
  std::string type;
};

class HeatRepository {
 public:
  explicit HeatRepository(Database& db) : m_db(db) {}

  std::vector<HeatConfigRow> configs(std::int64_t tenant_id);
  std::optional<HeatConfigRow> config(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create_config(const HeatConfigRow& row);
  void update_config(const HeatConfigRow& row);

  // Newest month first.
  std::vector<HeatCalculationRow> calculations(std::int64_t tenant_id, std::int64_t config_id);
  // Stores the calculation, replacing the one of the same configuration and month; its id.
  std::int64_t store_calculation(const HeatCalculationRow& row);

  // The association's active apartments, for the foreign-apartment check and the line labels.
  std::vector<HeatApartmentRow> apartments(std::int64_t tenant_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
