/*
 * Pages through the association's consumption summed per apartment, utility type and month, and
 * counts those groups so callers can size the pages. Both queries share the same WHERE and GROUP
 * BY, so the count equals the number of rows all pages of totals return; changing one needs the
 * same change in the other.
 */
#include "store/consumption_totals_repository.h"

namespace dv::store {

std::vector<ConsumptionTotalRow> ConsumptionTotalsRepository::totals(std::int64_t tenant_id, std::int64_t from,
                                                                     std::int64_t to, std::int64_t limit,
                                                                     std::int64_t offset) {
  // The ORDER BY covers every group key, so the order is fixed and LIMIT/OFFSET pages neither
  // repeat nor skip a group.
  auto st = m_db.prepare(
      "SELECT m.apartment_id, m.utility_type_id, r.period_year, r.period_month, SUM(r.consumption_e3) "
      "FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE r.tenant_id = ?1 AND r.period_year * 12 + r.period_month - 1 BETWEEN ?2 AND ?3 "
      "GROUP BY m.apartment_id, m.utility_type_id, r.period_year, r.period_month "
      "ORDER BY r.period_year DESC, r.period_month DESC, m.apartment_id, m.utility_type_id LIMIT ?4 OFFSET ?5");
  st.bind(1, tenant_id).bind(2, from).bind(3, to).bind(4, limit).bind(5, offset);
  std::vector<ConsumptionTotalRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4)});
  return out;
}

std::int64_t ConsumptionTotalsRepository::count(std::int64_t tenant_id, std::int64_t from, std::int64_t to) {
  auto st = m_db.prepare(
      "SELECT COUNT(*) FROM (SELECT 1 FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE r.tenant_id = ?1 AND r.period_year * 12 + r.period_month - 1 BETWEEN ?2 AND ?3 "
      "GROUP BY m.apartment_id, m.utility_type_id, r.period_year, r.period_month)");
  st.bind(1, tenant_id).bind(2, from).bind(3, to);
  // The outer COUNT counts groups, not readings; 0 is returned if the statement yields no row.
  return st.step() ? st.integer(0) : 0;
}

}  // namespace dv::store
