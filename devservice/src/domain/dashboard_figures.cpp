/*
 * Works out which charges on an account sheet a balance still owes, how old they are, and
 * calendar-month arithmetic. settle_oldest_first spends the balance on the charges from the newest
 * back. unpaid_charges turns that settlement into a dated list, putting any excess first as a
 * carried-in entry. days_between and age_bucket age those dates. Month converts through the index
 * year × 12 + month − 1.
 */
#include "domain/dashboard_figures.h"

#include <algorithm>
#include <cstdio>

#include "domain/clock.h"

namespace dv::domain {

Settlement settle_oldest_first(const std::vector<SheetCharge>& charges_oldest_first, std::int64_t balance_bani) {
  Settlement s;
  s.unpaid_bani.assign(charges_oldest_first.size(), 0);
  std::int64_t left = balance_bani;
  // The walk starts at the newest charge because payments cleared the oldest ones; charges 100,
  // 200 and 300 with a balance of 450 leave 0, 150 and 300 unpaid. The loop stops once the balance
  // is spent, so a balance of 0 or less leaves every entry at 0.
  for (size_t i = charges_oldest_first.size(); i-- > 0 && left > 0;) {
    const auto amount = charges_oldest_first[i].amount_bani;
    // A zero or negative charge can owe nothing and takes none of the balance.
    if (amount <= 0) continue;
    s.unpaid_bani[i] = std::min(left, amount);
    left -= s.unpaid_bani[i];
  }
  // A negative balance leaves `left` negative, and the clamp keeps the carried-in amount at 0.
  s.carried_in_bani = std::max<std::int64_t>(left, 0);
  return s;
}

std::vector<UnpaidCharge> unpaid_charges(const std::vector<SheetCharge>& charges_oldest_first,
                                         std::int64_t balance_bani, const std::string& opening_date) {
  const auto s = settle_oldest_first(charges_oldest_first, balance_bani);
  std::vector<UnpaidCharge> out;
  if (s.carried_in_bani > 0) out.push_back({opening_date, s.carried_in_bani, s.carried_in_bani, true});
  for (size_t i = 0; i < charges_oldest_first.size(); ++i)
    if (s.unpaid_bani[i] > 0)
      out.push_back({charges_oldest_first[i].date, charges_oldest_first[i].amount_bani, s.unpaid_bani[i]});
  return out;
}

namespace {

std::int64_t day_number(const std::string& date) {
  int y = 0;
  unsigned m = 1, d = 1;
  // A date that does not parse keeps the defaults, year 0 and 1 January.
  std::sscanf(date.c_str(), "%d-%u-%u", &y, &m, &d);
  return days_from_civil(y, m, d);
}

const char* kMonthNames[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                             "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};

}  // namespace

std::int64_t days_between(const std::string& from, const std::string& to) { return day_number(to) - day_number(from); }

const char* age_bucket(std::int64_t days) {
  if (days <= 30) return "0-30";
  if (days <= 60) return "31-60";
  if (days <= 90) return "61-90";
  return "91+";
}

Month Month::of_date(const std::string& date) {
  Month m;
  std::sscanf(date.c_str(), "%d-%d", &m.year, &m.month);
  return m;
}

Month Month::plus(int months) const {
  const int index = year * 12 + (month - 1) + months;
  // Floor division keeps months before year 0 in range: index −1 gives (−12) ÷ 12 = −1, and then
  // month −1 − (−12) + 1 = 12.
  const int y = index >= 0 ? index / 12 : (index - 11) / 12;
  return {y, index - y * 12 + 1};
}

std::string Month::key() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
  return buf;
}

std::string Month::first_day() const { return key() + "-01"; }

std::string Month::last_day() const {
  const auto next = plus(1);
  // The last day is the day before the next month's first, so February gets 28 or 29 from the
  // calendar without a table.
  const auto last = days_from_civil(next.year, static_cast<unsigned>(next.month), 1) - 1;
  int y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(last, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  return buf;
}

std::string Month::label() const { return std::string(kMonthNames[month - 1]) + " " + std::to_string(year); }

}  // namespace dv::domain
