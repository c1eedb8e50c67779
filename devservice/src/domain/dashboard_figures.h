// The association's figures drawn from the account sheets: which charges a balance still owes (payments
// settle the oldest charges first), their ages and age buckets, and calendar-month arithmetic.
// No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv::domain {

// One charge on an apartment's account sheet (a debit), dated YYYY-MM-DD.
struct SheetCharge {
  std::string date;
  std::int64_t amount_bani = 0;
};

struct UnpaidCharge {
  std::string date;
  std::int64_t amount_bani = 0;  // the whole charge
  std::int64_t unpaid_bani = 0;  // what is still owed of it
  bool carried_in = false;       // owed from before the sheet began, dated at its start
};

// How a balance is spread over the sheet's charges: payments settle the oldest charges first, so a
// positive balance is what remains of the newest ones. `unpaid_bani` runs parallel to the charges;
// what exceeds every charge was carried in before the sheet began.
struct Settlement {
  std::vector<std::int64_t> unpaid_bani;
  std::int64_t carried_in_bani = 0;
};
Settlement settle_oldest_first(const std::vector<SheetCharge>& charges_oldest_first, std::int64_t balance_bani);

// What a balance still owes, charge by charge, oldest first. Payments settle the oldest charges first,
// so a positive balance is what remains of the newest charges; a balance larger than every charge on
// the sheet was carried in before the sheet began and is owed as of `opening_date`. A balance of 0 or
// less owes nothing.
std::vector<UnpaidCharge> unpaid_charges(const std::vector<SheetCharge>& charges_oldest_first,
                                         std::int64_t balance_bani, const std::string& opening_date);

// Whole days from `from` to `to` (both YYYY-MM-DD); negative when `to` is earlier.
std::int64_t days_between(const std::string& from, const std::string& to);

// "0-30", "31-60", "61-90" or "91+".
const char* age_bucket(std::int64_t days);

// A calendar month, with arithmetic and its keys.
struct Month {
  int year = 0;
  int month = 0;  // 1–12

  static Month of_date(const std::string& date);  // YYYY-MM-DD or YYYY-MM
  Month plus(int months) const;
  std::string key() const;        // "2026-03"
  std::string first_day() const;  // "2026-03-01"
  std::string last_day() const;   // "2026-03-31"
  std::string label() const;      // "martie 2026"
  bool operator==(const Month&) const = default;
};

// The working month is the one before today's: its lists are made this month.
inline Month working_month(const std::string& today) { return Month::of_date(today).plus(-1); }

}  // namespace dv::domain
