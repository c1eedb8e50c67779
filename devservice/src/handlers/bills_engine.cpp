/*
 * Generates and deletes a tenant's monthly bills, and settles payments against them. generate
 * refuses a closed, already-generated or out-of-order month, or one without provider invoices or
 * with blocking checks, then turns the month's invoice spreads into per-apartment charges and
 * writes one bill per billable apartment. Each bill absorbs the unpaid rest of earlier live bills,
 * which it supersedes, plus unbilled penalties; then its lines and ledger charge are written and
 * settle runs for that apartment. delete_month reverses this for the latest generated month. Every
 * step reads and writes only through the database handle, so these functions share no other state.
 */
#include "handlers/bills_engine.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "domain/association_settings.h"
#include "handlers/month_spreads.h"
#include "http/server.h"
#include "store/association_repository.h"
#include "store/billing_month_repository.h"
#include "store/bills_repository.h"
#include "store/expense_categories_repository.h"
#include "store/notifications_repository.h"
#include "store/penalties_repository.h"

namespace dv::handlers::bills {

using http::HttpError;
using nlohmann::json;
namespace db = domain::bills;

namespace {

// Indexed by month minus one.
const char* const kMonthNames[] = {"Ianuarie", "Februarie", "Martie",     "Aprilie",   "Mai",       "Iunie",
                                   "Iulie",    "August",    "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};

// Only an ASCII capital is lowered, which is enough for the month names: "Martie 2024" becomes
// "martie 2024" so it can sit inside a sentence.
std::string lower_first(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}


// A missing profile, unparseable settings or a non-object value all fall back to an empty object
// before complete_settings.
json settings_of(store::Database& database, std::int64_t tenant_id) {
  auto profile = store::AssociationRepository(database).find(tenant_id);
  auto stored = profile ? json::parse(profile->settings, nullptr, false) : json::object();
  if (!stored.is_object()) stored = json::object();
  return domain::complete_settings(stored);
}

// Only blockers make ok false; warnings are reported but do not stop generation.
json checks_of(store::Database& database, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
               const MonthSpreads& spreads) {
  store::BillingMonthRepository repo(database);
  json blockers = json::array();
  json warnings = json::array();
  for (const auto& b : repo.shares_by_building(tenant_id)) {
    // Shares are percents of the building; a register that does not add up to 100 misprices every
    // column spread by quota.
    if (std::abs(b.shares - 100.0) <= 0.01) continue;
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.2f", b.shares);
    std::string text = sum;
    // The percent is shown with a comma decimal, so 98.5 becomes "98,50".
    for (auto& c : text)
      if (c == '.') c = ',';
    blockers.push_back({{"code", "quota_sum_mismatch"},
                        {"message", "Cotele-părți din „" + b.name + "” însumează " + text + "%, nu 100%."},
                        {"count", 1},
                        {"items", json::array({{{"label", b.name}, {"group", b.name}, {"apartment_id", nullptr},
                                                {"utility_type_id", nullptr}}})}});
  }
  // A set, so each metered utility type is checked once even when several spreads use it.
  std::set<std::int64_t> types;
  for (const auto& s : spreads.spreads)
    if (s.method == "per_consumption" && s.utility_type_id) types.insert(*s.utility_type_id);
  store::ExpenseCategoriesRepository columns(database);
  for (auto type : types) {
    auto missing = repo.without_reading(tenant_id, type, year, month);
    if (missing.empty()) continue;
    auto t = columns.utility_type(tenant_id, type);
    // When the type cannot be found, the message uses "contor" as its name.
    const std::string name = t ? t->name : "contor";
    json items = json::array();
    for (const auto& u : missing)
      items.push_back({{"label", "Ap. " + u.number}, {"group", nullptr}, {"apartment_id", u.id}, {"utility_type_id", type}});
    const auto n = static_cast<std::int64_t>(missing.size());
    warnings.push_back({{"code", "consumption_missing"},
                        {"message", domain::count_with_de(n, "apartament nu are", "apartamente nu au") +
                                        " citire pentru „" + name + "” în luna aleasă și nicio convenție."},
                        {"count", n},
                        {"items", items}});
  }
  return {{"ok", blockers.empty()}, {"blockers", blockers}, {"warnings", warnings}};
}

}  // namespace

std::string period_label(std::int64_t year, std::int64_t month) {
  // The index is valid for months 1 to 12.
  return std::string(kMonthNames[(month - 1) % 12]) + " " + std::to_string(year);
}

db::PenaltyRule penalty_rule(store::Database& database, std::int64_t tenant_id) {
  const auto p = settings_of(database, tenant_id)["penalties"];
  db::PenaltyRule rule;
  rule.enabled = p.value("enabled", true);
  // Rates and caps are stored times 10000 as integers: a daily rate of 0.2 becomes 2000, and a
  // max_percent of 100 becomes 1000000. Missing settings default to enabled, 0.2 per day, 30 grace
  // days and 100 percent.
  rule.rate_e4 = static_cast<std::int64_t>(std::llround(p.value("rate_per_day", 0.2) * 10000.0));
  rule.grace_days = p.value("start_day_after_due", std::int64_t{30});
  rule.cap_e4 = static_cast<std::int64_t>(std::llround(p.value("max_percent", 100.0) * 10000.0));
  return rule;
}

json checks(store::Database& database, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
            const std::string& today) {
  MonthSpreads spreads;
  // The spreads are computed the same way generate computes them, so the checks shown match what
  // generation will enforce.
  month_spreads(database, tenant_id, year, month, today, spreads);
  return checks_of(database, tenant_id, year, month, spreads);
}

// Each payment's free amount is spread over the apartment's live bills in the order the repository
// returns them, stopping when it is used up. Bills that take nothing are skipped without an
// allocation.
void settle(store::Database& database, std::int64_t apartment_id, const std::string& today) {
  store::BillsRepository repo(database);
  auto live = repo.live(apartment_id, today);
  for (const auto& p : repo.free_payments(apartment_id)) {
    auto amount = p.free_bani;
    for (auto& b : live) {
      if (amount <= 0) break;
      const auto part = db::settle(b.money.due(), b.paid, amount);
      if (part.total() == 0) continue;
      repo.allocate(p.id, b.id, part);
      // The local paid totals are updated after each allocation because live is read once; without
      // this, the next payment would be settled against stale sums and could overpay a bill.
      b.paid = {b.paid.maintenance + part.maintenance, b.paid.arrears + part.arrears, b.paid.penalties + part.penalties,
                b.paid.rolling + part.rolling, b.paid.repair + part.repair};
      amount -= part.total();
    }
  }
}

std::int64_t record_payment(store::Database& database, std::int64_t tenant_id, std::int64_t apartment_id,
                            domain::Bani amount, const std::string& paid_on, const std::string& description,
                            std::int64_t now) {
  auto id = store::BillsRepository(database).add_payment(tenant_id, apartment_id, amount, paid_on, description, now);
  // The payment date is passed as "today" for choosing the live bills.
  settle(database, apartment_id, paid_on);
  return id;
}

Generated generate(store::Database& database, const GenerateAsk& ask) {
  store::BillingMonthRepository month_repo(database);
  store::BillsRepository repo(database);
  store::PenaltiesRepository penalties(database);
  const auto label = period_label(ask.year, ask.month);
  // A month with no status counts as open.
  if (month_repo.period_status(ask.tenant_id, ask.year, ask.month).value_or("open") == "closed")
    throw HttpError(422, label + " este închisă contabil: listele nu se pot genera. Redeschide perioada întâi.");
  // Any existing bill for the month refuses generation with 409.
  if (auto n = repo.count_period(ask.tenant_id, ask.year, ask.month); n > 0)
    throw HttpError(409, "Pentru " + lower_first(label) + " există deja " + domain::count_with_de(n, "listă", "liste") +
                             ". Șterge-le întâi ca să le generezi din nou.");
  // Months are generated in order; a later month that already has bills blocks an earlier one.
  if (repo.has_later(ask.tenant_id, ask.year, ask.month))
    throw HttpError(422, "Există liste de plată pentru o lună de după " + lower_first(label) +
                             ": listele se generează lună după lună.");
  MonthSpreads spreads;
  month_spreads(database, ask.tenant_id, ask.year, ask.month, ask.issue_date, spreads);
  if (spreads.invoices.empty())
    throw HttpError(422, "Nu există facturi de furnizor pentru " + lower_first(label) +
                             ". Înregistrează-le la „Facturi furnizori”, apoi generează listele.");
  // All blocker messages are joined into one 422 text.
  const auto found = checks_of(database, ask.tenant_id, ask.year, ask.month, spreads);
  if (!found["ok"].get<bool>()) {
    std::string text;
    for (const auto& b : found["blockers"]) text += (text.empty() ? "" : " ") + b["message"].get<std::string>();
    throw HttpError(422, "Generarea este blocată: " + text);
  }

  // The spreads gathered per apartment and column, with what each column's row shows of its invoices.
  store::ExpenseCategoriesRepository columns_repo(database);
  std::vector<db::Column> columns;
  std::map<std::int64_t, std::optional<std::string>> units_of_column;
  for (const auto& c : columns_repo.list(ask.tenant_id)) {
    columns.push_back({c.id, c.name, c.display_order, c.penalizable});
    if (c.utility_type_id)
      if (auto t = columns_repo.utility_type(ask.tenant_id, *c.utility_type_id)) units_of_column[c.id] = t->unit;
  }
  // Per column: the sum of its spread amounts, its invoice numbers, the distinct provider names,
  // and a document only while exactly one invoice feeds it. A second invoice sets the document to
  // nullopt, and it stays so.
  struct ColumnSource {
    domain::Bani total = 0;
    std::vector<std::string> numbers, providers;
    std::set<std::int64_t> invoices;
    std::optional<std::string> document;
  };
  std::map<std::int64_t, ColumnSource> sources;
  std::vector<db::ColumnShare> shares;
  domain::Bani unallocated = 0;
  for (const auto& s : spreads.spreads) {
    auto& src = sources[s.column.id];
    src.total += s.amount;
    // The insert succeeds only the first time an invoice is seen for this column, so invoice
    // numbers are not repeated.
    if (src.invoices.insert(s.invoice->id).second) {
      src.numbers.push_back(s.invoice->invoice_number);
      bool known = false;
      for (const auto& p : src.providers) known = known || p == s.invoice->provider_name;
      if (!known) src.providers.push_back(s.invoice->provider_name);
      src.document = src.invoices.size() == 1 ? s.invoice->document_path : std::nullopt;
    }
    unallocated += s.spread.unallocated;
    for (const auto& item : s.spread.items) {
      std::optional<double> quantity;
      // A quantity is kept only for measured consumption; estimated spreads show no quantity.
      if (s.method == "per_consumption" && !s.spread.is_estimate && item.basis.contains("consumption"))
        quantity = item.basis["consumption"].get<double>();
      shares.push_back({s.column.id, item.apartment_id, item.amount, quantity, s.method});
    }
  }
  auto charges = db::gather(shares, columns);

  Generated out;
  if (spreads.remaining != 0)
    out.warnings.push_back("Rămân " + domain::lei_text(spreads.remaining) +
                           " lei din facturi pe care liniile nu le acoperă; nu apar pe liste.");
  if (unallocated != 0)
    out.warnings.push_back(domain::lei_text(unallocated) + " lei nu au ajuns pe niciun apartament (arii fără apartamente "
                                                   "care plătesc sau fără pondere).");

  const auto settings = settings_of(database, ask.tenant_id);
  const auto due_days = settings["billing"].value("due_days", std::int64_t{30});
  const auto due_date = db::add_days(ask.issue_date, due_days);
  // A month index to compare periods: March 2024 is 2024 × 12 + 3 = 24291, and every earlier month
  // compares lower.
  const auto index = ask.year * 12 + ask.month;
  store::NotificationsRepository notices(database);

  // own is this apartment's entry in charges, which supplies the bill's expenses, funds and lines.
  for (const auto& unit : month_repo.billable(ask.tenant_id)) {
    store::BillRow bill;
    bill.tenant_id = ask.tenant_id;
    bill.apartment_id = unit.id;
    bill.year = ask.year;
    bill.month = ask.month;
    bill.apartment_number = unit.number;
    bill.building_name = unit.building;
    bill.staircase_name = unit.staircase;
    bill.apartment_type = unit.type;
    bill.issue_date = ask.issue_date;
    bill.due_date = due_date;
    bill.created_at = ask.now;
    const auto& own = charges[unit.id];
    bill.money.expenses = own.expenses;
    bill.money.repair = own.repair;
    bill.money.rolling = own.rolling;
    bill.penalizable_bani = own.penalizable;

    // The rest of every earlier bill still payable moves into this one, once.
    std::vector<std::int64_t> carried;
    // Only live bills from earlier months with a positive rest are carried, split by db::carried
    // into arrears, funds and penalties; each is superseded below.
    for (const auto& earlier : repo.live(unit.id, ask.issue_date)) {
      if (earlier.year * 12 + earlier.month >= index || earlier.rest() <= 0) continue;
      const auto rest = db::carried(earlier.money, earlier.paid);
      bill.money.brought.maintenance_arrears += rest.maintenance_arrears;
      bill.money.brought.funds += rest.funds;
      bill.money.brought.penalties += rest.penalties;
      carried.push_back(earlier.id);
    }
    const auto accrued = penalties.unbilled(unit.id);
    for (const auto& p : accrued) bill.money.penalties += p.amount_bani;

    // The bill must exist first: supersede, mark_billed and add_line all need its new id.
    bill.id = repo.create(bill);
    for (auto id : carried) repo.supersede(id, bill.id);
    for (const auto& p : accrued) penalties.mark_billed(p.id, bill.id);
    for (const auto& line : own.lines) {
      store::BillLineRow row;
      row.bill_id = bill.id;
      row.category_id = line.column_id;
      row.category_name = line.name;
      row.amount_bani = line.amount;
      row.distribution_method = line.method;
      row.quantity = line.quantity;
      // The unit is copied only when the column has a utility type and the line has a quantity.
      if (auto u = units_of_column.find(line.column_id); u != units_of_column.end() && line.quantity) row.unit = u->second;
      row.fund = line.fund == db::Fund::repair ? "repair" : line.fund == db::Fund::rolling ? "rolling" : "";
      row.penalizable = line.penalizable;
      // Invoice totals, numbers and providers are copied only for columns that received spreads
      // this month.
      if (auto s = sources.find(line.column_id); s != sources.end()) {
        std::string numbers, providers;
        for (const auto& n : s->second.numbers) numbers += (numbers.empty() ? "" : ", ") + n;
        for (const auto& p : s->second.providers) providers += (providers.empty() ? "" : ", ") + p;
        row.total_invoice_bani = s->second.total;
        row.invoice_number = numbers;
        row.provider_name = providers;
        row.document_path = s->second.document;
      }
      row.sort_order = line.sort_order;
      repo.add_line(row);
    }
    // The account sheet charges what the bill adds; what it carried was charged by the earlier bills.
    const auto charged = bill.money.expenses + bill.money.repair + bill.money.rolling + bill.money.penalties;
    if (charged != 0)
      repo.ledger_charge(ask.tenant_id, unit.id, bill.id, ask.issue_date, "Întreținere " + lower_first(label), charged);
    // Settlement runs after the bill and its lines exist, so free money from earlier payments can
    // go to this bill.
    settle(database, unit.id, ask.issue_date);
    ++out.count;
    out.total_charged += bill.money.total_due();
    if (ask.notify)
      for (auto user : month_repo.resident_users(unit.id))
        notices.create(user, "bill_issued",
                       {{"type", "bill_issued"},
                        {"title", "Factură nouă"},
                        {"message", "Lista de plată pentru " + lower_first(label) + " a fost emisă: " +
                                        domain::lei_text(bill.money.total_due()) + " lei, scadentă la " + due_date + "."},
                        {"deep_link", "/bills"},
                        {"bill_id", bill.id},
                        {"tenant_id", std::to_string(ask.tenant_id)}},
                       ask.now);
  }
  std::vector<std::int64_t> invoice_ids;
  for (const auto& inv : spreads.invoices) invoice_ids.push_back(inv.id);
  // Records the month together with the invoices it consumed.
  repo.mark_period(ask.tenant_id, ask.year, ask.month, invoice_ids, ask.now);
  return out;
}

std::int64_t delete_month(store::Database& database, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                          const std::string& today) {
  store::BillingMonthRepository month_repo(database);
  store::BillsRepository repo(database);
  const auto label = period_label(year, month);
  if (month_repo.period_status(tenant_id, year, month).value_or("open") == "closed")
    throw HttpError(422, label + " este închisă contabil: listele nu se pot șterge. Redeschide perioada întâi.");
  // Only the latest month with bills can be deleted, mirroring the order generate requires.
  if (repo.has_later(tenant_id, year, month))
    throw HttpError(409, "Există liste de plată pentru o lună de după " + lower_first(label) +
                             ": șterge-le întâi pe acelea.");
  const auto rows = repo.period(tenant_id, year, month, today);
  for (const auto& b : rows) {
    // Restoring the bills this one superseded comes before removing it, so their rests become
    // payable again.
    repo.restore_superseded(b.id);
    repo.remove(b.id);
  }
  // Settlement runs after every bill is removed, once per bill, so each apartment's free payments
  // are spread again over the bills restored above.
  for (const auto& b : rows) settle(database, b.apartment_id, today);
  repo.unmark_period(tenant_id, year, month);
  return static_cast<std::int64_t>(rows.size());
}

}  // namespace dv::handlers::bills
