/*
 * Queries for running a billing month: which units are charged, how shares split across buildings,
 * which meters lack the month's readings, each month's period status, and employees with their
 * payroll. Every query except resident_users is scoped by tenant_id. Period status and payroll are
 * upserts keyed by the period, so repeating a call overwrites instead of duplicating. A unit's
 * building is its own building_id or, failing that, the building of its staircase.
 */
#include "store/billing_month_repository.h"

namespace dv::store {

std::vector<BillableUnit> BillingMonthRepository::billable(std::int64_t tenant_id) {
  // Inactive and exempt units are left out. Within a building and staircase, numbers sort by their
  // leading integer and then as text: CAST("12b" AS INTEGER) is 12, so "2" precedes "10" and "12"
  // precedes "12b"; numbers with no leading digits cast to 0 and come first.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, COALESCE(b.name, sb.name), s.name, a.type FROM apartments a "
      "LEFT JOIN staircases s ON s.id = a.staircase_id LEFT JOIN buildings b ON b.id = a.building_id "
      "LEFT JOIN buildings sb ON sb.id = s.building_id "
      "WHERE a.tenant_id = ? AND a.is_active = 1 AND a.is_exempt = 0 "
      "ORDER BY COALESCE(a.building_id, s.building_id), a.staircase_id, CAST(a.number AS INTEGER), a.number, a.id");
  st.bind(1, tenant_id);
  std::vector<BillableUnit> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1), st.opt_text(2), st.opt_text(3), st.text(4)});
  return out;
}

std::int64_t BillingMonthRepository::active_count(std::int64_t tenant_id) {
  // Counts exempt units too, unlike billable.
  auto st = m_db.prepare("SELECT COUNT(*) FROM apartments WHERE tenant_id = ? AND is_active = 1");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

std::vector<BuildingShares> BillingMonthRepository::shares_by_building(std::int64_t tenant_id) {
  // The inner join drops buildings with no active unit, and units with neither a building nor a
  // staircase match no building. Exempt units count here; SUM skips NULL shares and COALESCE gives
  // 0.0 when every share is NULL.
  auto st = m_db.prepare(
      "SELECT b.id, b.name, COALESCE(SUM(a.shares), 0) FROM buildings b JOIN apartments a ON a.tenant_id = b.tenant_id "
      "AND a.is_active = 1 AND COALESCE(a.building_id, (SELECT building_id FROM staircases WHERE id = a.staircase_id)) "
      "= b.id WHERE b.tenant_id = ? GROUP BY b.id ORDER BY b.id");
  st.bind(1, tenant_id);
  std::vector<BuildingShares> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1), st.real(2)});
  return out;
}

std::vector<UnitRef> BillingMonthRepository::without_reading(std::int64_t tenant_id, std::int64_t utility_type_id,
                                                              std::int64_t year, std::int64_t month) {
  // Only active meters of the given utility on active, non-exempt units are checked; DISTINCT
  // folds a unit with several unread meters into one entry.
  auto st = m_db.prepare(
      "SELECT DISTINCT a.id, a.number FROM meters m JOIN apartments a ON a.id = m.apartment_id "
      "WHERE m.tenant_id = ?1 AND m.utility_type_id = ?2 AND m.is_active = 1 AND a.is_active = 1 AND a.is_exempt = 0 "
      "AND NOT EXISTS (SELECT 1 FROM meter_readings r WHERE r.meter_id = m.id AND r.period_year = ?3 AND "
      "r.period_month = ?4) ORDER BY a.id");
  st.bind(1, tenant_id).bind(2, utility_type_id).bind(3, year).bind(4, month);
  std::vector<UnitRef> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1)});
  return out;
}

ReadingsProgress BillingMonthRepository::readings_progress(std::int64_t tenant_id, std::int64_t year,
                                                           std::int64_t month) {
  // An apartment has submitted when every active meter it has holds the month's reading.
  auto st = m_db.prepare(
      "SELECT a.id, a.number, SUM(CASE WHEN EXISTS (SELECT 1 FROM meter_readings r WHERE r.meter_id = m.id AND "
      "r.period_year = ?2 AND r.period_month = ?3) THEN 0 ELSE 1 END) FROM apartments a JOIN meters m ON "
      "m.apartment_id = a.id AND m.is_active = 1 WHERE a.tenant_id = ?1 AND a.is_active = 1 GROUP BY a.id "
      "ORDER BY a.staircase_id, CAST(a.number AS INTEGER), a.number");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  ReadingsProgress out;
  while (st.step()) {
    ++out.total_with_meters;
    // Example: a unit with 3 active meters of which 2 hold readings has a SUM of 1 and goes to
    // missing.
    if (st.integer(2) == 0) ++out.submitted;
    else out.missing.push_back({st.integer(0), st.text(1)});
  }
  return out;
}

