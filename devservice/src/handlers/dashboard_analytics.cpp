// The analyses drawn on the home screen, each from the same stored records as the key figures: the
// months' billing, collections and expenses, the debts by age (payments settle the oldest charges
// first), the provider invoices by expense column, and one apartment against the association's average.
#include <algorithm>

#include "handlers/config_access.h"
#include "handlers/dashboard_handlers.h"
#include "handlers/dashboard_ledger.h"
#include "http/query.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace dashboard;

namespace {

// The months of a series, oldest first, ending with the working month.
std::vector<domain::Month> window(const Request& req, const domain::Month& last) {
  // Reads the optional `months` query value. A non-integer value, or one outside 1 to 36, becomes
  // a validation error on "months", and the default is 12.
  json errors = json::object();
  const auto asked = http::query_integer(req, "months", errors);
  if (!errors.empty() || (asked && (*asked < 1 || *asked > 36)))
    throw http::validation_error("months", "Alege între 1 și 36 de luni.");
  const int n = static_cast<int>(asked.value_or(12));
  std::vector<domain::Month> months;
  // For n = 3 and a working month M, the list is M-2, M-1, M, so the series always ends on the
  // working month.
  for (int i = n - 1; i >= 0; --i) months.push_back(last.plus(-i));
  return months;
}

json month_point(const domain::Month& m) {
  return {{"key", m.key()}, {"year", m.year}, {"month", m.month}, {"label", m.label()}};
}

}  // namespace

// Builds one point per month in the window, plus totals over the window; the debts are read once
// and used for every month's collection rate.
Reply analytics_cashflow(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_staff(access);
  const auto tenant = access.tenant.id;
  const auto day = today_date(service);
  const auto months = window(req, working_month(day));
  store::DashboardRepository repo(service.db());
  const auto debts = read_debts(repo, tenant, day);
  // The sums start on the window's first day, and the expenses are bounded by the first and last
  // month keys, so both cover exactly the window.
  const auto sums = repo.month_sums(tenant, months.front().first_day());
  const auto expenses = repo.expenses_by_month(tenant, months.front().key(), months.back().key());

  json series = json::array();
  std::int64_t billed = 0, collected = 0, spent = 0, receipts = 0;
  for (const auto& m : months) {
    const auto it = sums.find(m.key());
    const auto s = it == sums.end() ? store::MonthSumsRow{} : it->second;
    const auto e = expenses.count(m.key()) ? expenses.at(m.key()) : 0;
    auto point = month_point(m);
    point["billed"] = lei_amount(s.debit_bani);
    point["collected"] = lei_amount(s.credit_bani);
    point["expenses"] = lei_amount(e);
    // Each month's rate uses what debtors still owe today of that month's charges. For example,
    // 10000 billed with 2500 still owed gives 75.0, and a month with nothing billed gets null
    // instead of a division by zero.
    point["collection_rate"] =
        s.debit_bani > 0 ? json(percent(s.debit_bani - debts.unpaid_in(m), s.debit_bani)) : json(nullptr);
    series.push_back(point);
    billed += s.debit_bani;
    collected += s.credit_bani;
    spent += e;
    receipts += s.receipt_bani;
  }
  // Cash receipts are the only payment kind the sheets name; card and online payments are not kept
  // yet, so the digital share is 0 of what was collected.
  json methods = json::object();
  if (receipts > 0) methods["cash"] = lei_amount(receipts);
  // Only positive parts are listed. For example, 50000 collected with 30000 in receipts gives cash
  // 300 and other 200 lei.
  if (collected - receipts > 0) methods["other"] = lei_amount(collected - receipts);
  return {200,
          {{"data",
            {{"series", series},
             {"payment_methods", methods},
             {"digital_share", 0},
             {"totals", {{"billed", lei_amount(billed)}, {"collected", lei_amount(collected)}, {"expenses", lei_amount(spent)}}}}}}};
}

