// The home screen's summaries, computed on every call from the stored records: the administrator's
// key figures and required actions, and the resident's own apartment. Nothing is cached, so a write
// elsewhere shows on the next read (`fresh` needs no special path).
#include <algorithm>

#include "handlers/dashboard_handlers.h"
#include "handlers/dashboard_ledger.h"
#include "http/query.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace dashboard;

namespace {

// Builds one required-action entry for the admin home screen. `params` defaults to an empty
// object, so `route_params` is an object even when the route needs nothing.
json action(const char* key, const char* severity, const std::string& title, const std::string& detail,
            std::int64_t count, const char* route, json params = json::object()) {
  return {{"key", key}, {"severity", severity}, {"title", title}, {"detail", detail},
          {"count", count}, {"route", route}, {"route_params", params}};
}

// Splits the amount into whole lei and two-digit cents. For example, -123456789 bani gives
// "1234567" whole lei and 89 cents, which becomes "-1.234.567,89".
std::string lei_text(std::int64_t bani) {
  // Romanian money text: thousands with dots, two decimals after a comma.
  const bool negative = bani < 0;
  auto v = negative ? -bani : bani;
  auto whole = std::to_string(v / 100);
  // Dots are inserted from the right end towards the left, so the positions still to be visited
  // keep their index. For "1234567", the dot goes in at 4 to give "1234.567", then at 1 to give
  // "1.234.567", and the loop stops at -2.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ".");
  // A cent value under 10 gets a leading zero below, so 5 cents prints as ",05".
  const auto cents = v % 100;
  return (negative ? "-" : "") + whole + "," + (cents < 10 ? "0" : "") + std::to_string(cents);
}

}  // namespace

// Builds the administrator's key figures and actions from one read of the debts and one read of
// the month sums; every figure is computed on this call.
Reply dashboard_admin(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Throws 403 for roles outside the staff set before any figure is read.
  require_staff(access);
  const auto tenant = access.tenant.id;
  const auto day = today_date(service);
  const auto month = working_month(day);
  const auto previous = month.plus(-1);
  store::DashboardRepository repo(service.db());

  const auto debts = read_debts(repo, tenant, day);
  // The range starts on the previous month's first day, so this one query returns the rows for
  // both months this handler compares.
  const auto sums = repo.month_sums(tenant, previous.first_day());
  // A month with no row gives a value-initialized row, so its sums read as zero and no lookup can
  // fail.
  auto sum_of = [&](const domain::Month& m) {
    auto it = sums.find(m.key());
    return it == sums.end() ? store::MonthSumsRow{} : it->second;
  };
  const auto now_sums = sum_of(month);
  const auto last_sums = sum_of(previous);

  // The apartment count is the number of active units that `read_debts` loaded, including those in
  // credit.
  json kpis = {{"apartments", static_cast<std::int64_t>(debts.units.size())},
               {"outstanding_total", lei_amount(debts.outstanding_bani)},
               {"debtor_apartments", debts.debtors},
               {"billed_this_month", lei_amount(now_sums.debit_bani)},
               {"collected_this_month", lei_amount(now_sums.credit_bani)},
               {"collected_last_month", lei_amount(last_sums.credit_bani)},
               {"supplier_debt", lei_amount(repo.supplier_debt(tenant))},
               // No cash book is kept yet: null says so rather than a zero balance.
               {"cash_balance", nullptr},
               // Fund balances need the funds' movements, which are not kept yet: no fund is listed.
               {"fund_balances", json::object()}};
  // The paid share of last month's lists: what the debtors still owe of its charges is unpaid.
  kpis["collection_rate_last_month"] =
      last_sums.debit_bani > 0 ? json(percent(last_sums.debit_bani - debts.unpaid_in(previous), last_sums.debit_bani))
                               : json(nullptr);
  // The bank balance is optional; when the repository has none, the figure is sent as null rather
  // than zero.
  const auto bank = repo.bank_balance(tenant);
  kpis["bank_balance"] = bank ? lei_amount(*bank) : json(nullptr);

  // Required actions, most urgent first.
  json actions = json::array();
  // These counters hold the number of apartments with charges older than 90 days and the total
  // still unpaid on those old charges only.
  std::int64_t old_units = 0, old_bani = 0;
  for (const auto& [id, list] : debts.unpaid) {
    std::int64_t owed = 0;
    for (const auto& c : list)
      if (domain::days_between(c.date, day) > 90) owed += c.unpaid_bani;
    if (owed > 0) {
      // Each apartment counts once, however many of its charges are old.
      ++old_units;
      old_bani += owed;
    }
  }
  // The same period parameters go to both the bill-generation action and the closing action, so
  // both routes open on the working month.
  const json period_params = {{"year", month.year}, {"month", month.month}};
  // The actions are pushed in the order danger, warning, warning, info, which gives the list its
  // urgency order.
  if (old_units > 0)
    actions.push_back(action("debts_over_90_days", "danger", "Restanțe mai vechi de 90 de zile",
                             lei_text(old_bani) + " lei sunt restanți de peste 90 de zile.", old_units,
                             "/reports-debtors"));
  // No debit booked in the working month is taken to mean its payment lists were not generated;
  // the count is always 1.
  if (now_sums.debit_bani == 0)
    actions.push_back(action("bills_not_generated", "warning", "Listele lunii nu sunt generate",
                             "Lunii " + month.label() + " nu i s-a generat încă lista de plată.", 1,
                             "/admin/generate-bills", period_params));
  // The count sent is the number of overdue supplier invoices that the repository reports for
  // today's date.
  if (const auto overdue = repo.overdue_supplier_invoices(tenant, day); overdue > 0)
    actions.push_back(action("supplier_invoices_overdue", "warning", "Facturi de furnizor cu scadența depășită",
                             "Facturi neachitate integral după data scadenței.", overdue, "/admin/provider-payments"));
  // Accounting months cannot be closed yet, so the working month always waits for its closing.
  actions.push_back(action("period_not_closed", "info", "Luna de lucru nu e închisă",
                           "Luna " + month.label() + " așteaptă închiderea contabilă.", 1, "/accounting/periods",
                           period_params));

  // `as_of` stamps the moment these figures were computed.
  return {200,
          {{"data",
            {{"kpis", kpis},
             {"actions", actions},
             {"period", {{"year", month.year}, {"month", month.month}, {"label", month.label()}}},
             {"as_of", service.now_text()}}}}};
}

