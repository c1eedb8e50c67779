// The small reads around closing a month: the month's readings progress, the accounting months, what
// the month's lists charged, the association's staff and payroll, and whether residents can pay online.
#include "app/service.h"
#include "domain/clock.h"
#include "handlers/bills_handlers.h"
#include "handlers/config_access.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/query.h"
#include "store/association_repository.h"
#include "store/billing_month_repository.h"
#include "store/bills_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Staff who hold one of the keys.
http::TenantAccess staff_with(Service& service, const Request& req, std::initializer_list<const char*> keys) {
  // The access of the first held key is returned; holding none gives 403.
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  for (const char* key : keys)
    if (config::holds(access, key)) return access;
  throw HttpError(403, config::kRefused);
}

// The year must be within 2000–2100. With month_required false, month is not range-checked and
// comes back as 0 when absent.
std::pair<std::int64_t, std::int64_t> year_month(const Request& req, bool month_required = true) {
  json errors = json::object();
  auto year = http::query_integer(req, "year", errors);
  auto month = http::query_integer(req, "month", errors);
  if (!errors.contains("year") && (!year || *year < 2000 || *year > 2100))
    errors["year"] = json::array({"Anul trebuie să fie între 2000 și 2100."});
  if (month_required && !errors.contains("month") && (!month || *month < 1 || *month > 12))
    errors["month"] = json::array({"Luna trebuie să fie între 1 și 12."});
  http::throw_if_errors(errors);
  return {*year, month.value_or(0)};
}

}  // namespace

// Open to staff holding any one of three keys: generating bills, validating meters or managing
// meters.
Reply readings_progress(Service& service, const Request& req) {
  auto access = staff_with(service, req, {"bills.generate", "meters.validate", "meters.manage"});
  auto [year, month] = year_month(req);
  auto p = store::BillingMonthRepository(service.db()).readings_progress(access.tenant.id, year, month);
  json missing = json::array();
  for (const auto& u : p.missing) missing.push_back({{"apartment_id", u.id}, {"number", u.number}});
  return {200,
          {{"data",
            {{"year", year},
             {"month", month},
             {"total_with_meters", p.total_with_meters},
             {"submitted", p.submitted},
             {"missing_count", p.missing.size()},
             {"missing", missing}}}}};
}

Reply list_accounting_periods(Service& service, const Request& req) {
  auto access = staff_with(service, req, {"bills.generate", "accounting.view"});
  // Only the year is used here; a month in the query is ignored.
  auto [year, month] = year_month(req, false);
  (void)month;
  // Every month of the year: the stored state, else open.
  auto stored = store::BillingMonthRepository(service.db()).periods(access.tenant.id, year);
  json data = json::array();
  // Twelve entries are always returned. A stored row overrides the default "open"; if several rows
  // share a month, the last one wins.
  for (std::int64_t m = 1; m <= 12; ++m) {
    json item = {{"year", year}, {"month", m}, {"status", "open"}, {"closed_at", nullptr}};
    for (const auto& p : stored)
      if (p.month == m) {
        item["status"] = p.status;
        // closed_at is formatted in Bucharest time, or null when the stored month has none.
        item["closed_at"] = p.closed_at ? json(domain::format_bucharest(*p.closed_at)) : json(nullptr);
      }
    data.push_back(item);
  }
  return {200, {{"data", data}}};
}

Reply monthly_info(Service& service, const Request& req) {
  auto access = staff_with(service, req, {"bills.generate", "bills.view", "reports.financial"});
  auto [year, month] = year_month(req);
  const auto today = domain::bucharest_date(service.clock().now());
  auto rows = store::BillsRepository(service.db()).period(access.tenant.id, year, month, today);
  // All sums are accumulated in bani and converted by lei only in the reply.
  domain::Bani charged = 0, expenses = 0, funds = 0, paid = 0, outstanding = 0;
  for (const auto& b : rows) {
    charged += b.money.total_due();
    expenses += b.money.expenses;
    funds += b.money.repair + b.money.rolling;
    paid += b.paid.total();
    // Charged, expenses, funds and paid include superseded bills. Outstanding counts only bills
    // that are not superseded and still owe, so an overpaid bill never lowers it.
    if (!b.superseded_by && b.rest() > 0) outstanding += b.rest();
  }
  return {200,
          {{"data",
            {{"year", year},
             {"month", month},
             {"bills_count", rows.size()},
             {"total_charged", lei(charged)},
             {"total_expenses", lei(expenses)},
             {"total_funds", lei(funds)},
             {"total_paid", lei(paid)},
             {"total_outstanding", lei(outstanding)}}}}};
}

Reply list_employees(Service& service, const Request& req) {
  auto access = staff_with(service, req, {"employees.view", "bills.generate"});
  // Only "true" or "1" filters to active employees. Any other value, such as "yes", lists all.
  const auto active_only = req.has_param("active_only") && (req.get_param_value("active_only") == "true" ||
                                                            req.get_param_value("active_only") == "1");
  json data = json::array();
  for (const auto& e : store::BillingMonthRepository(service.db()).employees(access.tenant.id, active_only))
    data.push_back({{"id", e.id},
                    {"first_name", e.first_name},
                    {"last_name", e.last_name},
                    {"position", e.position ? json(*e.position) : json(nullptr)},
                    {"contract_type", e.contract_type},
                    {"monthly_salary", lei(e.monthly_salary_bani)},
                    {"is_active", e.is_active}});
  return {200, {{"data", data}}};
}

Reply list_payroll(Service& service, const Request& req) {
  auto access = staff_with(service, req, {"employees.view", "bills.generate"});
  auto [year, month] = year_month(req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 50, 500);
  http::throw_if_errors(errors);
  auto rows = store::BillingMonthRepository(service.db()).payroll(access.tenant.id, year, month);
  json data = json::array();
  // Paging is done in memory over the whole month's payroll. With 30 rows and offset 50, from and
  // to are both 30, so data is empty and total stays 30.
  const auto from = std::min<std::int64_t>(paging.offset(), static_cast<std::int64_t>(rows.size()));
  const auto to = std::min<std::int64_t>(from + paging.per_page, static_cast<std::int64_t>(rows.size()));
  for (auto i = from; i < to; ++i) {
    const auto& p = rows[i];
    data.push_back({{"id", p.id},
                    {"employee_id", p.employee_id},
                    {"employee", {{"id", p.employee_id}, {"first_name", p.first_name}, {"last_name", p.last_name}}},
                    {"period_year", p.year},
                    {"period_month", p.month},
                    {"gross_amount", lei(p.gross_bani)}});
  }
  return {200, http::page_envelope(data, paging, static_cast<std::int64_t>(rows.size()))};
}

// Any member of the tenant may ask; no permission key is checked.
Reply online_payments_available(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  const auto row = store::AssociationRepository(service.db()).online_payments(access.tenant.id);
  // Online payment is available only when it is enabled and a non-empty merchant id is stored.
  const bool available = row.enabled && row.merchant_id && !row.merchant_id->empty();
  return {200, {{"data", {{"online_payments_available", available}}}}};
}

}  // namespace dv::handlers
