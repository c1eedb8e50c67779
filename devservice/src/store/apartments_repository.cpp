/*
 * Reads and writes buildings, staircases, apartments and their residents for one association
 * (tenant). list() and find() share one column list and one filter clause. They build each
 * ApartmentRow through read_apartment_row() and then fill its residents in one batched query in
 * attach_residents(). The filters keep only active apartments, so find() cannot load an inactive
 * one. The create and add methods return the new row's id from last_insert_id().
 */
#include "store/apartments_repository.h"

#include "domain/validation.h"
#include "store/residents_repository.h"

namespace dv::store {

namespace {

// Joins the staircase (s), the staircase's building (sb) and the resolved building (b), which is
// the apartment's own building or else its staircase's. read_apartment_row() reads these 24
// columns by position, so the two must change together.
const char* kApartmentRowSelect =
    "SELECT a.id, a.tenant_id, a.building_id, a.staircase_id, a.number, a.type, a.floor, a.rooms, a.surface_mp, "
    "a.shares, a.person_count, a.balance_bani, a.is_active, a.is_exempt, a.exempt_reason, "
    "a.hot_water_disconnected, a.heating_disconnected, a.paperless_slips, s.name, sb.id, sb.name, b.id, b.name, "
    "b.address "
    "FROM apartments a LEFT JOIN staircases s ON s.id = a.staircase_id "
    "LEFT JOIN buildings sb ON sb.id = s.building_id "
    "LEFT JOIN buildings b ON b.id = COALESCE(a.building_id, s.building_id) ";

// ?1 tenant, ?2 search pattern or NULL, ?3 resident user or NULL, ?4 building or NULL, ?5 staircase or NULL.
const char* kApartmentWhere =
    "WHERE a.tenant_id = ?1 AND a.is_active = 1 "
    "AND (?2 IS NULL OR a.number LIKE ?2 ESCAPE '\\' OR EXISTS (SELECT 1 FROM residents r WHERE "
    "r.apartment_id = a.id AND (r.first_name || ' ' || COALESCE(r.last_name, '') LIKE ?2 ESCAPE '\\' "
    "OR COALESCE(r.last_name, '') || ' ' || r.first_name LIKE ?2 ESCAPE '\\'))) "
    "AND (?3 IS NULL OR EXISTS (SELECT 1 FROM residents r WHERE r.apartment_id = a.id AND r.user_id = ?3 "
    "AND r.status <> 'rejected')) "
    "AND (?4 IS NULL OR COALESCE(a.building_id, s.building_id) = ?4) "
    "AND (?5 IS NULL OR a.staircase_id = ?5) ";

ApartmentRow read_apartment_row(Statement& st) {
  ApartmentRow a;
  a.id = st.integer(0);
  a.tenant_id = st.integer(1);
  a.building_id = st.opt_integer(2);
  a.staircase_id = st.opt_integer(3);
  a.number = st.text(4);
  a.type = st.text(5);
  a.floor = st.opt_integer(6);
  a.rooms = st.opt_integer(7);
  a.surface_mp = st.opt_real(8);
  a.shares = st.opt_real(9);
  a.person_count = st.integer(10);
  a.balance_bani = st.integer(11);
  a.is_active = st.integer(12) != 0;
  a.is_exempt = st.integer(13) != 0;
  a.exempt_reason = st.opt_text(14);
  a.hot_water_disconnected = st.integer(15) != 0;
  a.heating_disconnected = st.integer(16) != 0;
  a.paperless_slips = st.integer(17) != 0;
  a.staircase_name = st.opt_text(18);
  a.staircase_building_id = st.opt_integer(19);
  a.staircase_building_name = st.opt_text(20);
  // Overrides the stored building_id with the resolved building when there is one, so an apartment
  // placed only on a staircase reports that staircase's building.
  if (!st.is_null(21)) a.building_id = st.integer(21);
  a.building_name = st.opt_text(22);
  a.building_address = st.opt_text(23);
  return a;
}

}  // namespace

std::int64_t ApartmentsRepository::create_building(std::int64_t tenant_id, const std::string& name,
                                                   const std::string& address) {
  auto st = m_db.prepare("INSERT INTO buildings (tenant_id, name, address) VALUES (?, ?, ?)");
  st.bind(1, tenant_id).bind(2, name).bind(3, address);
  st.run();
  return m_db.last_insert_id();
}

std::int64_t ApartmentsRepository::create_staircase(std::int64_t tenant_id, std::int64_t building_id,
                                                    const std::string& name) {
  auto st = m_db.prepare("INSERT INTO staircases (tenant_id, building_id, name) VALUES (?, ?, ?)");
  st.bind(1, tenant_id).bind(2, building_id).bind(3, name);
  st.run();
  return m_db.last_insert_id();
}

std::int64_t ApartmentsRepository::create(const ApartmentRow& a) {
  auto st = m_db.prepare(
      "INSERT INTO apartments (tenant_id, building_id, staircase_id, number, type, floor, rooms, surface_mp, "
      "shares, person_count, balance_bani, is_active, is_exempt, exempt_reason, hot_water_disconnected, "
      "heating_disconnected, paperless_slips) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The 17 bound values follow the column list in order. Residents are not written here; they go
  // through add_resident().
  st.bind(1, a.tenant_id).bind(2, a.building_id).bind(3, a.staircase_id).bind(4, a.number).bind(5, a.type);
  st.bind(6, a.floor).bind(7, a.rooms).bind(8, a.surface_mp).bind(9, a.shares).bind(10, a.person_count);
  st.bind(11, a.balance_bani).bind(12, a.is_active).bind(13, a.is_exempt).bind(14, a.exempt_reason);
  st.bind(15, a.hot_water_disconnected).bind(16, a.heating_disconnected).bind(17, a.paperless_slips);
  st.run();
  return m_db.last_insert_id();
}

std::int64_t ApartmentsRepository::add_resident(std::int64_t tenant_id, const ResidentRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO residents (tenant_id, apartment_id, user_id, first_name, last_name, email, phone, is_owner, "
      "is_primary_contact, quality, status, move_in_date, move_out_date, cnp, id_series, id_number, "
      "phone_secondary, contact_email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, r.apartment_id).bind(3, r.user_id).bind(4, r.first_name).bind(5, r.last_name);
  st.bind(6, r.email).bind(7, r.phone).bind(8, r.is_owner).bind(9, r.is_primary_contact).bind(10, r.quality);
  st.bind(11, r.status).bind(12, r.move_in_date).bind(13, r.move_out_date).bind(14, r.cnp).bind(15, r.id_series);
  st.bind(16, r.id_number).bind(17, r.phone_secondary).bind(18, r.contact_email);
  st.run();
  return m_db.last_insert_id();
}

void ApartmentsRepository::link_user(std::int64_t apartment_id, std::int64_t user_id) {
  // Links only residents of this apartment that have no user yet and the user's email, compared
  // without regard to ASCII case. An unknown user id makes the subquery NULL, so nothing is
  // linked.
  auto st = m_db.prepare(
      "UPDATE residents SET user_id = ?1 WHERE apartment_id = ?2 AND user_id IS NULL AND email IS NOT NULL "
      "AND email = (SELECT email FROM users WHERE id = ?1) COLLATE NOCASE");
  st.bind(1, user_id).bind(2, apartment_id);
  st.run();
}

ApartmentPage ApartmentsRepository::list(const ApartmentQuery& q) {
  std::optional<std::string> pattern;
  // An empty search string counts as no search. The text is wrapped in % signs to match anywhere.
  if (q.search && !q.search->empty()) pattern = "%" + domain::like_literal(*q.search) + "%";
  auto bind_filters = [&](Statement& st) {
    st.bind(1, q.tenant_id).bind(2, pattern).bind(3, q.only_user_id).bind(4, q.building_id).bind(5, q.staircase_id);
  };
  ApartmentPage page;
  {
    // Counts with the same filters but joins only staircases, the one table the clause needs.
    // total is therefore every match, not the size of this page.
    auto st = m_db.prepare(std::string("SELECT COUNT(*) FROM apartments a LEFT JOIN staircases s ON s.id = "
                                       "a.staircase_id ") + kApartmentWhere);
    bind_filters(st);
    st.step();
    page.total = st.integer(0);
  }
  auto st = m_db.prepare(std::string(kApartmentRowSelect) + kApartmentWhere +
                         "ORDER BY COALESCE(b.name, ''), COALESCE(s.name, ''), CAST(a.number AS INTEGER), a.number, "
                         "a.id LIMIT ?6 OFFSET ?7");
  bind_filters(st);
  // Parameters 6 and 7 follow the five filter parameters of kApartmentWhere.
  st.bind(6, q.per_page).bind(7, q.offset);
  while (st.step()) page.rows.push_back(read_apartment_row(st));
  attach_residents(page.rows);
  return page;
}

std::optional<ApartmentRow> ApartmentsRepository::find(std::int64_t tenant_id, std::int64_t id,
                                                       std::optional<std::int64_t> only_user_id) {
  auto st = m_db.prepare(std::string(kApartmentRowSelect) + kApartmentWhere + "AND a.id = ?6");
  // Only the tenant, the optional resident-user limit and the id filter the row. Because the
  // shared clause requires is_active, an inactive apartment gives nullopt.
  st.bind(1, tenant_id).bind_null(2).bind(3, only_user_id).bind_null(4).bind_null(5).bind(6, id);
  if (!st.step()) return std::nullopt;
  std::vector<ApartmentRow> rows{read_apartment_row(st)};
  attach_residents(rows);
  return rows.front();
}

void ApartmentsRepository::attach_residents(std::vector<ApartmentRow>& rows) {
  // An empty list returns early, because "IN ()" with no values is not valid SQL.
  if (rows.empty()) return;
  std::string placeholders;
  for (size_t i = 0; i < rows.size(); ++i) placeholders += i ? ",?" : "?";
  // Owners come first, then primary contacts, then by id, which is the order residents take inside
  // each apartment.
  auto st = m_db.prepare(std::string("SELECT ") + kResidentColumns + " FROM residents WHERE apartment_id IN (" +
                         placeholders + ") ORDER BY is_owner DESC, is_primary_contact DESC, id");
  for (size_t i = 0; i < rows.size(); ++i) st.bind(static_cast<int>(i + 1), rows[i].id);
  // The pointers stay valid because rows is not resized while residents are attached. Each
  // resident comes from the IN list, so its apartment is always in the map.
  std::map<std::int64_t, ApartmentRow*> by_id;
  for (auto& r : rows) by_id[r.id] = &r;
  while (st.step()) {
    ResidentRow r = read_resident(st);
    by_id[r.apartment_id]->residents.push_back(std::move(r));
  }
}

}  // namespace dv::store
