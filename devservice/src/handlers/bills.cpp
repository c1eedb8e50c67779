// The month's bills. Generating and deleting a month need bills.generate and a role that writes the
// lists (admin, president, secretary, accountant); the whole of either runs in the request's one
// transaction, so a refused or failed month leaves nothing behind. Staff (bills.view) read every bill
// of the association; everyone else reads the bills of the apartments they live in.
#include <cstdio>
#include <map>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/simple_pdf.h"
#include "handlers/bills_engine.h"
#include "handlers/bills_handlers.h"
#include "handlers/config_access.h"
#include "handlers/invoice_handlers.h"
#include "handlers/online_payments_handlers.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/bills_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// The calendar date of the service clock in Bucharest time, used as "today" for every repository
// query and engine call in this file.
std::string today_of(Service& service) { return domain::bucharest_date(service.clock().now()); }

// The checks run in order (signed in, member of the tenant, bills.generate, one of four roles),
// and the access is returned only after the last one.
http::TenantAccess generator(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.generate");
  http::require_role(access, {"admin", "president", "secretary", "accountant"});
  return access;
}

// Same gate as generator without the role list; it serves the read-only status and pre-generation
// checks.
http::TenantAccess checker(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.generate");
  return access;
}

struct Period {
  std::int64_t year = 0;
  std::int64_t month = 0;
};

// query_integer records its own parse errors per key; the range message is added only when that
// key has none yet, so each field reports one error, and a missing value gets the range message
// too. The dereference on return relies on throw_if_errors having stopped the request when either
// field failed.
Period query_period(const Request& req) {
  json errors = json::object();
  auto year = http::query_integer(req, "year", errors);
  auto month = http::query_integer(req, "month", errors);
  if (!errors.contains("year") && (!year || *year < 2000 || *year > 2100))
    errors["year"] = json::array({"Anul trebuie să fie între 2000 și 2100."});
  if (!errors.contains("month") && (!month || *month < 1 || *month > 12))
    errors["month"] = json::array({"Luna trebuie să fie între 1 și 12."});
  http::throw_if_errors(errors);
  return {*year, *month};
}

// Range errors come from integer_in; a missing field gets the "required" message only if
// integer_in did not already fail it. For example, year 1999 reports the range message, while no
// year at all reports "Anul este obligatoriu.".
Period body_period(const Request& req) {
  http::Body body(req);
  auto year = body.integer_in("year", 2000, 2100, "Anul trebuie să fie între 2000 și 2100.");
  auto month = body.integer_in("month", 1, 12, "Luna trebuie să fie între 1 și 12.");
  if (!year && !body.failed("year")) body.fail("year", "Anul este obligatoriu.");
  if (!month && !body.failed("month")) body.fail("month", "Luna este obligatorie.");
  body.throw_if_errors();
  return {*year, *month};
}

// The label comes from period_label: year 2024, month 3 gives "Martie 2024".
json period_json(std::int64_t year, std::int64_t month) {
  return {{"year", year}, {"month", month}, {"label", bills::period_label(year, month)}};
}


// A quantity or price as a JSON number with at most `decimals` decimals.
json rounded(double value, int decimals) {
  // Formatting to fixed decimals and parsing back rounds the value: 1.23456 with 3 decimals
  // becomes the text "1.235" and then the number 1.235.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return json::parse(buf);
}

