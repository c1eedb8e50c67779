#include "store/readings_repository.h"

namespace dv::store {

std::int64_t ReadingsRepository::save(const ReadingRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO meter_readings (tenant_id, meter_id, period_year, period_month, index_e3, consumption_e3, source, "
      "reading_date, is_anomaly, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (meter_id, period_year, period_month) DO UPDATE SET index_e3 = excluded.index_e3, "
      "consumption_e3 = excluded.consumption_e3, source = excluded.source, reading_date = excluded.reading_date, "
      "is_anomaly = excluded.is_anomaly, created_by = excluded.created_by, created_at = excluded.created_at");
  st.bind(1, row.tenant_id).bind(2, row.meter_id).bind(3, row.period_year).bind(4, row.period_month);
  st.bind(5, row.index_e3).bind(6, row.consumption_e3).bind(7, row.source).bind(8, row.reading_date);
  st.bind(9, row.is_anomaly).bind(10, row.created_by).bind(11, row.created_at);
  st.run();
  return m_db.last_insert_id();
}

std::map<std::int64_t, std::int64_t> ReadingsRepository::consumption(std::int64_t tenant_id,
                                                                     std::int64_t utility_type_id, std::int64_t year,
                                                                     std::int64_t month) {
  auto st = m_db.prepare(
      "SELECT m.apartment_id, SUM(r.consumption_e3) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE r.tenant_id = ? AND m.utility_type_id = ? AND m.is_active = 1 AND r.period_year = ? "
      "AND r.period_month = ? GROUP BY m.apartment_id");
  st.bind(1, tenant_id).bind(2, utility_type_id).bind(3, year).bind(4, month);
  std::map<std::int64_t, std::int64_t> out;
  while (st.step()) out[st.integer(0)] = st.integer(1);
  return out;
}

}  // namespace dv::store
