#include "store/heat_migrations.h"

namespace dv::store {

// A configuration keeps its lines as one JSON array: they are always read and written whole with the
// configuration. Areas and SET are square metres; energy is kept in thousandths of a Gcal and money in
// whole bani; calculation_data is the engine's answer as the interface reads it.
const char* const kHeatDistributionMigration = R"SQL(
CREATE TABLE heat_configs (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  method TEXT NOT NULL,
  total_heated_area REAL NOT NULL DEFAULT 0,
  common_area_set REAL NOT NULL DEFAULT 0,
  substation_loss_percent REAL NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  settings TEXT,
  apartments TEXT NOT NULL DEFAULT '[]',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX heat_configs_tenant ON heat_configs(tenant_id);
CREATE TABLE heat_calculations (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  config_id INTEGER NOT NULL REFERENCES heat_configs(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  total_energy_milli INTEGER NOT NULL,
  total_cost_bani INTEGER NOT NULL,
  energy_common_milli INTEGER NOT NULL,
  energy_connected_milli INTEGER NOT NULL,
  energy_disconnected_milli INTEGER NOT NULL,
  cost_common_bani INTEGER NOT NULL,
  cost_connected_bani INTEGER NOT NULL,
  cost_disconnected_bani INTEGER NOT NULL,
  calculation_data TEXT NOT NULL,
  calculated_at INTEGER NOT NULL,
  UNIQUE (config_id, period_year, period_month)
);
)SQL";

}  // namespace dv::store
