/*
 * Stores the distribution lines of provider invoices and answers the lookups a month's spread
 * needs: the month's invoices, the paying apartments and the members of areas, each filtered by
 * tenant. Every line read goes through one SELECT joined to its category name and one row reader,
 * so the column order of that SELECT and the reader's indexes must stay in step. Apartment lists
 * and manual amounts are stored as JSON text and turned back into vectors and maps on read. No
 * method here opens a transaction; writes run on the caller's connection.
 */
#include "store/distribution_lines_repository.h"

#include <nlohmann/json.hpp>

#include "store/id_lists.h"

namespace dv::store {

namespace {

// Parses without throwing, so a column that is not a JSON object yields an empty map; values that
// are not integers and keys stoll rejects are skipped, e.g. {"12": 500, "x": 3, "7": "a"} gives
// {12 → 500}.
std::map<std::int64_t, std::int64_t> read_manual(const std::string& text) {
  std::map<std::int64_t, std::int64_t> out;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_number_integer()) continue;
    try {
      out[std::stoll(it.key())] = it.value().get<std::int64_t>();
    } catch (...) {
    }
  }
  return out;
}

// Keys are written as decimal strings, so {12 → 500} becomes {"12":500} and an empty map becomes
// {}, the column default.
std::string write_manual(const std::map<std::int64_t, std::int64_t>& amounts) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [id, bani] : amounts) j[std::to_string(id)] = bani;
  return j.dump();
}

// The COALESCE gives an empty name when the category row is missing; the trailing space lets
// callers append a WHERE clause directly.
const char* kDistributionLineSelect =
    "SELECT l.id, l.tenant_id, l.provider_invoice_id, l.expense_category_id, l.amount_bani, l.scope_type, l.scope_id, "
    "l.scope_apartment_ids, l.method, l.parameter_key, l.utility_type_id, l.manual_amounts, l.description, "
    "l.created_at, l.updated_at, COALESCE(c.name, '') FROM distribution_lines l "
    "LEFT JOIN expense_categories c ON c.id = l.expense_category_id ";

// Indexes follow kDistributionLineSelect; the two JSON columns go through their parsers rather
// than being copied as text.
DistributionLineRow read_distribution_line_row(const Statement& st) {
  DistributionLineRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.provider_invoice_id = st.integer(2);
  r.expense_category_id = st.integer(3);
  r.amount_bani = st.integer(4);
  r.scope_type = st.text(5);
  r.scope_id = st.opt_integer(6);
  r.scope_apartment_ids = read_id_list(st.text(7));
  r.method = st.text(8);
  r.parameter_key = st.opt_text(9);
  r.utility_type_id = st.opt_integer(10);
  r.manual_amounts = read_manual(st.text(11));
  r.description = st.opt_text(12);
  r.created_at = st.integer(13);
  r.updated_at = st.integer(14);
  r.category_name = st.text(15);
  return r;
}

}  // namespace

std::vector<DistributionLineRow> DistributionLinesRepository::for_invoices(std::int64_t tenant_id,
                                                                          const std::vector<std::int64_t>& invoice_ids) {
  std::vector<DistributionLineRow> rows;
  // An empty list returns before any statement is prepared.
  if (invoice_ids.empty()) return rows;
  // One read for the whole month: the invoice identifiers travel as one JSON array parameter.
  auto st = m_db.prepare(std::string(kDistributionLineSelect) +
                         "WHERE l.tenant_id = ? AND l.provider_invoice_id IN (SELECT value FROM json_each(?)) "
                         "ORDER BY l.provider_invoice_id, l.id");
  // One JSON array parameter, expanded by json_each, carries any number of invoice ids.
  st.bind(1, tenant_id).bind(2, write_id_list(invoice_ids));
  while (st.step()) rows.push_back(read_distribution_line_row(st));
  return rows;
}

std::optional<DistributionLineRow> DistributionLinesRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kDistributionLineSelect) + "WHERE l.tenant_id = ? AND l.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  // Nothing is found when the id belongs to another tenant.
  if (!st.step()) return std::nullopt;
  return read_distribution_line_row(st);
}

