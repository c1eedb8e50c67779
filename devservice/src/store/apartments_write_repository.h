// Changes to the apartment register: updates, deactivation, person declarations, the paperless
// flag, the account sheet and the staircase list. Reads go through ApartmentsRepository.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/apartments_repository.h"
#include "store/database.h"

namespace dv::store {

struct LedgerRow {
  std::int64_t id = 0;
  std::string date;
  std::string description;
  std::int64_t debit_bani = 0;
  std::int64_t credit_bani = 0;
};

struct StaircaseRow {
  std::int64_t id = 0;
  std::int64_t building_id = 0;
  std::string name;
  std::string building_name;
};

class ApartmentsWriteRepository {
 public:
  explicit ApartmentsWriteRepository(Database& db) : m_db(db) {}

  // Writes every stored field of the row (the caller merged what it was sent).
  void update(const ApartmentRow& apartment);
  void deactivate(std::int64_t tenant_id, std::int64_t id);
  void declare_persons(std::int64_t tenant_id, std::int64_t id, const std::string& period, std::int64_t count,
                       std::int64_t now);
  void set_paperless(std::int64_t tenant_id, std::int64_t id, bool paperless);
  // Active units of the association: (paperless, total).
  std::pair<std::int64_t, std::int64_t> paperless_counts(std::int64_t tenant_id);

  // Another active unit of the association with this number (case-insensitive) on the same staircase,
  // or, when neither has one, in the same building.
  bool number_taken(std::int64_t tenant_id, const std::string& number, std::optional<std::int64_t> staircase_id,
                    std::optional<std::int64_t> building_id, std::optional<std::int64_t> except_id);

  std::vector<StaircaseRow> staircases(std::int64_t tenant_id);
  std::optional<StaircaseRow> staircase(std::int64_t tenant_id, std::int64_t id);
  bool building_exists(std::int64_t tenant_id, std::int64_t id);

  void add_ledger_entry(std::int64_t tenant_id, std::int64_t apartment_id, const LedgerRow& entry);
  std::vector<LedgerRow> ledger(std::int64_t tenant_id, std::int64_t apartment_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