std::vector<AccountingPeriodRow> BillingMonthRepository::periods(std::int64_t tenant_id, std::int64_t year) {
  // Months without a stored row do not appear in the result.
  auto st = m_db.prepare(
      "SELECT period_year, period_month, status, closed_at FROM accounting_periods WHERE tenant_id = ? AND "
      "period_year = ? ORDER BY period_month");
  st.bind(1, tenant_id).bind(2, year);
  std::vector<AccountingPeriodRow> out;
  while (st.step()) out.push_back({st.integer(0), st.integer(1), st.text(2), st.opt_integer(3)});
  return out;
}

std::optional<std::string> BillingMonthRepository::period_status(std::int64_t tenant_id, std::int64_t year,
                                                                  std::int64_t month) {
  auto st = m_db.prepare(
      "SELECT status FROM accounting_periods WHERE tenant_id = ? AND period_year = ? AND period_month = ?");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  // No stored row for the month gives nullopt, distinct from any stored status.
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void BillingMonthRepository::set_period_status(std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                                               const std::string& status, std::optional<std::int64_t> closed_at) {
  // The upsert on (tenant_id, period_year, period_month) overwrites closed_at too, so passing
  // nullopt clears a stored closing time.
  auto st = m_db.prepare(
      "INSERT INTO accounting_periods (tenant_id, period_year, period_month, status, closed_at) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT (tenant_id, period_year, period_month) DO UPDATE SET status = excluded.status, "
      "closed_at = excluded.closed_at");
  st.bind(1, tenant_id).bind(2, year).bind(3, month).bind(4, status).bind(5, closed_at);
  st.run();
}

std::vector<std::int64_t> BillingMonthRepository::resident_users(std::int64_t apartment_id) {
  // Filters by apartment id only. Resident records not linked to an account and those with status
  // 'rejected' are skipped; DISTINCT lists a user linked through several records once.
  auto st = m_db.prepare(
      "SELECT DISTINCT user_id FROM residents WHERE apartment_id = ? AND user_id IS NOT NULL AND status <> 'rejected'");
  st.bind(1, apartment_id);
  std::vector<std::int64_t> out;
  while (st.step()) out.push_back(st.integer(0));
  return out;
}

std::vector<EmployeeRow> BillingMonthRepository::employees(std::int64_t tenant_id, bool active_only) {
  auto st = m_db.prepare(
      "SELECT id, first_name, last_name, position, contract_type, monthly_salary_bani, is_active FROM employees "
      "WHERE tenant_id = ? AND (? = 0 OR is_active = 1) ORDER BY last_name, first_name, id");
  st.bind(1, tenant_id).bind(2, active_only);
  std::vector<EmployeeRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.text(1), st.text(2), st.opt_text(3), st.text(4), st.integer(5), st.integer(6) != 0});
  return out;
}

std::int64_t BillingMonthRepository::add_employee(std::int64_t tenant_id, const EmployeeRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO employees (tenant_id, first_name, last_name, position, contract_type, monthly_salary_bani, "
      "is_active) VALUES (?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, r.first_name).bind(3, r.last_name).bind(4, r.position).bind(5, r.contract_type);
  st.bind(6, r.monthly_salary_bani).bind(7, r.is_active);
  st.run();
  return m_db.last_insert_id();
}

std::vector<PayrollRow> BillingMonthRepository::payroll(std::int64_t tenant_id, std::int64_t year, std::int64_t month) {
  auto st = m_db.prepare(
      "SELECT p.id, p.employee_id, p.period_year, p.period_month, p.gross_bani, e.first_name, e.last_name "
      "FROM payroll_items p JOIN employees e ON e.id = p.employee_id WHERE p.tenant_id = ? AND p.period_year = ? "
      "AND p.period_month = ? ORDER BY e.last_name, e.first_name, p.id");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  std::vector<PayrollRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4), st.text(5), st.text(6)});
  return out;
}

void BillingMonthRepository::set_payroll(std::int64_t tenant_id, std::int64_t employee_id, std::int64_t year,
                                         std::int64_t month, std::int64_t gross_bani) {
  // The conflict key is (employee_id, period_year, period_month), so a second call for the same
  // month replaces gross_bani; tenant_id is written only by the first insert.
  auto st = m_db.prepare(
      "INSERT INTO payroll_items (tenant_id, employee_id, period_year, period_month, gross_bani) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT (employee_id, period_year, period_month) DO UPDATE SET gross_bani = excluded.gross_bani");
  st.bind(1, tenant_id).bind(2, employee_id).bind(3, year).bind(4, month).bind(5, gross_bani);
  st.run();
}

}  // namespace dv::store
