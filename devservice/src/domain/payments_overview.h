// An apartment's money seen from the billing side, without HTTP or SQL: what each month's list asked and
// what was paid of it, each payment with the lists it settled and what it left as advance, and what the
// apartment put into the association's funds. Whole bani throughout.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::payments_overview {

using Bani = std::int64_t;

// One month's list of the apartment, by the kinds a payment settles.
struct Month {
  std::int64_t bill_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  Bani maintenance = 0;
  Bani arrears = 0;
  Bani penalties = 0;
  Bani repair = 0;
  Bani rolling = 0;
  Bani own = 0;  // what the month itself charged (its expenses, funds and penalties), without what it carried
  Bani paid = 0;
  Bani due() const { return maintenance + arrears + penalties + repair + rolling; }
};

// What one payment put on one list, by kind.
struct Allocation {
  std::int64_t payment_id = 0;
  std::int64_t bill_id = 0;
  Bani maintenance = 0;
  Bani arrears = 0;
  Bani penalties = 0;
  Bani rolling = 0;
  Bani repair = 0;
  Bani total() const { return maintenance + arrears + penalties + rolling + repair; }
};

// A payment of the apartment: a payment of its lists (`payment_id` set), or a receipt for a fund kept
// apart from the lists (`payment_id` absent; the whole amount went into that fund).
struct Payment {
  std::optional<std::int64_t> payment_id;
  std::string date;
  Bani amount = 0;
  Bani refunded = 0;
  std::string method;
  std::optional<std::string> receipt_number;
  std::optional<std::string> fund_key;  // for a receipt paying a separate fund
};

struct Applied {
  std::string period;  // YYYY-MM
  Bani amount = 0;
};

struct PaymentView {
  Payment payment;
  std::vector<Applied> applied_to;  // oldest period first
  Bani advance = 0;
  std::string fund_label;  // for a receipt paying a separate fund
};

struct Movement {
  std::string date;
  std::string type;  // contribution or withdrawal
  std::optional<std::string> receipt_number;
  Bani amount = 0;
};

struct Fund {
  std::string key;
  std::string label;
  Bani contributed = 0;
  Bani withdrawn = 0;
  Bani balance() const { return contributed - withdrawn; }
  std::vector<Movement> movements;  // newest first
};

struct Totals {
  Bani paid = 0;
  Bani outstanding = 0;
  Bani advance = 0;
  Bani billed = 0;
  Bani in_funds = 0;
};

struct Overview {
  Totals totals;
  std::vector<Fund> funds;
  std::vector<Month> months;  // newest first
  std::vector<PaymentView> payments;  // newest first
};

// `balance` is the apartment's register balance (above zero a debt, below zero an advance).
// `fund_labels` names the funds by key ("rulment", "reparatii" and the association's own). Every month
// is needed to place the payments; the overview keeps the `recent_months` newest, and "billed" is what
// those months charged.
Overview build(std::vector<Month> months, const std::vector<Payment>& payments,
               const std::vector<Allocation>& allocations, Bani balance,
               const std::map<std::string, std::string>& fund_labels, std::size_t recent_months);

std::string period_key(std::int64_t year, std::int64_t month);

}  // namespace dv::domain::payments_overview