// Ages the outstanding debt, ranks the largest debtors with their month-end balances, and sums a
// debt trend over the window, all from one read of the debts plus the movements after the window's
// first month.
Reply analytics_debtors(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_staff(access);
  const auto tenant = access.tenant.id;
  const auto day = today_date(service);
  const auto months = window(req, working_month(day));
  store::DashboardRepository repo(service.db());
  const auto debts = read_debts(repo, tenant, day);

  std::map<std::string, std::int64_t> buckets = {{"0-30", 0}, {"31-60", 0}, {"61-90", 0}, {"91+", 0}};
  struct Debtor {
    std::int64_t id;
    std::string number;
    std::int64_t amount, lists, oldest_days;
  };
  std::vector<Debtor> debtors;
  // Only apartments with a positive balance have an entry in `unpaid`; the others are skipped
  // here.
  for (const auto& u : debts.units) {
    const auto it = debts.unpaid.find(u.id);
    if (it == debts.unpaid.end()) continue;
    // A debtor's amount is its whole balance, while `lists` counts its unpaid charges, including
    // any debt carried in.
    Debtor d{u.id, u.number, u.balance_bani, 0, 0};
    for (const auto& c : it->second) {
      // A charge dated after today is clamped to 0 days and lands in "0-30".
      const auto days = std::max<std::int64_t>(domain::days_between(c.date, day), 0);
      buckets[domain::age_bucket(days)] += c.unpaid_bani;
      ++d.lists;
      d.oldest_days = std::max(d.oldest_days, days);
    }
    debtors.push_back(d);
  }
  json aging = json::array();
  // The bucket order in the response is set by this list. Each share is out of the total
  // outstanding, and it is 0.0 when nothing is owed.
  for (const char* b : {"0-30", "31-60", "61-90", "91+"})
    aging.push_back({{"bucket", b},
                     {"amount", lei_amount(buckets[b])},
                     {"share", debts.outstanding_bani > 0 ? percent(buckets[b], debts.outstanding_bani) : 0.0}});

  // Month-end balances: today's balance less everything booked after each month's end.
  const auto after = repo.net_movements_after(tenant, months.front().last_day());
  // `history[id][k]` is the apartment's balance at the end of `months[k]`.
  std::map<std::int64_t, std::vector<std::int64_t>> history;  // per apartment, parallel to `months`
  std::vector<std::int64_t> trend(months.size(), 0);
  for (const auto& u : debts.units) {
    auto& h = history[u.id];
    h.assign(months.size(), 0);
    const auto found = after.find(u.id);
    std::int64_t later = 0;  // booked after the end of month k
    // Walk from the newest month back, adding each following month's movement.
    std::map<std::string, std::int64_t> none;
    // An apartment with no later movement uses an empty map, so every month-end balance equals
    // today's balance.
    const auto& moves = found == after.end() ? none : found->second;
    auto move_in = [&](const std::string& key) {
      std::int64_t sum = 0;
      // `upper_bound` starts strictly after the month's key, so only movements of later months are
      // summed.
      for (auto m = moves.upper_bound(key); m != moves.end(); ++m) sum += m->second;
      return sum;
    };
    // Suppose the balance is 1000, with movements of +300 in February and -100 in March, over
    // January to March. March ends at 1000, February at 1000-(-100) = 1100, and January at
    // 1000-200 = 800.
    for (size_t k = months.size(); k-- > 0;) {
      later = move_in(months[k].key());
      h[k] = u.balance_bani - later;
      // Only debt counts in the trend; a month-end credit adds 0.
      trend[k] += std::max<std::int64_t>(h[k], 0);
    }
  }
  // The largest balance comes first; equal balances fall back to the lower apartment id, so the
  // order is stable between calls.
  std::sort(debtors.begin(), debtors.end(), [](const Debtor& a, const Debtor& b) {
    return a.amount != b.amount ? a.amount > b.amount : a.id < b.id;
  });
  json top = json::array();
  for (size_t i = 0; i < debtors.size() && i < 10; ++i) {
    const auto& d = debtors[i];
    json h = json::array();
    const auto& all = history[d.id];
    // The history sent is the last six month-end balances, or the whole window when it is shorter.
    for (size_t k = all.size() > 6 ? all.size() - 6 : 0; k < all.size(); ++k) h.push_back(lei_amount(all[k]));
    top.push_back({{"apartment_id", d.id},
                   {"number", d.number},
                   {"amount", lei_amount(d.amount)},
                   {"months", d.lists},
                   {"oldest_days", d.oldest_days},
                   {"history", h}});
  }
  json trend_points = json::array();
  for (size_t k = 0; k < months.size(); ++k) {
    auto p = month_point(months[k]);
    p["outstanding"] = lei_amount(trend[k]);
    trend_points.push_back(p);
  }
  return {200,
          {{"data",
            {{"total_outstanding", lei_amount(debts.outstanding_bani)},
             {"debtor_count", debts.debtors},
             {"overdue_count", nullptr},
             {"aging", aging},
             {"top_debtors", top},
             {"trend", trend_points}}}}};
}

