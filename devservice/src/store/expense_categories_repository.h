// The expense columns of an association's payment list and the meter types they read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct UtilityTypeRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string name;
  std::optional<std::string> unit;
};

struct ExpenseCategoryRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string name;
  std::string distribution_method = "per_apartment";
  std::optional<std::int64_t> utility_type_id;
  std::optional<double> tariff;
  bool is_active = true;
  std::int64_t display_order = 0;
  std::vector<std::int64_t> staircase_ids;
  std::vector<std::int64_t> excluded_apartment_ids;
  std::optional<std::string> group_name;
  std::string default_scope_type = "association";
  bool is_fund = false;
  bool penalizable = true;
};

class ExpenseCategoriesRepository {
 public:
  explicit ExpenseCategoriesRepository(Database& db) : m_db(db) {}

  std::int64_t create_utility_type(const UtilityTypeRow& row);
  std::vector<UtilityTypeRow> utility_types(std::int64_t tenant_id);
  std::optional<UtilityTypeRow> utility_type(std::int64_t tenant_id, std::int64_t id);

  // Every column of the association, hidden ones too, by display order then name.
  std::vector<ExpenseCategoryRow> list(std::int64_t tenant_id);
  std::optional<ExpenseCategoryRow> find(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create(const ExpenseCategoryRow& row);
  void update(const ExpenseCategoryRow& row);
  std::int64_t max_order(std::int64_t tenant_id);

  // How many of the identifiers are staircases / apartments of the association.
  std::int64_t count_staircases(std::int64_t tenant_id, const std::vector<std::int64_t>& ids);
  std::int64_t count_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids);

 private:
  Database& m_db;
};

}  // namespace dv::store
