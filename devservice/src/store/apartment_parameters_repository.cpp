/*
 * Stores and reads the apartments' dated distribution values and the distribution areas. A value
 * valid on a day is the register's column (persons, share, total surface) or 0, overridden by any
 * dated row whose range covers that day. record() keeps one key's dated rows as back-to-back
 * ranges, and on the first change of a register key it first writes the old register value as an
 * open-start row. follow_register() and follow_declaration() turn register edits and person
 * declarations into record() calls, and sync_register() then copies the values valid today back
 * into the register. Dates are compared as text, so every date must use one zero-padded format
 * such as YYYY-MM-DD.
 */
#include "store/apartment_parameters_repository.h"

#include <cmath>

#include "domain/apartment_parameters.h"
#include "domain/association_settings.h"

namespace dv::store {

namespace {

// Note on the open-start baseline row that record() writes before the first dated change of a
// register key.
const char* kRegisterNote = "Valoarea din registrul apartamentelor";

// The register column of a shared key, as ten-thousandths.
std::int64_t register_column_e4(const std::string& key, std::int64_t persons, std::optional<double> shares,
                                std::optional<double> surface) {
  // Persons are whole counts, so they are scaled by 10000: 3 persons gives 30000.
  if (key == "persons") return persons * 10000;
  if (key == "quota") return shares ? domain::to_e4(*shares) : 0;
  if (key == "surface_total") return surface ? domain::to_e4(*surface) : 0;
  // Keys that are not register columns always start from 0, so only dated rows can give them a
  // value.
  return 0;
}

}  // namespace

std::vector<ApartmentParameterRow> ApartmentParametersRepository::values_at(std::int64_t tenant_id,
                                                                          const std::string& date) {
  // Sorted by building, staircase and then apartment number as an integer, with the text and id
  // breaking ties, so "2" comes before "10". The building comes from the apartment itself or else
  // from its staircase.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, b.id, b.name, a.staircase_id, s.name, a.person_count, a.shares, a.surface_mp "
      "FROM apartments a LEFT JOIN staircases s ON s.id = a.staircase_id "
      "LEFT JOIN buildings b ON b.id = COALESCE(a.building_id, s.building_id) "
      "WHERE a.tenant_id = ? AND a.is_active = 1 "
      "ORDER BY COALESCE(b.name, ''), COALESCE(s.name, ''), CAST(a.number AS INTEGER), a.number, a.id");
  st.bind(1, tenant_id);
  std::vector<ApartmentParameterRow> rows;
  // Maps apartment id to its position in rows, so the dated pass can find each apartment's row
  // without a search.
  std::map<std::int64_t, size_t> index;
  while (st.step()) {
    ApartmentParameterRow r;
    r.apartment_id = st.integer(0);
    r.number = st.text(1);
    r.building_id = st.opt_integer(2);
    r.building_name = st.opt_text(3);
    r.staircase_id = st.opt_integer(4);
    r.staircase_name = st.opt_text(5);
    // Every known key gets an entry, so a caller can read any key without checking that it exists.
    for (const auto& k : domain::parameter_keys())
      r.values_e4[k.key] = register_column_e4(k.key, st.integer(6), st.opt_real(7), st.opt_real(8));
    index[r.apartment_id] = rows.size();
    rows.push_back(std::move(r));
  }
  // Keys without any dated value keep the register's value (shared keys) or 0; a dated value valid on
  // the day wins. Keys whose dated values all start after the day read as before them: the register's
  // value never applies to a non-shared key, so those stay 0.
  auto dated = m_db.prepare(
      "SELECT apartment_id, param_key, value_e4 FROM apartment_parameter_values WHERE tenant_id = ?1 "
      "AND (valid_from IS NULL OR valid_from <= ?2) AND (valid_until IS NULL OR valid_until >= ?2)");
  dated.bind(1, tenant_id).bind(2, date);
  // The dated query does not filter on is_active, so rows of inactive apartments find no index
  // entry and are skipped.
  while (dated.step()) {
    auto it = index.find(dated.integer(0));
    if (it != index.end()) rows[it->second].values_e4[dated.text(1)] = dated.integer(2);
  }
  return rows;
}

std::map<std::string, std::int64_t> ApartmentParametersRepository::apartment_values_at(std::int64_t tenant_id,
                                                                                     std::int64_t apartment_id,
                                                                                     const std::string& date) {
  std::map<std::string, std::int64_t> values;
  for (const auto& k : domain::parameter_keys())
    values[k.key] = register_value_e4(tenant_id, apartment_id, k.key).value_or(0);
  auto dated = m_db.prepare(
      "SELECT param_key, value_e4 FROM apartment_parameter_values WHERE tenant_id = ?1 AND apartment_id = ?2 "
      "AND (valid_from IS NULL OR valid_from <= ?3) AND (valid_until IS NULL OR valid_until >= ?3)");
  dated.bind(1, tenant_id).bind(2, apartment_id).bind(3, date);
  while (dated.step()) values[dated.text(0)] = dated.integer(1);
  return values;
}

