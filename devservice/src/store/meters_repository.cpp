#include "store/meters_repository.h"

namespace dv::store {

std::int64_t MetersRepository::create(const MeterRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO meters (tenant_id, apartment_id, utility_type_id, slot, serial, location, initial_index_e3, "
      "installed_at, is_active, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.utility_type_id).bind(4, row.slot);
  st.bind(5, row.serial).bind(6, row.location).bind(7, row.initial_index_e3).bind(8, row.installed_at);
  st.bind(9, row.is_active).bind(10, row.created_at);
  st.run();
  return m_db.last_insert_id();
}

std::map<std::int64_t, std::int64_t> MetersRepository::counts(std::int64_t tenant_id,
                                                               std::optional<std::int64_t> utility_type_id) {
  auto st = m_db.prepare(
      "SELECT apartment_id, COUNT(*) FROM meters WHERE tenant_id = ?1 AND is_active = 1 "
      "AND (?2 IS NULL OR utility_type_id = ?2) GROUP BY apartment_id");
  st.bind(1, tenant_id).bind(2, utility_type_id);
  std::map<std::int64_t, std::int64_t> out;
  while (st.step()) out[st.integer(0)] = st.integer(1);
  return out;
}

}  // namespace dv::store