Reply analytics_expenses(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_staff(access);
  json errors = json::object();
  const auto asked = http::query_integer(req, "year", errors);
  // The year must lie between 2000 and 2100; by default it is the working month's year.
  if (!errors.empty() || (asked && (*asked < 2000 || *asked > 2100)))
    throw http::validation_error("year", "Alege un an între 2000 și 2100.");
  const int year = static_cast<int>(asked.value_or(working_month(today_date(service)).year));
  store::DashboardRepository repo(service.db());
  const auto rows = repo.expenses_by_category(access.tenant.id, year);
  std::int64_t total = 0, previous = 0;
  for (const auto& r : rows) total += r.total_bani;
  for (const auto& r : repo.expenses_by_category(access.tenant.id, year - 1)) previous += r.total_bani;
  json categories = json::array();
  for (const auto& r : rows) {
    // Categories with zero or negative totals are left out of the list, but they are still part of
    // `total`.
    if (r.total_bani <= 0) continue;
    // A null category id is sent as null, with the fallback name for expenses without a category.
    categories.push_back({{"id", r.id ? json(*r.id) : json(nullptr)},
                          {"name", r.name ? json(*r.name) : json("Fără categorie")},
                          {"total", lei_amount(r.total_bani)},
                          {"share", percent(r.total_bani, total)}});
  }
  // `yoy_change` is the change in percent against the previous year. For example, 12000 against
  // 10000 gives 20.0, and it is null when the previous year had nothing.
  return {200,
          {{"data",
            {{"year", year},
             {"categories", categories},
             {"total", lei_amount(total)},
             {"previous_year_total", lei_amount(previous)},
             {"yoy_change", previous > 0 ? json(percent(total - previous, previous)) : json(nullptr)}}}}};
}

Reply analytics_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  const auto tenant = access.tenant.id;
  const auto id = config::path_id(req);
  store::DashboardRepository repo(service.db());
  const auto units = repo.active_units(tenant);
  const auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.id == id; });
  // Existence among the active units is checked before ownership, so any caller gets 404 for an
  // unknown apartment, and a resident gets 403 only for an existing apartment that is not theirs.
  if (unit == units.end()) throw HttpError(404, "Apartamentul nu a fost găsit.");
  if (!access.platform_admin && access.role == "resident") {
    const auto mine = repo.apartments_of(tenant, caller.user.id);
    if (std::find(mine.begin(), mine.end(), id) == mine.end())
      throw HttpError(403, "Poți vedea doar apartamentele tale.");
  }
  const auto months = window(req, working_month(today_date(service)));
  const auto sums = repo.month_sums(tenant, months.front().first_day());
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> own;  // month → charged, paid
  for (const auto& e : repo.sheet(tenant, id)) {
    // Entries are grouped by the first seven characters of their date, which the loop below looks
    // up by month key.
    auto& slot = own[e.date.substr(0, 7)];
    slot.first += e.debit_bani;
    slot.second += e.credit_bani;
  }
  const auto count = static_cast<std::int64_t>(units.size());
  json series = json::array();
  for (const auto& m : months) {
    auto p = month_point(m);
    const auto mine = own.count(m.key()) ? own.at(m.key()) : std::pair<std::int64_t, std::int64_t>{0, 0};
    const auto it = sums.find(m.key());
    const auto billed = it == sums.end() ? 0 : it->second.debit_bani;
    p["amount"] = lei_amount(mine.first);
    p["paid"] = lei_amount(mine.second);
    // The average charge per active apartment, to the nearest ban.
    p["average"] = lei_amount(count > 0 ? (billed + count / 2) / count : 0);
    series.push_back(p);
  }
  return {200,
          {{"data",
            {{"apartment_id", id},
             {"number", unit->number},
             {"outstanding", lei_amount(std::max<std::int64_t>(unit->balance_bani, 0))},
             {"series", series}}}}};
}

}  // namespace dv::handlers
