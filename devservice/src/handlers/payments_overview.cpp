// GET /apartments/{id}/payments-overview: what the unit was billed month by month, what it paid and
// which lists each payment settled, and what it put into the association's funds, from the stored
// lists, payments and receipts.

#include "app/service.h"
#include "domain/clock.h"
#include "domain/payments_overview.h"
#include "handlers/config_access.h"
#include "handlers/receipts_engine.h"
#include "handlers/registry_handlers.h"
#include "http/access.h"
#include "store/apartments_repository.h"
#include "store/bills_repository.h"
#include "store/payments_overview_repository.h"

namespace dv::handlers {

using nlohmann::json;
using http::HttpError;
namespace po = domain::payments_overview;

namespace {

// The months the overview lists and adds up as "billed".
constexpr std::size_t kRecentMonths = 12;

// Converts whole bani to lei by dividing by 100, so 12345 bani becomes 123.45; every amount in the
// response goes through it.
double overview_lei(std::int64_t bani) { return static_cast<double>(bani) / 100.0; }

// Maps a stored payment method code to its Romanian display label, folding synonyms: "card" and
// "online" both give "Card online", and three bank codes give "Transfer bancar". Any other code,
// including an empty one, is returned unchanged.
std::string method_label(const std::string& method) {
  if (method == "cash") return "Numerar";
  if (method == "card" || method == "online") return "Card online";
  if (method == "transfer" || method == "bank" || method == "bank_transfer") return "Transfer bancar";
  return method;
}

// Turns the built overview into the response body: every bani amount becomes lei, and optional
// values (receipt numbers, fund key) become JSON null when absent.
json overview_json(const po::Overview& o) {
  json funds = json::array();
  for (const auto& f : o.funds) {
    json movements = json::array();
    // An empty movement date is sent as null rather than as an empty string.
    for (const auto& m : f.movements)
      movements.push_back({{"date", m.date.empty() ? json(nullptr) : json(m.date)},
                           {"type", m.type},
                           {"receipt_number", m.receipt_number ? json(*m.receipt_number) : json(nullptr)},
                           {"amount", overview_lei(m.amount)}});
    funds.push_back({{"key", f.key},
                     {"label", f.label},
                     {"contributed", overview_lei(f.contributed)},
                     {"withdrawn", overview_lei(f.withdrawn)},
                     {"balance", overview_lei(f.balance())},
                     {"movements", movements}});
  }
  // The remaining amount is due() minus paid, so it goes negative on an overpaid month: due 250.00
  // and paid 300.00 give -50.00.
  json months = json::array();
  for (const auto& m : o.months)
    months.push_back({{"period", po::period_key(m.year, m.month)},
                      {"components",
                       {{"intretinere", overview_lei(m.maintenance)},
                        {"restanta", overview_lei(m.arrears)},
                        {"penalitati", overview_lei(m.penalties)},
                        {"fond_reparatii", overview_lei(m.repair)},
                        {"fond_rulment", overview_lei(m.rolling)}}},
                      {"due", overview_lei(m.due())},
                      {"paid", overview_lei(m.paid)},
                      {"remaining", overview_lei(m.due() - m.paid)}});
  json payments = json::array();
  for (const auto& v : o.payments) {
    json applied = json::array();
    for (const auto& a : v.applied_to) applied.push_back({{"period", a.period}, {"amount", overview_lei(a.amount)}});
    // fund_label is emitted only when the payment carries a fund key; otherwise it is null
    // whatever v.fund_label holds.
    payments.push_back({{"date", v.payment.date},
                        {"amount", overview_lei(v.payment.amount)},
                        {"refunded", overview_lei(v.payment.refunded)},
                        {"method_label", method_label(v.payment.method)},
                        {"receipt_number", v.payment.receipt_number ? json(*v.payment.receipt_number) : json(nullptr)},
                        {"fund", v.payment.fund_key ? json(*v.payment.fund_key) : json(nullptr)},
                        {"fund_label", v.payment.fund_key ? json(v.fund_label) : json(nullptr)},
                        {"applied_to", applied},
                        {"advance", overview_lei(v.advance)}});
  }
  return {{"totals",
           {{"paid", overview_lei(o.totals.paid)},
            {"outstanding", overview_lei(o.totals.outstanding)},
            {"advance", overview_lei(o.totals.advance)},
            {"billed", overview_lei(o.totals.billed)},
            {"in_funds", overview_lei(o.totals.in_funds)}}},
          {"funds", funds},
          {"months", months},
          {"payments", payments}};
}

}  // namespace

// Needs a logged-in user with access to the tenant. A unit that does not exist in the tenant, or
// that a resident is not linked to, gives the same 404.
Reply apartment_payments_overview(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Residents see only the apartments they live in, as with the account sheet.
  std::optional<std::int64_t> only;
  // Platform admins are never narrowed, even when their tenant role is resident.
  if (!access.platform_admin && access.role == "resident") only = caller.user.id;
  auto a = store::ApartmentsRepository(service.db()).find(access.tenant.id, config::path_id(req), only);
  if (!a) throw HttpError(404, "Apartamentul nu a fost găsit.");

  // Bills are fetched as of today's date in Bucharest time, taken from the service clock.
  const auto today = domain::bucharest_date(service.clock().now());
  std::vector<po::Month> months;
  for (const auto& b : store::BillsRepository(service.db()).of_apartment(a->id, today)) {
    // The five due components come from the bill's money.due() and are copied one for one into the
    // month.
    const auto due = b.money.due();
    po::Month m;
    m.bill_id = b.id;
    m.year = b.year;
    m.month = b.month;
    m.maintenance = due.maintenance;
    m.arrears = due.arrears;
    m.penalties = due.penalties;
    m.repair = due.repair;
    m.rolling = due.rolling;
    // own adds expenses, repair, rolling and penalties from the bill's money and leaves out
    // arrears carried from earlier lists.
    m.own = b.money.expenses + b.money.repair + b.money.rolling + b.money.penalties;
    m.paid = b.paid.total();
    months.push_back(m);
  }
  store::PaymentsOverviewRepository repo(service.db());
  // Fund key to display name, for labelling payments and funds; if a key repeats, the later name
  // wins.
  std::map<std::string, std::string> labels;
  for (const auto& f : receipts::fund_types(service.db(), access.tenant.id))
    labels[f["key"].get<std::string>()] = f["name"].get<std::string>();
  // The months, payments, allocations and the unit's stored balance are combined by po::build,
  // which is limited to kRecentMonths (12) months.
  const auto overview = po::build(std::move(months), repo.payments(access.tenant.id, a->id),
                                  repo.allocations(access.tenant.id, a->id), a->balance_bani, labels, kRecentMonths);
  return {200, {{"data", overview_json(overview)}}};
}

}  // namespace dv::handlers