// A bill row as JSON. Missing category id, fund and document become null, and a stored document
// path is turned into a link through document_link.
json line_json(Service& service, std::int64_t tenant_id, const store::BillLineRow& l) {
  json quantity = nullptr, unit_price = nullptr;
  if (l.quantity) {
    quantity = rounded(*l.quantity, 3);
    // The unit price is amount in lei divided by quantity, to 4 decimals: 12345 bani over 10 units
    // gives 123.45 / 10 = 12.345. A zero or negative quantity keeps the quantity but leaves
    // unit_price null, so there is never a division by zero.
    if (*l.quantity > 0) unit_price = rounded(static_cast<double>(l.amount_bani) / 100.0 / *l.quantity, 4);
  }
  return {{"id", l.id},
          {"description", l.category_name},
          {"category", {{"id", l.category_id ? json(*l.category_id) : json(nullptr)}, {"name", l.category_name}}},
          {"category_name", l.category_name},
          {"amount", lei(l.amount_bani)},
          {"distribution_method", l.distribution_method},
          {"quantity", quantity},
          {"unit", opt(l.unit)},
          {"unit_price", unit_price},
          {"fund", l.fund.empty() ? json(nullptr) : json(l.fund)},
          {"penalizable", l.penalizable},
          {"total_invoice_amount", l.total_invoice_bani ? lei(*l.total_invoice_bani) : json(nullptr)},
          {"invoice_number", opt(l.invoice_number)},
          {"provider_name", opt(l.provider_name)},
          {"document_url", l.document_path ? json(document_link(service, tenant_id, *l.document_path)) : json(nullptr)},
          {"sort_order", l.sort_order}};
}

// A bill as JSON with the given credit. The rest is clamped at zero, so an overpaid bill shows 0
// to pay. Once superseded, payable_amount is also 0 because its rest was carried into the later
// bill named in superseded_by. pending_payment is left null here; callers fill it.
json bill_json(const store::BillRow& b, domain::Bani credit) {
  const auto& m = b.money;
  const auto rest = b.rest() > 0 ? b.rest() : 0;
  const bool superseded = b.superseded_by.has_value();
  json superseded_by = nullptr;
  if (superseded)
    superseded_by = {{"id", *b.superseded_by},
                     {"period", period_json(b.superseded_year.value_or(0), b.superseded_month.value_or(0))}};
  return {{"id", b.id},
          {"period", period_json(b.year, b.month)},
          {"period_year", b.year},
          {"period_month", b.month},
          {"apartment_id", b.apartment_id},
          {"apartment",
           {{"id", b.apartment_id},
            {"number", b.apartment_number},
            {"building", opt(b.building_name)},
            {"staircase", opt(b.staircase_name)},
            {"type", b.apartment_type}}},
          {"issue_date", b.issue_date},
          {"due_date", b.due_date},
          {"status", b.status},
          {"total_amount", lei(m.expenses)},
          {"repair_fund", lei(m.repair)},
          {"rolling_fund", lei(m.rolling)},
          {"balance_brought_forward", lei(m.brought.total())},
          {"maintenance_arrears", lei(m.brought.maintenance_arrears)},
          {"funds_brought_forward", lei(m.brought.funds)},
          {"penalties_brought_forward", lei(m.brought.penalties)},
          {"penalties", lei(m.penalties)},
          {"total_due", lei(m.total_due())},
          {"total_paid", lei(b.paid.total())},
          {"amount_to_pay", lei(rest)},
          {"payable_amount", lei(superseded ? 0 : rest)},
          {"credit_balance", lei(credit)},
          {"paid",
           {{"intretinere", lei(b.paid.maintenance)},
            {"restante", lei(b.paid.arrears)},
            {"penalitati", lei(b.paid.penalties)},
            {"fond_rulment", lei(b.paid.rolling)},
            {"fond_reparatii", lei(b.paid.repair)}}},
          {"superseded_by", superseded_by},
          {"carried_forward", superseded},
          {"pending_payment", nullptr},
          {"pdf_url", "/api/v1/bills/" + std::to_string(b.id) + "/pdf"}};
}

