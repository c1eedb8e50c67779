// The distribution lines of provider invoices, and what a spread of a month reads about the
// association's apartments (with their building) and areas. Amounts are whole bani.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct DistributionLineRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t provider_invoice_id = 0;
  std::int64_t expense_category_id = 0;
  std::int64_t amount_bani = 0;
  std::string scope_type = "association";
  std::optional<std::int64_t> scope_id;
  std::vector<std::int64_t> scope_apartment_ids;
  std::string method = "per_apartment";
  std::optional<std::string> parameter_key;
  std::optional<std::int64_t> utility_type_id;
  std::map<std::int64_t, std::int64_t> manual_amounts;  // apartment id → bani
  std::optional<std::string> description;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Read with the line.
  std::string category_name;
};

// An active, paying apartment as a spread weighs it, with its building for building areas.
struct SpreadUnitRow {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::int64_t> building_id;
  std::optional<std::int64_t> staircase_id;
  double surface_mp = 0;
  double quota = 0;
  std::int64_t persons = 0;
};

class DistributionLinesRepository {
 public:
  explicit DistributionLinesRepository(Database& db) : m_db(db) {}

  // The lines of the invoices, in creation order.
  std::vector<DistributionLineRow> for_invoices(std::int64_t tenant_id, const std::vector<std::int64_t>& invoice_ids);
  std::optional<DistributionLineRow> find(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create(const DistributionLineRow& row);
  void update(const DistributionLineRow& row);
  void remove(std::int64_t tenant_id, std::int64_t id);

  // Invoices whose distribution covers the month (index = year × 12 + month − 1): single-month ones
  // of that consumption month, multi-month ones whose span holds it. Ordered by issue date, number, id.
  std::vector<std::int64_t> month_invoice_ids(std::int64_t tenant_id, std::int64_t month_index);

  // Active, non-exempt apartments in register order (the order that breaks ties).
  std::vector<SpreadUnitRow> units(std::int64_t tenant_id);
  bool building_exists(std::int64_t tenant_id, std::int64_t id);
  bool staircase_exists(std::int64_t tenant_id, std::int64_t id);
  // The members of a section or group of the association; nullopt when it has no such area.
  std::optional<std::vector<std::int64_t>> area_members(std::int64_t tenant_id, std::int64_t area_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