// Builds the resident's summary. Unlike the admin view it does not require staff, so any member of
// the association reaches it, and the role only limits which apartment may be named.
Reply dashboard_resident(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  const auto tenant = access.tenant.id;
  store::DashboardRepository repo(service.db());
  json errors = json::object();
  const auto asked = http::query_integer(req, "apartment_id", errors);
  // A non-integer `apartment_id` ends the call with 422 and the field errors before any apartment
  // is read.
  if (!errors.empty()) throw HttpError(422, "Datele trimise nu sunt valide.", errors);

  // A resident reads the apartments they live in; staff may name any apartment of the association.
  const auto mine = repo.apartments_of(tenant, caller.user.id);
  // Platform administrators and every role other than "resident" may name any active apartment of
  // the association.
  const bool resident = !access.platform_admin && access.role == "resident";
  // Without `apartment_id`, the figures add up every apartment linked to the caller. A caller with
  // none gets zero totals, empty lists and a null apartment.
  std::vector<std::int64_t> chosen = mine;
  const auto units = repo.active_units(tenant);
  if (asked) {
    const bool exists = std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.id == *asked; });
    const bool own = std::find(mine.begin(), mine.end(), *asked) != mine.end();
    // An unknown apartment and another resident's apartment both get the same 404.
    if (!exists || (resident && !own)) throw HttpError(404, "Apartamentul nu a fost găsit.");
    chosen = {*asked};
  }

  // A positive balance is debt and a negative one is credit. For example, -1500 bani adds 1500 to
  // `credit`, and the two totals never offset each other.
  std::int64_t balance = 0, credit = 0, persons = 0, unpaid_lists = 0;
  struct Bill {
    std::int64_t id;
    std::string date, description;
    std::int64_t amount, unpaid;
  };
  struct Payment {
    std::int64_t id;
    std::string date, description;
    std::int64_t amount;
  };
  std::vector<Bill> bills;
  std::vector<Payment> payments;
  for (const auto& u : units) {
    if (std::find(chosen.begin(), chosen.end(), u.id) == chosen.end()) continue;
    if (u.balance_bani > 0) balance += u.balance_bani;
    else credit -= u.balance_bani;
    persons += u.person_count;
    const auto sheet = repo.sheet(tenant, u.id);
    std::vector<domain::SheetCharge> charges;
    // These pointers point into `sheet` and stay parallel to `charges`; they are used only inside
    // this iteration, while `sheet` is alive.
    std::vector<const store::SheetEntryRow*> charge_rows;
    for (const auto& e : sheet) {
      if (e.debit_bani > 0) {
        charges.push_back({e.date, e.debit_bani});
        charge_rows.push_back(&e);
      }
      if (e.credit_bani > 0) payments.push_back({e.id, e.date, e.description, e.credit_bani});
    }
    // `unpaid_bani` is indexed below by the same position as `charges`, which ties each unpaid
    // amount back to its sheet row.
    const auto settled = domain::settle_oldest_first(charges, u.balance_bani);
    for (size_t i = 0; i < charges.size(); ++i) {
      const auto& row = *charge_rows[i];
      bills.push_back({row.id, row.date, row.description, row.debit_bani, settled.unpaid_bani[i]});
      if (settled.unpaid_bani[i] > 0) ++unpaid_lists;
    }
    // A debt carried in before the sheet began counts as one more unpaid list.
    if (settled.carried_in_bani > 0) ++unpaid_lists;
  }
  // Newest date first, with the higher id first on the same date, across all the chosen apartments
  // together.
  std::sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return std::tie(b.date, b.id) < std::tie(a.date, a.id); });
  std::sort(payments.begin(), payments.end(),
            [](const Payment& a, const Payment& b) { return std::tie(b.date, b.id) < std::tie(a.date, a.id); });

  json recent_bills = json::array();
  // Only the five newest lists are sent.
  for (size_t i = 0; i < bills.size() && i < 5; ++i) {
    const auto& b = bills[i];
    // For example, a 20000-bani list with 5000 still unpaid is "partial", with 20000 unpaid it is
    // "open", and with 0 unpaid it is "paid".
    const char* status = b.unpaid == 0 ? "paid" : b.unpaid < b.amount ? "partial" : "open";
    recent_bills.push_back({{"id", b.id},
                            {"period", {{"label", b.description}}},
                            {"due_date", nullptr},
                            // What the list asked for, and what of it the balance still owes.
                            {"payable_amount", lei_amount(b.amount)},
                            {"remaining", lei_amount(b.unpaid)},
                            {"status", status}});
  }
  json recent_payments = json::array();
  for (size_t i = 0; i < payments.size() && i < 5; ++i) {
    const auto& p = payments[i];
    // `rfind` starting at 0 only matches at the start of the text, so this tests whether the
    // description starts with "Chitanța".
    const bool receipt = p.description.rfind("Chitanța", 0) == 0;
    recent_payments.push_back({{"id", p.id},
                               {"paid_at", p.date},
                               {"payment_method", receipt ? "cash" : "other"},
                               {"description", p.description},
                               {"amount", lei_amount(p.amount)}});
  }
  json apartment = nullptr;
  // An apartment is named only when the summary covers exactly one; with several or none it stays
  // null.
  if (chosen.size() == 1)
    for (const auto& u : units)
      if (u.id == chosen.front()) apartment = {{"id", u.id}, {"number", u.number}};
  return {200,
          {{"data",
            {{"current_balance", lei_amount(balance)},
             {"current_credit", lei_amount(credit)},
             {"unpaid_bills_count", unpaid_lists},
             {"unread_messages_count", repo.unread_announcements(tenant, caller.user.id)},
             {"declared_persons", persons},
             {"apartment", apartment},
             {"recent_bills", recent_bills},
             {"recent_payments", recent_payments}}}}};
}

}  // namespace dv::handlers
