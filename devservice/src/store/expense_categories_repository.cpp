/*
 * Reads and writes an association's utility types and expense categories through prepared
 * statements on the shared Database, and every query is filtered by tenant_id. Category rows are
 * read through one column list and one reader, so the SELECT in kCategoryColumns and the indexes
 * in read_category must change together. The two identifier lists are stored as JSON text,
 * converted by read_id_list and write_id_list on the way in and out. The count helpers tell a
 * caller how many of a set of staircase or apartment ids belong to the association.
 */
#include "store/expense_categories_repository.h"

#include <set>

#include "store/id_lists.h"

namespace dv::store {

namespace {

// Ends with a space so a WHERE clause can be appended directly. The order of the columns here
// fixes the indexes that read_category uses.
const char* kCategoryColumns =
    "SELECT id, tenant_id, name, distribution_method, utility_type_id, tariff, is_active, display_order, "
    "staircase_ids, excluded_apartment_ids, group_name, default_scope_type, is_fund, penalizable "
    "FROM expense_categories ";

ExpenseCategoryRow read_category(Statement& st) {
  ExpenseCategoryRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.name = st.text(2);
  r.distribution_method = st.text(3);
  r.utility_type_id = st.opt_integer(4);
  r.tariff = st.opt_real(5);
  r.is_active = st.integer(6) != 0;
  r.display_order = st.integer(7);
  // A malformed or non-array text reads as an empty list rather than failing the whole row.
  r.staircase_ids = read_id_list(st.text(8));
  r.excluded_apartment_ids = read_id_list(st.text(9));
  r.group_name = st.opt_text(10);
  r.default_scope_type = st.text(11);
  r.is_fund = st.integer(12) != 0;
  r.penalizable = st.integer(13) != 0;
  return r;
}

std::int64_t count_in(Database& db, const char* table, std::int64_t tenant_id, const std::vector<std::int64_t>& ids) {
  // Duplicates are dropped first, so a repeated id is counted once. For example, ids {7, 3, 7}
  // become {3, 7}, which gives the placeholders "?,?" bound at 2 and 3, and the result is 2 when
  // both belong to the tenant.
  std::set<std::int64_t> unique(ids.begin(), ids.end());
  // An empty list answers 0 without running any query.
  if (unique.empty()) return 0;
  std::string placeholders;
  for (size_t i = 0; i < unique.size(); ++i) placeholders += i ? ",?" : "?";
  // The table name is spliced into the SQL text, while the tenant and the ids are bound. Only the
  // fixed names passed by count_staircases and count_apartments reach this point.
  auto st = db.prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE tenant_id = ? AND id IN (" +
                       placeholders + ")");
  st.bind(1, tenant_id);
  int i = 2;
  for (auto id : unique) st.bind(i++, id);
  st.step();
  return st.integer(0);
}

}  // namespace

std::int64_t ExpenseCategoriesRepository::create_utility_type(const UtilityTypeRow& row) {
  auto st = m_db.prepare("INSERT INTO utility_types (tenant_id, name, unit) VALUES (?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.name).bind(3, row.unit);
  st.run();
  // The id is read from the same connection right after the insert runs.
  return m_db.last_insert_id();
}

std::vector<UtilityTypeRow> ExpenseCategoriesRepository::utility_types(std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT id, tenant_id, name, unit FROM utility_types WHERE tenant_id = ? ORDER BY id");
  st.bind(1, tenant_id);
  std::vector<UtilityTypeRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.integer(1), st.text(2), st.opt_text(3)});
  return rows;
}

std::optional<UtilityTypeRow> ExpenseCategoriesRepository::utility_type(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT id, tenant_id, name, unit FROM utility_types WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return UtilityTypeRow{st.integer(0), st.integer(1), st.text(2), st.opt_text(3)};
}

std::vector<ExpenseCategoryRow> ExpenseCategoriesRepository::list(std::int64_t tenant_id) {
  // Equal display orders fall back to name and then id, so the listing order is stable.
  auto st = m_db.prepare(std::string(kCategoryColumns) + "WHERE tenant_id = ? ORDER BY display_order, name, id");
  st.bind(1, tenant_id);
  std::vector<ExpenseCategoryRow> rows;
  while (st.step()) rows.push_back(read_category(st));
  return rows;
}

std::optional<ExpenseCategoryRow> ExpenseCategoriesRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kCategoryColumns) + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_category(st);
}

std::int64_t ExpenseCategoriesRepository::create(const ExpenseCategoryRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO expense_categories (tenant_id, name, distribution_method, utility_type_id, tariff, is_active, "
      "display_order, staircase_ids, excluded_apartment_ids, group_name, default_scope_type, is_fund, penalizable) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.name).bind(3, r.distribution_method).bind(4, r.utility_type_id);
  st.bind(5, r.tariff).bind(6, r.is_active).bind(7, r.display_order).bind(8, write_id_list(r.staircase_ids));
  st.bind(9, write_id_list(r.excluded_apartment_ids)).bind(10, r.group_name).bind(11, r.default_scope_type);
  st.bind(12, r.is_fund).bind(13, r.penalizable);
  st.run();
  return m_db.last_insert_id();
}

// Only a row whose id and tenant_id both match is changed. Any other pair changes no row, and
// tenant_id itself is never rewritten.
void ExpenseCategoriesRepository::update(const ExpenseCategoryRow& r) {
  auto st = m_db.prepare(
      "UPDATE expense_categories SET name = ?, distribution_method = ?, utility_type_id = ?, tariff = ?, "
      "is_active = ?, display_order = ?, staircase_ids = ?, excluded_apartment_ids = ?, group_name = ?, "
      "default_scope_type = ?, is_fund = ?, penalizable = ? WHERE id = ? AND tenant_id = ?");
  st.bind(1, r.name).bind(2, r.distribution_method).bind(3, r.utility_type_id).bind(4, r.tariff);
  st.bind(5, r.is_active).bind(6, r.display_order).bind(7, write_id_list(r.staircase_ids));
  st.bind(8, write_id_list(r.excluded_apartment_ids)).bind(9, r.group_name).bind(10, r.default_scope_type);
  st.bind(11, r.is_fund).bind(12, r.penalizable).bind(13, r.id).bind(14, r.tenant_id);
  st.run();
}

std::int64_t ExpenseCategoriesRepository::max_order(std::int64_t tenant_id) {
  // COALESCE turns the NULL that MAX gives over no rows into 0, so an association with no
  // categories answers 0.
  auto st = m_db.prepare("SELECT COALESCE(MAX(display_order), 0) FROM expense_categories WHERE tenant_id = ?");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

std::int64_t ExpenseCategoriesRepository::count_staircases(std::int64_t tenant_id,
                                                           const std::vector<std::int64_t>& ids) {
  return count_in(m_db, "staircases", tenant_id, ids);
}

std::int64_t ExpenseCategoriesRepository::count_apartments(std::int64_t tenant_id,
                                                           const std::vector<std::int64_t>& ids) {
  return count_in(m_db, "apartments", tenant_id, ids);
}

}  // namespace dv::store
