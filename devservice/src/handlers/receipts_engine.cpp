/*
 * Issues, cancels and numbers receipts, and computes an apartment's debt breakdown and the
 * tenant's fund types. issue splits the request with rd::plan into one receipt per planned type.
 * It gives each receipt a typed number or the next free number from the counter kept in the
 * tenant's settings. Where an apartment is given, it records the bill part as a payment, then
 * writes the receipt and a cash or bank book entry, and finally advances the counter. cancel
 * reverses this: it marks the receipt, reverses its payment, settles the apartment's bills again
 * and books a storno entry. The tenant settings JSON, read through settings_of, is the one source
 * for the counter, the confirmation threshold and the funds.
 */
#include "handlers/receipts_engine.h"

#include <algorithm>

#include "domain/association_settings.h"
#include "domain/distribution.h"
#include "handlers/bills_engine.h"
#include "http/server.h"
#include "store/bills_repository.h"

namespace dv::handlers::receipts {

using http::HttpError;
using nlohmann::json;
namespace rd = domain::receipts;

namespace {

// A missing tenant, unparsable text or a non-object all yield an empty object. The non-throwing
// parse marks bad text as discarded instead of throwing.
json settings_of(store::Database& db, std::int64_t tenant_id) {
  auto st = db.prepare("SELECT settings FROM tenants WHERE id = ?");
  st.bind(1, tenant_id);
  json stored = json::object();
  if (st.step()) {
    stored = json::parse(st.text(0), nullptr, false);
    if (stored.is_discarded() || !stored.is_object()) stored = json::object();
  }
  return stored;
}

// next is where the series search starts. last is the highest number recorded as issued.
struct Counter {
  std::int64_t next = 1;
  std::int64_t last = 0;
};

// A stored next of 0 or below reads as 1. Keys absent from the completed settings fall back to 1
// and 0.
Counter counter_of(store::Database& db, std::int64_t tenant_id) {
  const auto receipt = domain::complete_settings(settings_of(db, tenant_id))["receipt"];
  return {std::max<std::int64_t>(receipt.value("next_number", std::int64_t{1}), 1),
          receipt.value("last_issued_number", std::int64_t{0})};
}

// Any method other than cash or card is labelled as a bank transfer. The label only appears in
// book entry descriptions.
std::string method_label(const std::string& method) {
  if (method == "cash") return "numerar";
  if (method == "card") return "card";
  return "transfer bancar";
}

}  // namespace

std::vector<std::int64_t> next_numbers(store::Database& db, std::int64_t tenant_id, int count) {
  const auto counter = counter_of(db, tenant_id);
  // The repository reports the numbers already taken from counter.next onwards, so the series
  // skips them.
  return rd::next_numbers(counter.next, store::ReceiptsRepository(db).numbers_from(tenant_id, counter.next), count);
}

Issued issue(store::Database& db, const IssueAsk& ask) {
  store::ReceiptsRepository repo(db);
  // An empty type marks the main receipt, and every other planned entry is a fund receipt.
  auto planned = rd::plan(ask.items);

  // Numbers: the typed ones first (each must be new and used once), then the series fills the rest.
  std::vector<std::string> numbers(planned.size());
  std::vector<std::string> fields(planned.size());
  // The shared fund number goes only to the first fund receipt in plan order, and only if that
  // fund has no number of its own. That first fund receipt clears the flag even when it used its
  // own number. For example, with a plan of main, rulment with "F7", and reparatii, reparatii gets
  // a number from the series.
  bool first_fund = true;
  for (std::size_t i = 0; i < planned.size(); ++i) {
    const auto& type = planned[i].type;
    if (type.empty()) {
      numbers[i] = ask.receipt_number;
      fields[i] = "receipt_number";
    } else if (auto it = ask.fund_numbers.find(type); it != ask.fund_numbers.end() && !it->second.empty()) {
      numbers[i] = it->second;
      fields[i] = "fund_receipt_numbers." + type;
    } else if (first_fund) {
      numbers[i] = ask.receipt_number_fond;
      fields[i] = "receipt_number_fond";
    }
    if (!type.empty()) first_fund = false;
  }
  json errors = json::object();
  std::string first;
  // Duplicates within this batch are checked first, then numbers already used in the tenant. Each
  // error is keyed by the field the number came from, and the first message becomes the headline
  // of the 422, thrown before any write.
  for (std::size_t i = 0; i < planned.size(); ++i) {
    if (numbers[i].empty()) continue;
    std::string message;
    for (std::size_t j = 0; j < i; ++j)
      if (numbers[j] == numbers[i]) message = "Chitanțele trebuie să aibă numere diferite.";
    if (message.empty() && repo.number_used(ask.tenant_id, numbers[i]))
      message = "Numărul " + numbers[i] + " este deja folosit de o altă chitanță.";
    if (message.empty()) continue;
    errors[fields[i]] = json::array({message});
    if (first.empty()) first = message;
  }
  if (!first.empty()) throw HttpError(422, first, errors);

  auto counter = counter_of(db, ask.tenant_id);
  // Typed numbers that read as numbers are added to the taken set, so the series never hands them
  // out again. Non-numeric ones give a negative value and are skipped.
  std::set<std::int64_t> taken = repo.numbers_from(ask.tenant_id, counter.next);
  for (const auto& n : numbers)
    if (auto v = rd::numeric_value(n); v >= 0) taken.insert(v);
  // Typed numbers raise the counter too. For example, with next 10, last 9 and a typed "25",
  // highest becomes 25 and the counter is stored as next 26, last 25.
  std::int64_t highest = counter.last;
  for (auto& n : numbers) {
    if (n.empty()) {
      const auto free = rd::next_numbers(counter.next, taken, 1).front();
      taken.insert(free);
      n = std::to_string(free);
    }
    highest = std::max(highest, rd::numeric_value(n));
  }

  Issued out;
  const bool cash = ask.payment_method == "cash";
  std::optional<std::int64_t> account;
  if (!cash) {
    // Without an active bank account, a non-cash receipt is still issued but gets no bank entry,
    // only a warning.
    account = repo.primary_bank_account(ask.tenant_id);
    if (!account) out.warnings.push_back("Asociația nu are un cont bancar activ: încasarea nu a intrat în registrul de bancă.");
  }
  for (std::size_t i = 0; i < planned.size(); ++i) {
    const auto& p = planned[i];
    store::ReceiptRow row;
    row.tenant_id = ask.tenant_id;
    row.apartment_id = ask.apartment_id;
    row.receipt_number = numbers[i];
    row.receipt_date = ask.receipt_date;
    row.payer_name = ask.payer_name;
    row.amount_bani = p.total();
    row.payment_method = ask.payment_method;
    row.description = ask.description;
    if (!p.type.empty()) row.type = p.type;
    row.amount_in_words = rd::amount_in_words(row.amount_bani);
    row.created_by = ask.user_id;
    row.created_at = ask.now;
    for (const auto& item : p.items) row.items.push_back({item.category, item.bani});

    // Only the bill part of the items is recorded as a payment, and only when an apartment is
    // given. Whatever the payment could not allocate is counted as an advance. For example, 30000
    // bani paid with 5000 left gives 25000 allocated and 5000 advance.
    const auto to_bills = rd::bill_part(p.items);
    if (ask.apartment_id && to_bills > 0) {
      const auto payment = bills::record_payment(db, ask.tenant_id, *ask.apartment_id, to_bills, ask.receipt_date,
                                                 "Chitanța nr. " + row.receipt_number, ask.now);
      row.payment_id = payment;
      const auto left = repo.payment_free(payment);
      out.allocated_to_bills += to_bills - left;
      out.advance += left;
    }
    // The row is created before its book entry so that the entry can point to receipt_id.
    row.id = repo.create(row);

    store::BookEntry entry;
    entry.tenant_id = ask.tenant_id;
    entry.date = ask.receipt_date;
    entry.type = "income";
    entry.amount_bani = row.amount_bani;
    entry.document_number = row.receipt_number;
    entry.description = "Chitanța nr. " + row.receipt_number + " · " + ask.payer_name +
                        (p.type.empty() ? "" : " · " + p.type.substr(5)) + " · " + method_label(ask.payment_method);
    entry.receipt_id = row.id;
    entry.created_by = ask.user_id;
    if (cash) {
      entry.category = "incasare_numerar";
      repo.add_cash_entry(entry, ask.now);
      ++out.cash_entries;
    } else if (account) {
      entry.category = "incasare_chitanta";
      repo.add_bank_entry(entry, *account, row.amount_bani);
      ++out.bank_entries;
    }
    // The receipt is re-read so the returned row has the same shape that show and list return.
    out.receipts.push_back(*repo.find(ask.tenant_id, row.id));
  }
  // The counter is written once, after every receipt in the batch exists.
  repo.set_counter(ask.tenant_id, std::max(counter.next, highest + 1), highest);
  return out;
}

// Runs in a fixed order: the receipt must exist, must not be cancelled already and must not have
// settled a bill since carried into a newer one. Only then are any writes made.
void cancel(store::Database& db, std::int64_t tenant_id, std::int64_t receipt_id,
            const std::optional<std::string>& reason, std::int64_t user_id, const std::string& today, std::int64_t now) {
  store::ReceiptsRepository repo(db);
  auto receipt = repo.find(tenant_id, receipt_id);
  if (!receipt) throw HttpError(404, "Chitanța nu există.");
  if (receipt->status == "cancelled") throw HttpError(422, "Chitanța " + receipt->receipt_number + " este deja anulată.");
  if (receipt->payment_id && repo.settled_carried_bill(*receipt->payment_id))
    throw HttpError(422, "Chitanța " + receipt->receipt_number +
                             " a stins o listă de plată reportată deja într-o listă mai nouă; nu se mai poate anula. "
                             "Corectează prin fișa apartamentului.");
  // The guarded update makes a second cancellation running beside this one change nothing.
  if (!repo.mark_cancelled(tenant_id, receipt_id, reason, user_id, now))
    throw HttpError(422, "Chitanța " + receipt->receipt_number + " este deja anulată.");
  const auto label = "Storno chitanța nr. " + receipt->receipt_number;
  // The payment is reversed and the bills settled again only when the receipt had both a payment
  // and an apartment.
  if (receipt->payment_id && receipt->apartment_id) {
    repo.reverse_payment(*receipt->payment_id, today, label);
    bills::settle(db, *receipt->apartment_id, today);
  }
  // The storno is an expense dated on the day of cancellation, not on the receipt date, and it
  // keeps the receipt's number.
  store::BookEntry entry;
  entry.tenant_id = tenant_id;
  entry.date = today;
  entry.type = "expense";
  entry.amount_bani = receipt->amount_bani;
  entry.document_type = "chitanta";
  entry.document_number = receipt->receipt_number;
  entry.description = label + (reason ? " · " + *reason : "");
  entry.category = "storno_incasare";
  entry.receipt_id = receipt_id;
  entry.created_by = user_id;
  if (receipt->payment_method == "cash") repo.add_cash_entry(entry, now);
  else if (auto account = repo.bank_account_of(receipt_id)) repo.add_bank_entry(entry, *account, -receipt->amount_bani);
}

json debt_breakdown(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id, const std::string& today) {
  store::ReceiptsRepository receipts(db);
  auto balance = receipts.apartment_balance(tenant_id, apartment_id);
  // Having no balance means the apartment is not in this tenant.
  if (!balance) throw HttpError(404, "Apartamentul nu există.");
  store::BillsRepository bills(db);
  domain::bills::Kinds owed;
  for (const auto& b : bills.live(apartment_id, today)) {
    const auto due = b.money.due();
    // Each kind is floored at zero, so overpaying one kind does not offset another. For example,
    // due 100 and paid 120 gives 0, not -20. The total comes from the stored balance, not the sum
    // of the kinds, so the two can differ.
    owed.maintenance += std::max<domain::Bani>(due.maintenance - b.paid.maintenance, 0);
    owed.arrears += std::max<domain::Bani>(due.arrears - b.paid.arrears, 0);
    owed.penalties += std::max<domain::Bani>(due.penalties - b.paid.penalties, 0);
    owed.rolling += std::max<domain::Bani>(due.rolling - b.paid.rolling, 0);
    owed.repair += std::max<domain::Bani>(due.repair - b.paid.repair, 0);
  }
  // A bill's carried balance must be the rest its predecessor left when it was carried.
  bool broken = false;
  const auto all = bills.of_apartment(apartment_id, today);
  // Only neighbouring bills where the earlier one was superseded by the next are compared.
  for (std::size_t i = 1; i < all.size(); ++i) {
    const auto& prev = all[i - 1];
    if (prev.superseded_by != all[i].id) continue;
    if (domain::bills::carried(prev.money, prev.paid).total() != all[i].money.brought.total()) broken = true;
  }
  const auto receipt = settings_of(db, tenant_id).value("receipt", json::object());
  // The default is 5000. It is read from the raw settings, so a stored value that is not a number
  // is ignored.
  double confirm_above = 5000.0;
  if (receipt.is_object() && receipt.contains("confirm_above") && receipt["confirm_above"].is_number())
    confirm_above = receipt["confirm_above"].get<double>();
  auto lei = [](domain::Bani b) { return static_cast<double>(b) / 100.0; };
  return {{"apartment_id", apartment_id},
          {"intretinere", lei(owed.maintenance)},
          {"restante", lei(owed.arrears)},
          {"penalitati", lei(owed.penalties)},
          {"fond_rulment", lei(owed.rolling)},
          {"fond_reparatii", lei(owed.repair)},
          {"total", lei(*balance)},
          {"confirm_above", confirm_above},
          {"invariant_broken", broken}};
}

json fund_types(store::Database& db, std::int64_t tenant_id) {
  const auto stored = settings_of(db, tenant_id);
  const auto funds = domain::funds_json(stored.contains("funds") ? stored["funds"] : json::object());
  // The three fixed funds always come first, and penalizari is always active. Custom funds need a
  // non-empty string key. Their name falls back to the key, and they count as active unless
  // "enabled" says otherwise.
  json out = json::array({
      {{"key", "rulment"}, {"name", "Fond de rulment"}, {"is_active", funds["rolling"]["enabled"]}},
      {{"key", "reparatii"}, {"name", "Fond de reparații"}, {"is_active", funds["repair"]["enabled"]}},
      {{"key", "penalizari"}, {"name", "Fond de penalizări"}, {"is_active", true}},
  });
  for (const auto& c : funds["custom"])
    if (c.contains("key") && c["key"].is_string() && !c["key"].get<std::string>().empty())
      out.push_back({{"key", c["key"]},
                     {"name", c.contains("name") && c["name"].is_string() ? c["name"] : c["key"]},
                     {"is_active", c.contains("enabled") ? c["enabled"] : json(true)}});
  return out;
}

}  // namespace dv::handlers::receipts