// One page of bills, with the paging limits 50 and 500. All filters are read before a single
// throw_if_errors, so every bad parameter is reported together. A resident id narrows the query to
// that user's bills; nullopt leaves it at the whole association.
Reply bills_page(Service& service, const Request& req, const http::TenantAccess& access,
                 std::optional<std::int64_t> resident) {
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 50, 500);
  store::BillQuery q;
  q.tenant_id = access.tenant.id;
  q.today = today_of(service);
  q.year = http::query_integer(req, "year", errors);
  q.month = http::query_integer(req, "month", errors);
  q.apartment_id = http::query_integer(req, "apartment_id", errors);
  // An empty status parameter is treated as no filter.
  if (req.has_param("status") && !req.get_param_value("status").empty()) q.status = req.get_param_value("status");
  http::throw_if_errors(errors);
  q.resident_user_id = resident;
  q.offset = paging.offset();
  q.limit = paging.per_page;
  store::BillsRepository repo(service.db());
  std::int64_t total = 0;
  auto rows = repo.list(q, total);
  std::map<std::int64_t, domain::Bani> credits;
  json data = json::array();
  for (const auto& b : rows) {
    // The credit is read once per apartment and reused for other bills of the same apartment on
    // the page.
    auto it = credits.find(b.apartment_id);
    if (it == credits.end()) it = credits.emplace(b.apartment_id, repo.credit(b.apartment_id)).first;
    auto bill = bill_json(b, it->second);
    bill["pending_payment"] = pending_payment_of_bill(service.db(), b.id, service.clock().now());
    // The rows too: the printed lists are built from one read of the month.
    json lines = json::array();
    for (const auto& l : repo.lines(b.id)) lines.push_back(line_json(service, access.tenant.id, l));
    bill["line_items"] = lines;
    data.push_back(bill);
  }
  return {200, http::page_envelope(data, paging, total)};
}

// The bill when the caller may read it: staff any of the association's, others their apartments' only.
store::BillRow readable_bill(Service& service, const Request& req, http::TenantAccess& access) {
  auto caller = http::require_user(service, req);
  access = http::require_tenant(service, req, caller);
  auto bill = store::BillsRepository(service.db()).find(access.tenant.id, config::path_id(req), today_of(service));
  if (!bill) throw HttpError(404, "Lista de plată nu a fost găsită.");
  if (!config::holds(access, "bills.view")) {
    store::BillQuery q;
    q.tenant_id = access.tenant.id;
    q.today = today_of(service);
    q.apartment_id = bill->apartment_id;
    q.resident_user_id = caller.user.id;
    q.limit = 1;
    std::int64_t total = 0;
    store::BillsRepository(service.db()).list(q, total);
    if (total == 0) throw HttpError(404, "Lista de plată nu a fost găsită.");
  }
  return *bill;
}

// The sign is written apart from the magnitude, so -5 bani prints "-0,05 lei" and 123456 prints
// "1234,56 lei", with a comma before the bani.
std::string bill_lei_text(domain::Bani bani) {
  char buf[48];
  const auto magnitude = bani < 0 ? -bani : bani;
  std::snprintf(buf, sizeof buf, "%s%lld,%02lld lei", bani < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                static_cast<long long>(magnitude % 100));
  return buf;
}

}  // namespace

// The bill's issue date is today; everything else, including every refusal, happens in
// bills::generate.
Reply generate_bills(Service& service, const Request& req) {
  auto access = generator(service, req);
  const auto period = body_period(req);
  bills::GenerateAsk ask;
  ask.tenant_id = access.tenant.id;
  ask.year = period.year;
  ask.month = period.month;
  ask.issue_date = today_of(service);
  ask.now = service.clock().now();
  auto done = bills::generate(service.db(), ask);
  return {200,
          {{"data", {{"count", done.count}, {"warnings", done.warnings}, {"total_charged", lei(done.total_charged)}}},
           {"message", "Listele de plată au fost generate."}}};
}

// The reply carries how many bills delete_month removed.
Reply delete_bills_period(Service& service, const Request& req) {
  auto access = generator(service, req);
  const auto period = body_period(req);
  auto count = bills::delete_month(service.db(), access.tenant.id, period.year, period.month, today_of(service));
  return {200, {{"data", {{"count", count}}}, {"message", "Listele de plată au fost șterse."}}};
}

