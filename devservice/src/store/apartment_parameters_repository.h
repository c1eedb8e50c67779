// The apartments' dated distribution keys and the distribution areas (sections and groups).
//
// One source: the register keeps each apartment's current persons, share and total surface
// (apartments.person_count, shares, surface_mp); the dated values here are their history. A dated
// change to one of those three records, on its first change, the register's value as the value "since
// before", so a month before the change still reads what the register held; and the register's
// columns always hold the value valid today. Writes to the register and person declarations record
// their change here (follow_register, follow_declaration). Readers of a month (the distribution) use
// values_at().
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/apartments_repository.h"
#include "store/database.h"

namespace dv::store {

struct ApartmentParameterRow {
  std::int64_t apartment_id = 0;
  std::string number;
  std::optional<std::int64_t> building_id;
  std::optional<std::string> building_name;
  std::optional<std::int64_t> staircase_id;
  std::optional<std::string> staircase_name;
  std::map<std::string, std::int64_t> values_e4;  // every key, 0 when nothing is recorded
};

struct ParameterEntry {
  std::int64_t id = 0;
  std::int64_t apartment_id = 0;
  std::string param_key;
  std::int64_t value_e4 = 0;
  std::optional<std::string> valid_from;   // none: since before any dated change
  std::optional<std::string> valid_until;  // none: still valid
  std::optional<std::string> note;
};

struct AreaApartment {
  std::int64_t id = 0;
  std::string number;
};

struct AreaRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string name;
  std::string kind = "group";
  std::int64_t sort_order = 0;
  std::vector<AreaApartment> apartments;
};

class ApartmentParametersRepository {
 public:
  explicit ApartmentParametersRepository(Database& db) : m_db(db) {}

  // Every active apartment of the association, in register order, with the values valid on `date`.
  std::vector<ApartmentParameterRow> values_at(std::int64_t tenant_id, const std::string& date);
  // One apartment's values valid on `date`.
  std::map<std::string, std::int64_t> apartment_values_at(std::int64_t tenant_id, std::int64_t apartment_id,
                                                          const std::string& date);
  // The apartment's dated values, newest first.
  std::vector<ParameterEntry> history(std::int64_t tenant_id, std::int64_t apartment_id);

  // Stores `value_e4` valid from `valid_from`: an entry starting that day is replaced, the entry
  // running through that day ends the day before, and the new one runs until the next change. The
  // first dated change of a shared key first records `baseline_e4` (default: the register's value) as
  // the value until the day before.
  void record(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& key, std::int64_t value_e4,
              const std::string& valid_from, const std::optional<std::string>& note, std::optional<std::int64_t> user_id,
              std::int64_t now, std::optional<std::int64_t> baseline_e4 = std::nullopt);
  // The register's persons, share and total surface take the values valid on `today`.
  void sync_register(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& today);

  // A register edit of the share or total surface, dated today.
  void follow_register(const ApartmentRow& before, const ApartmentRow& after, const std::string& today,
                       std::optional<std::int64_t> user_id, std::int64_t now);
  // A person declaration, dated from the first day of its month. `before` is the register's count
  // before the declaration.
  void follow_declaration(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t before, std::int64_t count,
                          const std::string& valid_from, const std::string& today, std::int64_t now);

  // Areas.
  std::vector<AreaRow> areas(std::int64_t tenant_id);
  std::optional<AreaRow> area(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create_area(std::int64_t tenant_id, const std::string& name, const std::string& kind, std::int64_t now);
  void update_area(std::int64_t tenant_id, std::int64_t id, const std::string& name, const std::string& kind);
  void set_area_apartments(std::int64_t area_id, const std::vector<std::int64_t>& apartment_ids);
  void delete_area(std::int64_t tenant_id, std::int64_t id);
  // The association's active apartments.
  std::set<std::int64_t> active_apartment_ids(std::int64_t tenant_id);
  // Another area of the association with this name (case-insensitive).
  bool area_name_taken(std::int64_t tenant_id, const std::string& name, std::optional<std::int64_t> except_id);
  // How many of the ids are active apartments of the association.
  std::int64_t count_active_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids);

 private:
  std::optional<std::int64_t> register_value_e4(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& key);
  bool has_history(std::int64_t apartment_id, const std::string& key);
  Database& m_db;
};

}  // namespace dv::store
