/*
 * Builds an apartment's payment overview in one pass over its payments. List payments find their
 * allocations by payment id and their months by bill id. Amounts are grouped per YYYY-MM period,
 * and the rolling and repair parts feed the funds. Fund receipts go whole, net of refunds, into
 * their fund. Afterwards funds, movements, payments and months are sorted, months are cut to
 * recent_months, and the totals are drawn from these and the register balance.
 */
#include "domain/payments_overview.h"

#include <algorithm>
#include <cstdio>

namespace dv::domain::payments_overview {

std::string period_key(std::int64_t year, std::int64_t month) {
  char buf[16];
  // period_key(2026, 3) gives "2026-03".
  std::snprintf(buf, sizeof buf, "%04lld-%02lld", static_cast<long long>(year), static_cast<long long>(month));
  return buf;
}

namespace {

// Linear search by key. A fund is created on first use, labelled from fund_labels or else "Fond
// <key>". The returned reference is used before the next call can grow the vector.
Fund& fund_named(std::vector<Fund>& funds, const std::string& key, const std::map<std::string, std::string>& labels) {
  for (auto& f : funds)
    if (f.key == key) return f;
  Fund f;
  f.key = key;
  auto it = labels.find(key);
  f.label = it != labels.end() ? it->second : "Fond " + key;
  funds.push_back(f);
  return funds.back();
}

void contribute(std::vector<Fund>& funds, const std::string& key, const std::map<std::string, std::string>& labels,
                const Payment& p, Bani amount) {
  // A zero amount creates no fund and no movement.
  if (amount == 0) return;
  auto& fund = fund_named(funds, key, labels);
  fund.contributed += amount;
  fund.movements.push_back({p.date, "contribution", p.receipt_number, amount});
}

}  // namespace

Overview build(std::vector<Month> months, const std::vector<Payment>& payments,
               const std::vector<Allocation>& allocations, Bani balance,
               const std::map<std::string, std::string>& fund_labels, std::size_t recent_months) {
  Overview out;
  std::map<std::int64_t, const Month*> by_bill;
  // The index is built before months are sorted and trimmed, so payments are placed on every
  // month, including ones later dropped.
  for (const auto& m : months) by_bill[m.bill_id] = &m;

  std::vector<Fund> funds;
  for (const auto& p : payments) {
    PaymentView view{p, {}, 0};
    Bani applied = 0;
    if (p.payment_id) {
      std::map<std::string, Bani> per_period;
      for (const auto& a : allocations) {
        if (a.payment_id != *p.payment_id) continue;
        auto it = by_bill.find(a.bill_id);
        // An allocation to a bill not among the months counts neither as applied nor toward a
        // fund.
        if (it == by_bill.end()) continue;
        // The std::map keeps periods ascending, so applied_to comes out oldest first.
        per_period[period_key(it->second->year, it->second->month)] += a.total();
        applied += a.total();
        contribute(funds, "rulment", fund_labels, p, a.rolling);
        contribute(funds, "reparatii", fund_labels, p, a.repair);
      }
      for (const auto& [period, amount] : per_period)
        if (amount != 0) view.applied_to.push_back({period, amount});
      // What no list took is the advance the payment left on the apartment.
      view.advance = std::max<Bani>(p.amount - p.refunded - applied, 0);
    } else if (p.fund_key) {
      // A fund receipt gives its fund its amount net of refunds.
      contribute(funds, *p.fund_key, fund_labels, p, p.amount - p.refunded);
      view.fund_label = fund_named(funds, *p.fund_key, fund_labels).label;
    }
    // paid sums every payment net of refunds, whether it paid lists or a fund.
    out.totals.paid += p.amount - p.refunded;
    out.payments.push_back(std::move(view));
  }

  // The two funds every list carries come first, in the order the lists print them.
  std::stable_sort(funds.begin(), funds.end(), [](const Fund& a, const Fund& b) {
    auto rank = [](const std::string& k) { return k == "rulment" ? 0 : k == "reparatii" ? 1 : 2; };
    return rank(a.key) < rank(b.key);
  });
  for (auto& f : funds) {
    std::stable_sort(f.movements.begin(), f.movements.end(),
                     [](const Movement& a, const Movement& b) { return a.date > b.date; });
    out.totals.in_funds += f.balance();
  }
  out.funds = std::move(funds);

  std::stable_sort(out.payments.begin(), out.payments.end(),
                   [](const PaymentView& a, const PaymentView& b) { return a.payment.date > b.payment.date; });
  std::stable_sort(months.begin(), months.end(), [](const Month& a, const Month& b) {
    return a.year != b.year ? a.year > b.year : a.month > b.month;
  });
  // Keeps the newest recent_months months; billed sums only their own charges.
  if (months.size() > recent_months) months.resize(recent_months);
  for (const auto& m : months) out.totals.billed += m.own;
  out.months = std::move(months);

  // A balance of 500 gives outstanding 500; −300 gives an advance of 300. One of the two is always
  // zero.
  out.totals.outstanding = std::max<Bani>(balance, 0);
  out.totals.advance = std::max<Bani>(-balance, 0);
  return out;
}

}  // namespace dv::domain::payments_overview
