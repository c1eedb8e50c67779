// What closing a month reads besides the bills: the apartments that get a list, the checks on their
// data, the month's readings, the accounting months, and the association's staff and payroll.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct BillableUnit {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::string> building;
  std::optional<std::string> staircase;
  std::string type = "apartment";
};

struct BuildingShares {
  std::int64_t building_id = 0;
  std::string name;
  double shares = 0;
};

struct UnitRef {
  std::int64_t id = 0;
  std::string number;
};

struct ReadingsProgress {
  std::int64_t total_with_meters = 0;
  std::int64_t submitted = 0;
  std::vector<UnitRef> missing;
};

struct AccountingPeriodRow {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string status;
  std::optional<std::int64_t> closed_at;
};

struct EmployeeRow {
  std::int64_t id = 0;
  std::string first_name;
  std::string last_name;
  std::optional<std::string> position;
  std::string contract_type;
  std::int64_t monthly_salary_bani = 0;
  bool is_active = true;
};

struct PayrollRow {
  std::int64_t id = 0;
  std::int64_t employee_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t gross_bani = 0;
  std::string first_name;
  std::string last_name;
};

class BillingMonthRepository {
 public:
  explicit BillingMonthRepository(Database& db) : m_db(db) {}

  // Active, non-exempt apartments in register order, with the names a bill keeps.
  std::vector<BillableUnit> billable(std::int64_t tenant_id);
  std::int64_t active_count(std::int64_t tenant_id);
  // Σ shares of the active apartments of each building.
  std::vector<BuildingShares> shares_by_building(std::int64_t tenant_id);
  // Active apartments with an active meter of the type and no reading of it for the month.
  std::vector<UnitRef> without_reading(std::int64_t tenant_id, std::int64_t utility_type_id, std::int64_t year,
                                       std::int64_t month);
  ReadingsProgress readings_progress(std::int64_t tenant_id, std::int64_t year, std::int64_t month);

  std::vector<AccountingPeriodRow> periods(std::int64_t tenant_id, std::int64_t year);
  std::optional<std::string> period_status(std::int64_t tenant_id, std::int64_t year, std::int64_t month);
  void set_period_status(std::int64_t tenant_id, std::int64_t year, std::int64_t month, const std::string& status,
                         std::optional<std::int64_t> closed_at);

  // The accounts living in the apartment: who a bill's notice goes to.
  std::vector<std::int64_t> resident_users(std::int64_t apartment_id);

  std::vector<EmployeeRow> employees(std::int64_t tenant_id, bool active_only);
  std::int64_t add_employee(std::int64_t tenant_id, const EmployeeRow& row);
  std::vector<PayrollRow> payroll(std::int64_t tenant_id, std::int64_t year, std::int64_t month);
  void set_payroll(std::int64_t tenant_id, std::int64_t employee_id, std::int64_t year, std::int64_t month,
                   std::int64_t gross_bani);

 private:
  Database& m_db;
};

}  // namespace dv::store
