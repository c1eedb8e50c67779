/*
 * Persists an association's heat-distribution configurations and their monthly calculations, and
 * reads the apartments a configuration line is built from. Configurations and calculations each
 * have a fixed column list paired with a reader, and the reader's indexes must stay in step with
 * that list. Settings, apartment lines and calculation results pass through as JSON text and are
 * not parsed here. store_calculation keeps at most one calculation per configuration and month by
 * deleting before inserting, which matches the table's unique key on configuration, year and
 * month.
 */
#include "store/heat_repository.h"

namespace dv::store {

namespace {

// Ends with a space so a WHERE clause can be appended; read_config depends on this exact column
// order.
const char* kConfigColumns =
    "SELECT id, tenant_id, name, method, total_heated_area, common_area_set, substation_loss_percent, is_active, "
    "settings, apartments, created_at, updated_at FROM heat_configs ";

HeatConfigRow read_config(Statement& st) {
  HeatConfigRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.name = st.text(2);
  r.method = st.text(3);
  r.total_heated_area = st.real(4);
  r.common_area_set = st.real(5);
  r.substation_loss_percent = st.real(6);
  r.is_active = st.integer(7) != 0;
  // The settings column may be NULL and reads as empty. The apartments column is NOT NULL, so
  // plain text is enough.
  r.settings_json = st.opt_text(8);
  r.apartments_json = st.text(9);
  r.created_at = st.integer(10);
  r.updated_at = st.integer(11);
  return r;
}

const char* kCalculationColumns =
    "SELECT id, tenant_id, config_id, period_year, period_month, total_energy_milli, total_cost_bani, "
    "energy_common_milli, energy_connected_milli, energy_disconnected_milli, cost_common_bani, cost_connected_bani, "
    "cost_disconnected_bani, calculation_data, calculated_at FROM heat_calculations ";

HeatCalculationRow read_calculation(Statement& st) {
  HeatCalculationRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.config_id = st.integer(2);
  r.period_year = st.integer(3);
  r.period_month = st.integer(4);
  r.total_energy_milli = st.integer(5);
  r.total_cost_bani = st.integer(6);
  r.energy_common_milli = st.integer(7);
  r.energy_connected_milli = st.integer(8);
  r.energy_disconnected_milli = st.integer(9);
  r.cost_common_bani = st.integer(10);
  r.cost_connected_bani = st.integer(11);
  r.cost_disconnected_bani = st.integer(12);
  r.calculation_data_json = st.text(13);
  r.calculated_at = st.integer(14);
  return r;
}

}  // namespace

std::vector<HeatConfigRow> HeatRepository::configs(std::int64_t tenant_id) {
  // Ordering by id lists configurations in the order they were created.
  auto st = m_db.prepare(std::string(kConfigColumns) + "WHERE tenant_id = ? ORDER BY id");
  st.bind(1, tenant_id);
  std::vector<HeatConfigRow> out;
  while (st.step()) out.push_back(read_config(st));
  return out;
}

std::optional<HeatConfigRow> HeatRepository::config(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kConfigColumns) + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_config(st);
}

std::int64_t HeatRepository::create_config(const HeatConfigRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO heat_configs (tenant_id, name, method, total_heated_area, common_area_set, substation_loss_percent, "
      "is_active, settings, apartments, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.name).bind(3, r.method).bind(4, r.total_heated_area).bind(5, r.common_area_set);
  st.bind(6, r.substation_loss_percent).bind(7, r.is_active).bind(8, r.settings_json).bind(9, r.apartments_json);
  st.bind(10, r.created_at).bind(11, r.updated_at);
  st.run();
  return m_db.last_insert_id();
}

// created_at and tenant_id are never rewritten. The row must match both tenant and id to change.
void HeatRepository::update_config(const HeatConfigRow& r) {
  auto st = m_db.prepare(
      "UPDATE heat_configs SET name = ?, method = ?, total_heated_area = ?, common_area_set = ?, "
      "substation_loss_percent = ?, is_active = ?, settings = ?, apartments = ?, updated_at = ? "
      "WHERE tenant_id = ? AND id = ?");
  st.bind(1, r.name).bind(2, r.method).bind(3, r.total_heated_area).bind(4, r.common_area_set);
  st.bind(5, r.substation_loss_percent).bind(6, r.is_active).bind(7, r.settings_json).bind(8, r.apartments_json);
  st.bind(9, r.updated_at).bind(10, r.tenant_id).bind(11, r.id);
  st.run();
}

std::vector<HeatCalculationRow> HeatRepository::calculations(std::int64_t tenant_id, std::int64_t config_id) {
  // Months are compared newest first. Rows for the same month, if any exist, are ordered by the
  // higher id first.
  auto st = m_db.prepare(std::string(kCalculationColumns) +
                         "WHERE tenant_id = ? AND config_id = ? ORDER BY period_year DESC, period_month DESC, id DESC");
  st.bind(1, tenant_id).bind(2, config_id);
  std::vector<HeatCalculationRow> out;
  while (st.step()) out.push_back(read_calculation(st));
  return out;
}

std::int64_t HeatRepository::store_calculation(const HeatCalculationRow& r) {
  // Removing the existing row for the same configuration and month first keeps the insert from
  // breaking the unique key. For example, recalculating configuration 4 for 2024/1 deletes the old
  // row and returns a new id, not the old one.
  auto drop = m_db.prepare("DELETE FROM heat_calculations WHERE config_id = ? AND period_year = ? AND period_month = ?");
  drop.bind(1, r.config_id).bind(2, r.period_year).bind(3, r.period_month);
  drop.run();
  auto st = m_db.prepare(
      "INSERT INTO heat_calculations (tenant_id, config_id, period_year, period_month, total_energy_milli, "
      "total_cost_bani, energy_common_milli, energy_connected_milli, energy_disconnected_milli, cost_common_bani, "
      "cost_connected_bani, cost_disconnected_bani, calculation_data, calculated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.config_id).bind(3, r.period_year).bind(4, r.period_month);
  st.bind(5, r.total_energy_milli).bind(6, r.total_cost_bani).bind(7, r.energy_common_milli);
  st.bind(8, r.energy_connected_milli).bind(9, r.energy_disconnected_milli).bind(10, r.cost_common_bani);
  st.bind(11, r.cost_connected_bani).bind(12, r.cost_disconnected_bani).bind(13, r.calculation_data_json);
  st.bind(14, r.calculated_at);
  st.run();
  // The returned id is always that of a freshly inserted row, even when a calculation was
  // replaced.
  return m_db.last_insert_id();
}

std::vector<HeatApartmentRow> HeatRepository::apartments(std::int64_t tenant_id) {
  // Missing surface and shares read as 0. The LEFT JOIN keeps apartments without a staircase,
  // whose staircase comes back empty, and only active apartments are listed.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, s.name, COALESCE(a.surface_mp, 0), COALESCE(a.shares, 0), a.heating_disconnected, a.type "
      "FROM apartments a LEFT JOIN staircases s ON s.id = a.staircase_id "
      "WHERE a.tenant_id = ? AND a.is_active = 1 ORDER BY a.id");
  st.bind(1, tenant_id);
  std::vector<HeatApartmentRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.text(1), st.opt_text(2), st.real(3), st.real(4), st.integer(5) != 0, st.text(6)});
  return out;
}

}  // namespace dv::store
