/*
 * Builds the readings grid for one month from a single query whose rows are one per active meter.
 * The rows are folded into one entry per apartment, then the apartments are re-sorted by building,
 * staircase and number. Also lists each building of the association with its staircases.
 */
#include "store/meters_grid_repository.h"

#include <algorithm>
#include <map>

namespace dv::store {

namespace {

// The leading digits of an apartment number as a number ("12B" → 12); numbers without digits last.
std::int64_t number_key(const std::string& number) {
  // Digits stop being added once the value reaches 1'000'000'000, so long digit runs cannot
  // overflow. For example, "007" gives 7.
  std::int64_t n = 0;
  size_t i = 0;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9' && n < 1'000'000'000) n = n * 10 + (number[i++] - '0');
  // i stays 0 when the first character is not a digit, so "B2" gives INT64_MAX and sorts last.
  return i == 0 ? INT64_MAX : n;
}

}  // namespace

std::vector<GridApartmentRow> MetersGridRepository::month(std::int64_t tenant_id, std::int64_t year,
                                                          std::int64_t month) {
  std::vector<GridApartmentRow> out;
  std::map<std::int64_t, size_t> at;
  // Months are compared as year*12+month so that year boundaries work; January 2026 is 24313 and
  // December 2025 is 24312. The old index is the latest earlier reading that has an index,
  // otherwise initial_index_e3. The cur LEFT JOIN keeps meters that have no reading this month.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, a.building_id, a.staircase_id, COALESCE(sb.name, b.name, ''), COALESCE(s.name, ''), "
      "m.id, m.utility_type_id, m.slot, m.serial, "
      "COALESCE((SELECT r.index_e3 FROM meter_readings r WHERE r.meter_id = m.id AND r.index_e3 IS NOT NULL "
      "  AND r.period_year * 12 + r.period_month < ?2 * 12 + ?3 ORDER BY r.period_year DESC, r.period_month DESC "
      "  LIMIT 1), m.initial_index_e3), "
      "cur.id, cur.index_e3, cur.consumption_e3, COALESCE(cur.is_anomaly, 0) "
      "FROM meters m JOIN apartments a ON a.id = m.apartment_id "
      "LEFT JOIN staircases s ON s.id = a.staircase_id LEFT JOIN buildings sb ON sb.id = s.building_id "
      "LEFT JOIN buildings b ON b.id = a.building_id "
      "LEFT JOIN meter_readings cur ON cur.meter_id = m.id AND cur.period_year = ?2 AND cur.period_month = ?3 "
      "WHERE m.tenant_id = ?1 AND m.is_active = 1 AND a.is_active = 1 "
      "ORDER BY a.id, m.utility_type_id, m.slot, m.id");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  while (st.step()) {
    const auto apartment_id = st.integer(0);
    // `at` maps an apartment id to its position in `out`. Each apartment is created at its first
    // row, and later meters append to it.
    auto found = at.find(apartment_id);
    if (found == at.end()) {
      GridApartmentRow a;
      a.id = apartment_id;
      a.number = st.text(1);
      a.building_id = st.opt_integer(2);
      a.staircase_id = st.opt_integer(3);
      a.building = st.text(4);
      a.staircase = st.text(5);
      // Stored positions stay valid because `out` is only appended to inside the loop.
      found = at.emplace(apartment_id, out.size()).first;
      out.push_back(std::move(a));
    }
    GridMeterRow m;
    m.id = st.integer(6);
    m.utility_type_id = st.integer(7);
    m.slot = st.integer(8);
    m.serial = st.opt_text(9);
    m.old_e3 = st.integer(10);
    m.reading_id = st.opt_integer(11);
    m.index_e3 = st.opt_integer(12);
    // Without a reading of the month the joined column is NULL, so consumption_e3 stays empty.
    if (m.reading_id) m.consumption_e3 = st.integer(13);
    m.anomaly = st.integer(14) != 0;
    out[found->second].meters.push_back(std::move(m));
  }
  // Rows arrive ordered by apartment id. stable_sort keeps that id order for apartments with the
  // same building, staircase and number.
  std::stable_sort(out.begin(), out.end(), [](const GridApartmentRow& x, const GridApartmentRow& y) {
    if (x.building != y.building) return x.building < y.building;
    if (x.staircase != y.staircase) return x.staircase < y.staircase;
    const auto kx = number_key(x.number), ky = number_key(y.number);
    if (kx != ky) return kx < ky;
    return x.number < y.number;
  });
  return out;
}

std::vector<GridBuilding> MetersGridRepository::buildings(std::int64_t tenant_id) {
  std::vector<GridBuilding> out;
  auto st = m_db.prepare(
      "SELECT b.id, b.name, s.id, s.name FROM buildings b LEFT JOIN staircases s ON s.building_id = b.id "
      "WHERE b.tenant_id = ? ORDER BY b.name, b.id, s.name, s.id");
  st.bind(1, tenant_id);
  while (st.step()) {
    const auto id = st.integer(0);
    // ORDER BY b.name, b.id makes a building's rows consecutive, so comparing with the last entry
    // groups them. A building without staircases yields one row with a NULL s.id and keeps an
    // empty list.
    if (out.empty() || out.back().id != id) out.push_back({id, st.text(1), {}});
    if (auto sid = st.opt_integer(2)) out.back().staircases.emplace_back(*sid, st.text(3));
  }
  return out;
}

}  // namespace dv::store