std::vector<ParameterEntry> ApartmentParametersRepository::history(std::int64_t tenant_id, std::int64_t apartment_id) {
  // The empty-string COALESCE sorts the open-start baseline row last, below every dated row, and
  // the id breaks ties between rows with the same start.
  auto st = m_db.prepare(
      "SELECT id, apartment_id, param_key, value_e4, valid_from, valid_until, note FROM apartment_parameter_values "
      "WHERE tenant_id = ? AND apartment_id = ? ORDER BY COALESCE(valid_from, '') DESC, id DESC");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<ParameterEntry> out;
  while (st.step()) {
    out.push_back({st.integer(0), st.integer(1), st.text(2), st.integer(3), st.opt_text(4), st.opt_text(5),
                   st.opt_text(6)});
  }
  return out;
}

std::optional<std::int64_t> ApartmentParametersRepository::register_value_e4(std::int64_t tenant_id,
                                                                            std::int64_t apartment_id,
                                                                            const std::string& key) {
  auto st = m_db.prepare("SELECT person_count, shares, surface_mp FROM apartments WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, apartment_id);
  // An apartment that is not in this tenant gives nullopt, which callers turn into 0.
  if (!st.step()) return std::nullopt;
  // A non-register key of an existing apartment reads 0, not nullopt.
  if (!domain::is_register_parameter(key)) return 0;
  return register_column_e4(key, st.integer(0), st.opt_real(1), st.opt_real(2));
}

bool ApartmentParametersRepository::has_history(std::int64_t apartment_id, const std::string& key) {
  // Has no tenant filter; apartment ids are assumed to belong to one tenant.
  auto st = m_db.prepare("SELECT 1 FROM apartment_parameter_values WHERE apartment_id = ? AND param_key = ? LIMIT 1");
  st.bind(1, apartment_id).bind(2, key);
  return st.step();
}

void ApartmentParametersRepository::record(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& key,
                                           std::int64_t value_e4, const std::string& valid_from,
                                           const std::optional<std::string>& note,
                                           std::optional<std::int64_t> user_id, std::int64_t now,
                                           std::optional<std::int64_t> baseline_e4) {
  const auto day_before = domain::previous_day(valid_from);
  // Only the first dated change of a register key writes a baseline. For example, with the
  // register at 3 persons, recording 40000 from 2025-03-01 first inserts 30000 valid from the open
  // start until 2025-02-28.
  if (domain::is_register_parameter(key) && !has_history(apartment_id, key)) {
    // The register's value held before the first dated change.
    auto before = baseline_e4 ? *baseline_e4 : register_value_e4(tenant_id, apartment_id, key).value_or(0);
    auto st = m_db.prepare(
        "INSERT INTO apartment_parameter_values (tenant_id, apartment_id, param_key, value_e4, valid_from, valid_until, "
        "note, created_by, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?)");
    st.bind(1, tenant_id).bind(2, apartment_id).bind(3, key).bind(4, before).bind(5, day_before).bind(6, kRegisterNote);
    st.bind(7, user_id).bind(8, now);
    st.run();
  }

  auto same_day = m_db.prepare(
      "SELECT id FROM apartment_parameter_values WHERE apartment_id = ? AND param_key = ? AND valid_from = ?");
  same_day.bind(1, apartment_id).bind(2, key).bind(3, valid_from);
  // A row that starts on the same day is overwritten in place and keeps its valid_until, so the
  // ranges around it do not change.
  if (same_day.step()) {
    auto st = m_db.prepare("UPDATE apartment_parameter_values SET value_e4 = ?, note = ?, created_by = ?, created_at = ? "
                           "WHERE id = ?");
    st.bind(1, value_e4).bind(2, note).bind(3, user_id).bind(4, now).bind(5, same_day.integer(0));
    st.run();
    return;
  }

  std::optional<std::string> until;
  // Finds the row whose range covers valid_from and began before it. Because the same-day case has
  // already returned, a row cannot start exactly on valid_from here.
  auto running = m_db.prepare(
      "SELECT id, valid_until FROM apartment_parameter_values WHERE apartment_id = ?1 AND param_key = ?2 "
      "AND (valid_from IS NULL OR valid_from < ?3) AND (valid_until IS NULL OR valid_until >= ?3) LIMIT 1");
  running.bind(1, apartment_id).bind(2, key).bind(3, valid_from);
  // Splits the covering row. For example, with a row 2025-03-01..open, recording from 2025-06-01
  // closes it at 2025-05-31, and the new row takes over its old end, here open.
  if (running.step()) {
    until = running.opt_text(1);
    auto close = m_db.prepare("UPDATE apartment_parameter_values SET valid_until = ? WHERE id = ?");
    close.bind(1, day_before).bind(2, running.integer(0));
    close.run();
  } else {
    // Nothing runs through the day: the new value lasts until the next dated value, if any.
    auto next = m_db.prepare(
        "SELECT MIN(valid_from) FROM apartment_parameter_values WHERE apartment_id = ? AND param_key = ? "
        "AND valid_from > ?");
    next.bind(1, apartment_id).bind(2, key).bind(3, valid_from);
    // For example, if only a 2025-03-01 row exists, a value recorded from 2025-01-01 runs until
    // 2025-02-28. The open-start baseline is not picked because its NULL valid_from fails the >
    // test.
    if (next.step() && !next.is_null(0)) until = domain::previous_day(next.text(0));
  }
  auto st = m_db.prepare(
      "INSERT INTO apartment_parameter_values (tenant_id, apartment_id, param_key, value_e4, valid_from, valid_until, "
      "note, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, key).bind(4, value_e4).bind(5, valid_from).bind(6, until);
  st.bind(7, note).bind(8, user_id).bind(9, now);
  st.run();
}

void ApartmentParametersRepository::sync_register(std::int64_t tenant_id, std::int64_t apartment_id,
                                                  const std::string& today) {
  // Only the three register keys are copied back. Keys with no dated row valid today leave their
  // register column as it is.
  auto st = m_db.prepare(
      "SELECT param_key, value_e4 FROM apartment_parameter_values WHERE tenant_id = ?1 AND apartment_id = ?2 "
      "AND param_key IN ('persons', 'quota', 'surface_total') "
      "AND (valid_from IS NULL OR valid_from <= ?3) AND (valid_until IS NULL OR valid_until >= ?3)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, today);
  while (st.step()) {
    const auto key = st.text(0);
    const auto value = st.integer(1);
    if (key == "persons") {
      auto u = m_db.prepare("UPDATE apartments SET person_count = ? WHERE id = ? AND tenant_id = ?");
      // Rounds ten-thousandths to the nearest whole person: 25000 gives 3 and 24999 gives 2.
      u.bind(1, (value + 5000) / 10000).bind(2, apartment_id).bind(3, tenant_id);
      u.run();
    } else {
      auto u = m_db.prepare(key == "quota" ? "UPDATE apartments SET shares = ? WHERE id = ? AND tenant_id = ?"
                                           : "UPDATE apartments SET surface_mp = ? WHERE id = ? AND tenant_id = ?");
      u.bind(1, domain::from_e4(value)).bind(2, apartment_id).bind(3, tenant_id);
      u.run();
    }
  }
}

void ApartmentParametersRepository::follow_register(const ApartmentRow& before, const ApartmentRow& after,
                                                    const std::string& today, std::optional<std::int64_t> user_id,
                                                    std::int64_t now) {
  const std::optional<std::string> note = std::string("Modificat în registrul apartamentelor");
  // Compares in ten-thousandths, so float noise below that scale is not taken as a change. A
  // cleared value (new_value empty) records nothing.
  auto follow = [&](const char* key, const std::optional<double>& old_value, const std::optional<double>& new_value) {
    if (!new_value) return;
    // An old value that was empty counts as 0 for the baseline.
    if (old_value && domain::to_e4(*old_value) == domain::to_e4(*new_value)) return;
    // The baseline is what the register held before this edit (the row is already updated).
    record(after.tenant_id, after.id, key, domain::to_e4(*new_value), today, note, user_id, now,
           old_value ? domain::to_e4(*old_value) : 0);
  };
  // Persons are not followed here; they change through follow_declaration().
  follow("quota", before.shares, after.shares);
  follow("surface_total", before.surface_mp, after.surface_mp);
}

void ApartmentParametersRepository::follow_declaration(std::int64_t tenant_id, std::int64_t apartment_id,
                                                       std::int64_t before, std::int64_t count,
                                                       const std::string& valid_from, const std::string& today,
                                                       std::int64_t now) {
  // An unchanged count still records when history exists, so it can override a dated value that
  // differs from the register. With no history and no change, nothing is written.
  if (before == count && !has_history(apartment_id, "persons")) return;
  // The declaration is stored with no user id. The baseline is the count before the declaration,
  // scaled like register persons.
  record(tenant_id, apartment_id, "persons", count * 10000, valid_from, std::string("Declarație de persoane"),
         std::nullopt, now, before * 10000);
  // Brings person_count to the value valid today, which is not count when valid_from lies in the
  // future.
  sync_register(tenant_id, apartment_id, today);
}

std::vector<AreaRow> ApartmentParametersRepository::areas(std::int64_t tenant_id) {
  // Areas with the same sort_order are ordered by name without regard to ASCII case, and then by
  // id.
  auto st = m_db.prepare(
      "SELECT id, tenant_id, name, kind, sort_order FROM apartment_groups WHERE tenant_id = ? "
      "ORDER BY sort_order, name COLLATE NOCASE, id");
  st.bind(1, tenant_id);
  std::vector<AreaRow> out;
  std::map<std::int64_t, size_t> index;
  while (st.step()) {
    index[st.integer(0)] = out.size();
    // The apartments list starts empty and is filled by the member query below.
    out.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3), st.integer(4), {}});
  }
  auto members = m_db.prepare(
      "SELECT m.group_id, a.id, a.number FROM apartment_group_members m JOIN apartment_groups g ON g.id = m.group_id "
      "JOIN apartments a ON a.id = m.apartment_id WHERE g.tenant_id = ? AND a.is_active = 1 "
      "ORDER BY CAST(a.number AS INTEGER), a.number, a.id");
  members.bind(1, tenant_id);
  while (members.step()) {
    auto it = index.find(members.integer(0));
    if (it != index.end()) out[it->second].apartments.push_back({members.integer(1), members.text(2)});
  }
  return out;
}