std::int64_t DistributionLinesRepository::create(const DistributionLineRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO distribution_lines (tenant_id, provider_invoice_id, expense_category_id, amount_bani, scope_type, "
      "scope_id, scope_apartment_ids, method, parameter_key, utility_type_id, manual_amounts, description, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Absent optionals bind as NULL through the optional overload of bind.
  st.bind(1, r.tenant_id).bind(2, r.provider_invoice_id).bind(3, r.expense_category_id).bind(4, r.amount_bani);
  st.bind(5, r.scope_type).bind(6, r.scope_id).bind(7, write_id_list(r.scope_apartment_ids)).bind(8, r.method);
  st.bind(9, r.parameter_key).bind(10, r.utility_type_id).bind(11, write_manual(r.manual_amounts));
  st.bind(12, r.description).bind(13, r.created_at).bind(14, r.updated_at);
  st.run();
  // Reads the calling thread's connection, the same one the insert just ran on.
  return m_db.last_insert_id();
}

void DistributionLinesRepository::update(const DistributionLineRow& r) {
  auto st = m_db.prepare(
      "UPDATE distribution_lines SET expense_category_id = ?, amount_bani = ?, scope_type = ?, scope_id = ?, "
      "scope_apartment_ids = ?, method = ?, parameter_key = ?, utility_type_id = ?, manual_amounts = ?, "
      "description = ?, updated_at = ? WHERE tenant_id = ? AND id = ?");
  // The invoice and created_at are never changed; a tenant or id that matches no row changes
  // nothing and reports no error.
  st.bind(1, r.expense_category_id).bind(2, r.amount_bani).bind(3, r.scope_type).bind(4, r.scope_id);
  st.bind(5, write_id_list(r.scope_apartment_ids)).bind(6, r.method).bind(7, r.parameter_key);
  st.bind(8, r.utility_type_id).bind(9, write_manual(r.manual_amounts)).bind(10, r.description);
  st.bind(11, r.updated_at).bind(12, r.tenant_id).bind(13, r.id);
  st.run();
}

void DistributionLinesRepository::remove(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM distribution_lines WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

std::vector<SpreadUnitRow> DistributionLinesRepository::units(std::int64_t tenant_id) {
  // The same order as the invoice preview's units, so ties break alike everywhere.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, COALESCE(s.building_id, a.building_id), a.staircase_id, COALESCE(a.surface_mp, 0), "
      "COALESCE(a.shares, 0), a.person_count "
      "FROM apartments a LEFT JOIN buildings b ON b.id = a.building_id "
      "LEFT JOIN staircases s ON s.id = a.staircase_id "
      "WHERE a.tenant_id = ? AND a.is_active = 1 AND a.is_exempt = 0 "
      "ORDER BY COALESCE(b.name, ''), COALESCE(s.name, ''), CAST(a.number AS INTEGER), a.number, a.id");
  // The staircase's building wins over the apartment's own; missing surface or shares weigh as 0.
  // Casting the number sorts "2" before "10", while "10A" and "10B" both cast to 10 and fall to
  // the text, then the id.
  st.bind(1, tenant_id);
  std::vector<SpreadUnitRow> rows;
  while (st.step())
    rows.push_back({st.integer(0), st.text(1), st.opt_integer(2), st.opt_integer(3), st.real(4), st.real(5), st.integer(6)});
  return rows;
}

std::vector<std::int64_t> DistributionLinesRepository::month_invoice_ids(std::int64_t tenant_id,
                                                                        std::int64_t month_index) {
  // Numbered parameters let the one bound month index serve every comparison. Example: a 3-month
  // invoice starting November 2025 (index 24310) covers indexes 24310 to 24312, November to
  // January; a NULL distribution_months matches neither branch.
  auto st = m_db.prepare(
      "SELECT id FROM provider_invoices WHERE tenant_id = ?1 AND ("
      "(distribution_months <= 1 AND year * 12 + month - 1 = ?2) OR "
      "(distribution_months > 1 AND ?2 BETWEEN COALESCE(distribution_start_year, year) * 12 + "
      "COALESCE(distribution_start_month, month) - 1 AND COALESCE(distribution_start_year, year) * 12 + "
      "COALESCE(distribution_start_month, month) - 2 + distribution_months)) "
      "ORDER BY issue_date, invoice_number, id");
  st.bind(1, tenant_id).bind(2, month_index);
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.integer(0));
  return ids;
}

bool DistributionLinesRepository::building_exists(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT 1 FROM buildings WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  // True exactly when the tenant has that building.
  return st.step();
}

bool DistributionLinesRepository::staircase_exists(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT 1 FROM staircases WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  // True exactly when the tenant has that staircase.
  return st.step();
}

std::optional<std::vector<std::int64_t>> DistributionLinesRepository::area_members(std::int64_t tenant_id,
                                                                                  std::int64_t area_id) {
  auto exists = m_db.prepare("SELECT 1 FROM apartment_groups WHERE tenant_id = ? AND id = ?");
  exists.bind(1, tenant_id).bind(2, area_id);
  // Checking the group first tells an unknown area (nullopt) from an area with no members (empty
  // vector); the member query then filters by group alone.
  if (!exists.step()) return std::nullopt;
  auto st = m_db.prepare("SELECT apartment_id FROM apartment_group_members WHERE group_id = ? ORDER BY apartment_id");
  st.bind(1, area_id);
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.integer(0));
  return ids;
}

}  // namespace dv::store