// The month counts as generated when at least one bill exists, and total_charged sums total_due
// over those bills.
Reply bills_generation_status(Service& service, const Request& req) {
  auto access = checker(service, req);
  const auto period = query_period(req);
  store::BillsRepository repo(service.db());
  const auto rows = repo.period(access.tenant.id, period.year, period.month, today_of(service));
  domain::Bani total = 0;
  for (const auto& b : rows) total += b.money.total_due();
  return {200,
          {{"data",
            {{"year", period.year},
             {"month", period.month},
             {"count", rows.size()},
             {"generated", !rows.empty()},
             {"total_charged", lei(total)}}}}};
}

Reply bills_generation_checks(Service& service, const Request& req) {
  auto access = checker(service, req);
  const auto period = query_period(req);
  return {200, {{"data", bills::checks(service.db(), access.tenant.id, period.year, period.month, today_of(service))}}};
}

// Needs bills.view and passes no resident, so the page spans the whole association.
Reply list_all_bills(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.view");
  return bills_page(service, req, access, std::nullopt);
}

// Always passes the caller's id, so even staff see only the bills of their own apartments here.
Reply list_my_bills(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  return bills_page(service, req, access, caller.user.id);
}

// Same shape as a list entry, including pending_payment and line_items.
Reply show_bill(Service& service, const Request& req) {
  http::TenantAccess access;
  auto bill = readable_bill(service, req, access);
  store::BillsRepository repo(service.db());
  auto data = bill_json(bill, repo.credit(bill.apartment_id));
  data["pending_payment"] = pending_payment_of_bill(service.db(), bill.id, service.clock().now());
  json lines = json::array();
  for (const auto& l : repo.lines(bill.id)) lines.push_back(line_json(service, access.tenant.id, l));
  data["line_items"] = lines;
  return {200, {{"data", data}}};
}

// Writes the PDF straight into the response. The staircase and building parts are added only when
// present, and the rest to pay follows the payable_amount rule: 0 once superseded, never negative.
void bill_pdf(Service& service, const Request& req, Response& res) {
  http::TenantAccess access;
  auto bill = readable_bill(service, req, access);
  store::BillsRepository repo(service.db());
  const auto& m = bill.money;
  std::vector<domain::PdfLine> lines = {
      {access.tenant.name, 12, true},
      {"Lista de plată " + bills::period_label(bill.year, bill.month), 16, true},
      {"Apartamentul " + bill.apartment_number + (bill.staircase_name ? ", scara " + *bill.staircase_name : "") +
           (bill.building_name ? ", " + *bill.building_name : ""),
       11, false},
      {"Emisă la " + bill.issue_date + ", scadentă la " + bill.due_date, 11, false},
      {"", 10, false},
  };
  for (const auto& l : repo.lines(bill.id)) lines.push_back({l.category_name + ": " + bill_lei_text(l.amount_bani), 11, false});
  lines.push_back({"", 10, false});
  lines.push_back({"Cheltuielile lunii: " + bill_lei_text(m.expenses), 11, false});
  lines.push_back({"Fond de reparații: " + bill_lei_text(m.repair), 11, false});
  lines.push_back({"Fond de rulment: " + bill_lei_text(m.rolling), 11, false});
  lines.push_back({"Restanță reportată: " + bill_lei_text(m.brought.total()), 11, false});
  lines.push_back({"Penalizări: " + bill_lei_text(m.penalties), 11, false});
  lines.push_back({"Total de plată: " + bill_lei_text(m.total_due()), 12, true});
  lines.push_back({"Încasat: " + bill_lei_text(bill.paid.total()), 11, false});
  lines.push_back({"Rest de plată: " + bill_lei_text(bill.superseded_by ? 0 : std::max<domain::Bani>(bill.rest(), 0)), 12, true});
  res.status = 200;
  // The month is not zero-padded: 2024, month 3, apartment 17 gives lista_plata_2024_3_ap_17.pdf.
  res.set_header("Content-Disposition", "attachment; filename=\"lista_plata_" + std::to_string(bill.year) + "_" +
                                            std::to_string(bill.month) + "_ap_" + std::to_string(bill.apartment_id) +
                                            ".pdf\"");
  res.set_content(domain::simple_pdf(lines), "application/pdf");
}

}  // namespace dv::handlers