std::optional<AreaRow> ApartmentParametersRepository::area(std::int64_t tenant_id, std::int64_t id) {
  // Loads every area of the tenant with its members, then picks one by id. An id from another
  // tenant gives nullopt.
  for (auto& a : areas(tenant_id))
    if (a.id == id) return a;
  return std::nullopt;
}

std::int64_t ApartmentParametersRepository::create_area(std::int64_t tenant_id, const std::string& name,
                                                        const std::string& kind, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO apartment_groups (tenant_id, name, kind, sort_order, created_at) VALUES (?1, ?2, ?3, "
      "(SELECT COALESCE(MAX(sort_order), 0) + 1 FROM apartment_groups WHERE tenant_id = ?1), ?4)");
  st.bind(1, tenant_id).bind(2, name).bind(3, kind).bind(4, now);
  st.run();
  return m_db.last_insert_id();
}

void ApartmentParametersRepository::update_area(std::int64_t tenant_id, std::int64_t id, const std::string& name,
                                                const std::string& kind) {
  auto st = m_db.prepare("UPDATE apartment_groups SET name = ?, kind = ? WHERE tenant_id = ? AND id = ?");
  st.bind(1, name).bind(2, kind).bind(3, tenant_id).bind(4, id);
  st.run();
}

void ApartmentParametersRepository::set_area_apartments(std::int64_t area_id, const std::vector<std::int64_t>& ids) {
  // Replaces the whole membership: an empty list empties the area. There is no tenant check, so
  // callers must pass an area id of their own tenant.
  auto clear = m_db.prepare("DELETE FROM apartment_group_members WHERE group_id = ?");
  clear.bind(1, area_id);
  clear.run();
  for (auto id : ids) {
    // OR IGNORE skips inserts that break a table constraint, such as a repeated pair under a
    // unique key, instead of failing.
    auto st = m_db.prepare("INSERT OR IGNORE INTO apartment_group_members (group_id, apartment_id) VALUES (?, ?)");
    st.bind(1, area_id).bind(2, id);
    st.run();
  }
}

