/*
 * Serves the consumptions screen with one apartment's monthly consumption per utility type, the
 * summed consumption of the apartments in its building per month and type, and each type's tariff.
 * Months arrive as indexes year × 12 + month − 1 and are compared against the same expression on
 * each reading, so callers convert once; for example, March of year Y is Y × 12 + 2.
 */
#include "store/consumption_history_repository.h"

#include <cmath>

namespace dv::store {

std::vector<ConsumptionMonthRow> ConsumptionHistoryRepository::apartment_months(std::int64_t tenant_id,
                                                                                std::int64_t apartment_id,
                                                                                std::int64_t from, std::int64_t to) {
  // Groups per period and utility type, so several meters of one type are summed. COUNT counts the
  // readings in the group, MAX keeps the highest index among them and MIN picks the smallest
  // source text when meters differ.
  auto st = m_db.prepare(
      "SELECT r.period_year, r.period_month, m.utility_type_id, SUM(r.consumption_e3), COUNT(*), MAX(r.index_e3), "
      "MIN(r.source) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE r.tenant_id = ?1 AND m.apartment_id = ?2 "
      "AND r.period_year * 12 + r.period_month - 1 BETWEEN ?3 AND ?4 "
      "GROUP BY r.period_year, r.period_month, m.utility_type_id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, from).bind(4, to);
  std::vector<ConsumptionMonthRow> out;
  while (st.step()) {
    ConsumptionMonthRow r;
    r.year = st.integer(0);
    r.month = st.integer(1);
    r.utility_type_id = st.integer(2);
    r.consumption_e3 = st.integer(3);
    r.meters = st.integer(4);
    r.index_e3 = st.opt_integer(5);
    r.source = st.text(6);
    out.push_back(std::move(r));
  }
  return out;
}

std::map<std::pair<std::int64_t, std::int64_t>, BuildingAverage> ConsumptionHistoryRepository::building_months(
    std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t from, std::int64_t to) {
  // place gives each apartment its staircase's building, else its own. IS rather than = lets a
  // NULL building match, so an apartment without one is compared with the other apartments that
  // also have none.
  auto st = m_db.prepare(
      "WITH place AS (SELECT a.id, COALESCE(s.building_id, a.building_id) AS building_id FROM apartments a "
      "  LEFT JOIN staircases s ON s.id = a.staircase_id WHERE a.tenant_id = ?1), "
      "mine AS (SELECT building_id FROM place WHERE id = ?2) "
      "SELECT r.period_year * 12 + r.period_month - 1, m.utility_type_id, SUM(r.consumption_e3), "
      "COUNT(DISTINCT m.apartment_id) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "JOIN place p ON p.id = m.apartment_id "
      "WHERE r.tenant_id = ?1 AND r.period_year * 12 + r.period_month - 1 BETWEEN ?3 AND ?4 "
      "AND p.building_id IS (SELECT building_id FROM mine) "
      "GROUP BY r.period_year, r.period_month, m.utility_type_id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, from).bind(4, to);
  std::map<std::pair<std::int64_t, std::int64_t>, BuildingAverage> out;
  while (st.step()) out[{st.integer(0), st.integer(1)}] = {st.integer(2), st.integer(3)};
  return out;
}

std::map<std::int64_t, std::int64_t> ConsumptionHistoryRepository::tariffs_e4(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT utility_type_id, tariff FROM expense_categories WHERE tenant_id = ? AND utility_type_id IS NOT NULL "
      "AND tariff IS NOT NULL AND tariff > 0 ORDER BY id DESC");
  st.bind(1, tenant_id);
  // Tariffs are stored as real lei per unit and scaled to ten-thousandths, rounded to the nearest:
  // 0.35 becomes 3500.
  std::map<std::int64_t, std::int64_t> out;
  // The oldest column of a type wins (read last).
  while (st.step()) out[st.integer(0)] = std::llround(st.real(1) * 10000.0);
  return out;
}

}  // namespace dv::store
