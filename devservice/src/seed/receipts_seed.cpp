/*
 * Issues demo receipts through the receipts handler. ask_for builds the shared part of each
 * request: tenant, apartment, date, payment method, and the owner as payer. seed_receipt turns
 * what is left of a bill, by kind, into items. It numbers the main receipt and each fund receipt
 * from a counter that the caller owns, then issues them. seed_receipts looks for units that still
 * owe money and have live bills. It issues a partial cash payment with a fund item and a cash
 * payment for the second debtor. It then records that same payment again as a bank transfer and
 * cancels the duplicate.
 */
#include "seed/receipts_seed.h"

#include "domain/dashboard_figures.h"
#include "handlers/receipts_engine.h"
#include "store/bills_repository.h"
#include "store/receipts_repository.h"

namespace dv::seed {

namespace {

handlers::receipts::IssueAsk ask_for(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                                      const std::string& date, const std::string& method, std::int64_t now) {
  handlers::receipts::IssueAsk ask;
  ask.tenant_id = tenant_id;
  ask.apartment_id = apartment_id;
  ask.receipt_date = date;
  ask.payment_method = method;
  ask.payer_name = store::ReceiptsRepository(db).owner_name(apartment_id);
  // A placeholder payer is used when the repository finds no owner name for the apartment.
  if (ask.payer_name.empty()) ask.payer_name = "Proprietar";
  ask.description = "Plată întreținere";
  ask.now = now;
  return ask;
}

}  // namespace

void seed_receipt(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                  const domain::bills::Kinds& rest, int& next_number, const std::string& date,
                  const std::string& method, std::int64_t now) {
  auto ask = ask_for(db, tenant_id, apartment_id, date, method, now);
  const std::pair<const char*, domain::Bani> kinds[] = {{"intretinere", rest.maintenance},
                                                        {"restante", rest.arrears},
                                                        {"penalitati", rest.penalties},
                                                        {"fond_rulment", rest.rolling},
                                                        {"fond_reparatii", rest.repair}};
  // Only positive amounts become items, so kinds with nothing left produce no receipt lines.
  for (const auto& [category, bani] : kinds)
    if (bani > 0) ask.items.push_back({category, bani});
  // The plan splits the items into receipts. The entry with an empty type is the main receipt, and
  // the others are fund receipts keyed by type. Numbers are handed out in plan order, and the
  // caller's counter advances past them. For example, starting at 100 with a main receipt and one
  // fund receipt gives 100 and 101, and leaves the counter at 102.
  for (const auto& p : domain::receipts::plan(ask.items)) {
    const auto number = std::to_string(next_number++);
    if (p.type.empty()) ask.receipt_number = number;
    else ask.fund_numbers[p.type] = number;
  }
  // With no items nothing is issued.
  if (!ask.items.empty()) handlers::receipts::issue(db, ask);
}

void seed_receipts(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now) {
  store::BillsRepository bills(db);
  const auto working = domain::working_month(today);
  // Two units still in debt: one pays part of it in cash with a contribution to the lift fund (two
  // receipts); the other pays in cash, and the same money recorded again by mistake as a transfer is
  // cancelled, so the bank book ends where it was.
  std::vector<std::int64_t> debtors;
  // A debtor is a unit with a positive balance that still has live bills on `today`.
  for (const auto& [id, bani] : bills.balances(tenant_id))
    if (bani > 0 && !bills.live(id, today).empty()) debtors.push_back(id);
  // The scenario needs two distinct debtors; with fewer, nothing is seeded.
  if (debtors.size() < 2) return;
  // Every receipt here is dated the 20th of the working month.
  const auto date = working.key() + "-20";

  auto partial = ask_for(db, tenant_id, debtors[0], date, "cash", now);
  // The amounts are in bani: 100.00 lei for maintenance and 25.00 lei for the custom fund.
  partial.items = {{"intretinere", 10000}, {"fond_custom_1", 2500}};
  handlers::receipts::issue(db, partial);

  auto paid = ask_for(db, tenant_id, debtors[1], date, "cash", now);
  paid.items = {{"intretinere", 5000}};
  handlers::receipts::issue(db, paid);
  // The copy keeps the items, date and apartment. Only the payment method changes, which produces
  // the duplicate.
  auto twice = paid;
  twice.payment_method = "bank_transfer";
  const auto wrong = handlers::receipts::issue(db, twice);
  // The receipt cancelled is the first one the duplicate issue returned, so the cash receipt stays
  // in force.
  handlers::receipts::cancel(db, tenant_id, wrong.receipts.front().id, std::string("Plată înregistrată de două ori"), 0,
                             date, now);
}

}  // namespace dv::seed