void ApartmentParametersRepository::delete_area(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM apartment_groups WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

std::set<std::int64_t> ApartmentParametersRepository::active_apartment_ids(std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT id FROM apartments WHERE tenant_id = ? AND is_active = 1");
  st.bind(1, tenant_id);
  std::set<std::int64_t> out;
  while (st.step()) out.insert(st.integer(0));
  return out;
}

bool ApartmentParametersRepository::area_name_taken(std::int64_t tenant_id, const std::string& name,
                                                    std::optional<std::int64_t> except_id) {
  auto st = m_db.prepare(
      "SELECT 1 FROM apartment_groups WHERE tenant_id = ?1 AND name = ?2 COLLATE NOCASE AND (?3 IS NULL OR id <> ?3) "
      "LIMIT 1");
  st.bind(1, tenant_id).bind(2, name).bind(3, except_id);
  return st.step();
}

std::int64_t ApartmentParametersRepository::count_active_apartments(std::int64_t tenant_id,
                                                                   const std::vector<std::int64_t>& ids) {
  std::int64_t n = 0;
  // Runs one query per id, and repeated ids count each time: {5, 5} with apartment 5 active gives
  // 2.
  for (auto id : ids) {
    auto one = m_db.prepare("SELECT 1 FROM apartments WHERE tenant_id = ? AND id = ? AND is_active = 1");
    one.bind(1, tenant_id).bind(2, id);
    if (one.step()) ++n;
  }
  return n;
}

}  // namespace dv::store
