/*
 * Implements the bill arithmetic declared in bills.h, in whole bani. gather turns a month's column
 * shares into one set of charges per apartment, sending fund columns to the repair or rolling
 * totals instead of expenses. settle, carried and penalties_on all apply money through the same
 * clamped take step, so a payment always covers earlier kinds before later ones. penalty_amount
 * prices one unpaid base, and penalties_on walks the periods oldest first to find each base and
 * its days overdue. The date helpers turn "YYYY-MM-DD" text into day counts and back, for the
 * grace and overdue arithmetic.
 */
#include "domain/bills.h"

#include <algorithm>
#include <cstdio>

namespace dv::domain::bills {

namespace {

// Only A–Z change; other bytes, including UTF-8 diacritics, pass through untouched, so fund_of can
// match only the ASCII prefixes.
std::string lower_ascii(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t day_number(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Counts the year from March, so the leap day falls at its end. Tracing 1970-01-01: y=1969,
  // era=4, yoe=369, doy=306, doe=135080, and 4×146097+135080−719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::int64_t day_number(const std::string& date) {
  // Fields are read at fixed positions 0–3, 5–6 and 8–9. Text shorter than 10 characters counts as
  // day 0 (1970-01-01), and a non-numeric field makes std::stoll throw.
  if (date.size() < 10) return 0;
  return day_number(std::stoll(date.substr(0, 4)), std::stoll(date.substr(5, 2)), std::stoll(date.substr(8, 2)));
}

// Inverse of day_number: civil(0) gives "1970-01-01", and civil(day_number(d)) gives back any
// well-formed date d.
std::string civil(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  char out[16];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return out;
}

Bani positive(Bani v) { return v > 0 ? v : 0; }

// Takes up to `amount` for one kind that still owes `owed`.
Bani take(Bani owed, Bani& amount) {
  const Bani part = std::min(positive(owed), positive(amount));
  amount -= part;
  return part;
}

}  // namespace

Fund fund_of(const std::string& column_name) {
  const auto name = lower_ascii(column_name);
  if (name.find("fond repar") != std::string::npos || name.find("fond de repar") != std::string::npos)
    return Fund::repair;
  if (name.find("fond rul") != std::string::npos || name.find("fond de rul") != std::string::npos) return Fund::rolling;
  return Fund::none;
}

// The order of these calls is the payment order, because each take shrinks amount before the next
// kind sees it. Example: maintenance due 100, arrears 50, nothing paid, amount 120 gives
// maintenance 100 and arrears 20.
Kinds settle(const Kinds& due, const Kinds& paid, Bani amount) {
  Kinds out;
  out.maintenance = take(due.maintenance - paid.maintenance, amount);
  out.arrears = take(due.arrears - paid.arrears, amount);
  out.penalties = take(due.penalties - paid.penalties, amount);
  out.rolling = take(due.rolling - paid.rolling, amount);
  out.repair = take(due.repair - paid.repair, amount);
  return out;
}

Kinds BillMoney::due() const {
  // Positional initialisation in Kinds field order: maintenance, arrears (carried maintenance plus
  // carried funds), penalties (own plus carried), rolling, repair.
  return {expenses, brought.maintenance_arrears + brought.funds, penalties + brought.penalties, rolling, repair};
}

Brought carried(const BillMoney& bill, const Kinds& paid) {
  // Arrears settle before penalties and funds within the bill, so what was carried as funds is paid
  // after the carried maintenance: the arrears kind is split back in that order.
  Brought out;
  // Example: 100 carried as maintenance and 40 as funds, with paid.arrears 110. The rest is 30,
  // and all of it is funds, because the payment covered the carried maintenance first.
  Bani arrears_rest = positive(bill.brought.maintenance_arrears + bill.brought.funds - paid.arrears);
  const Bani funds_rest = std::min(arrears_rest, bill.brought.funds);
  out.maintenance_arrears = positive(bill.expenses - paid.maintenance) + (arrears_rest - funds_rest);
  out.funds = funds_rest + positive(bill.rolling - paid.rolling) + positive(bill.repair - paid.repair);
  out.penalties = positive(bill.penalties + bill.brought.penalties - paid.penalties);
  return out;
}

std::map<std::int64_t, ApartmentCharges> gather(const std::vector<ColumnShare>& shares,
                                                const std::vector<Column>& columns) {
  // The pointers point into `columns` and are used only during this call.
  std::map<std::int64_t, const Column*> by_id;
  for (const auto& c : columns) by_id[c.id] = &c;
  std::map<std::int64_t, std::map<std::int64_t, BillLine>> lines;  // apartment → column → line
  std::map<std::pair<std::int64_t, std::int64_t>, bool> metered;     // every share of the line had a quantity
  for (const auto& s : shares) {
    auto it = by_id.find(s.column_id);
    if (it == by_id.end()) continue;
    const auto& col = *it->second;
    auto [pos, fresh] = lines[s.apartment_id].try_emplace(col.id);
    auto& line = pos->second;
    const auto key = std::make_pair(s.apartment_id, col.id);
    // The first share of an apartment's column fixes the line's name, order, fund and penalizable
    // flag from the column, and its method from the share.
    if (fresh) {
      line.column_id = col.id;
      line.name = col.name;
      line.sort_order = col.display_order;
      line.fund = fund_of(col.name);
      line.penalizable = col.penalizable;
      line.method = s.method;
      metered[key] = s.quantity.has_value();
      line.quantity = s.quantity;
    } else {
      if (line.method != s.method) line.method = "mixed";
      // Once one share lacks a quantity, the line's quantity stays empty. Example: 2.5 and 1.5
      // give 4.0, and a third share without a quantity makes it empty.
      metered[key] = metered[key] && s.quantity.has_value();
      line.quantity = metered[key] ? std::optional(line.quantity.value_or(0) + s.quantity.value_or(0)) : std::nullopt;
    }
    // A line is created even when its amounts add to zero, which is how a deliberate zero share
    // keeps the column on the bill.
    line.amount += s.amount;
  }
  std::map<std::int64_t, ApartmentCharges> out;
  for (auto& [apartment, cols] : lines) {
    auto& charges = out[apartment];
    for (auto& [id, line] : cols) {
      // Fund lines add to neither expenses nor penalizable, so fund contributions never bear
      // penalties.
      if (line.fund == Fund::repair) charges.repair += line.amount;
      else if (line.fund == Fund::rolling) charges.rolling += line.amount;
      else {
        charges.expenses += line.amount;
        if (line.penalizable) charges.penalizable += line.amount;
      }
      charges.lines.push_back(std::move(line));
    }
    // The map yields columns in id order; the stable sort keeps that order among lines with equal
    // display order and name.
    std::stable_sort(charges.lines.begin(), charges.lines.end(), [](const BillLine& a, const BillLine& b) {
      return a.sort_order != b.sort_order ? a.sort_order < b.sort_order : a.name < b.name;
    });
  }
  return out;
}

// Example: base 10000 bani, rate 2000, 10 days gives 10000×2000×10 ÷ 10⁶ = 200 bani. The default
// cap of 1000000 limits the penalty to the base itself; a negative cap counts as 0, so no penalty.
Bani penalty_amount(Bani base, std::int64_t days, const PenaltyRule& rule) {
  if (!rule.enabled || base <= 0 || days <= 0 || rule.rate_e4 <= 0) return 0;
  // base × rate_e4 ÷ 10⁴ ÷ 100 × days, rounded to the ban: one division by 10⁶ at the end. The product
  // stays far inside 64 bits for any real debt (10¹² bani × 2000 × 36500 would not, so it is bounded).
  const auto amount = divide_round(base * rule.rate_e4 * std::min<std::int64_t>(days, 36500), 1000000);
  const auto cap = divide_round(base * std::max<std::int64_t>(rule.cap_e4, 0), 1000000);
  return std::min(amount, cap);
}

std::int64_t days_between(const std::string& from, const std::string& to) { return day_number(to) - day_number(from); }

// Example: add_days("2025-01-31", 30) gives "2025-03-02".
std::string add_days(const std::string& date, std::int64_t days) { return civil(day_number(date) + days); }

std::vector<PeriodPenalty> penalties_on(std::vector<PeriodCharge> periods, Bani paid, const PenaltyRule& rule,
                                        const std::string& today) {
  // `periods` is taken by value, so sorting leaves the caller's vector alone; periods of the same
  // month keep their input order.
  std::stable_sort(periods.begin(), periods.end(), [](const PeriodCharge& a, const PeriodCharge& b) {
    return a.year * 12 + a.month < b.year * 12 + b.month;
  });
  std::vector<PeriodPenalty> out;
  for (const auto& p : periods) {
    // Example: penalizable 5000 with 3000 paid leaves a base of 2000, and nothing is left for the
    // later periods.
    const Bani base = p.penalizable - take(p.penalizable, paid);
    // The other kinds consume the payment even though they bear no penalty, so money reaches a
    // later period only once the whole earlier period is covered.
    take(p.other, paid);
    take(p.penalties, paid);
    take(p.rolling, paid);
    take(p.repair, paid);
    // The skip comes after the takes, so a period without a base or a due date still absorbs its
    // share of the payment.
    if (base <= 0 || p.due_date.empty()) continue;
    // Example: due 2025-01-31 with 30 grace days counts from 2025-03-02, so today 2025-03-12 gives
    // 10 days; on 2025-03-02 itself the count is 0 and the period gives no row.
    const auto days = days_between(add_days(p.due_date, rule.grace_days), today);
    if (days <= 0) continue;
    out.push_back({p.year, p.month, base, days, penalty_amount(base, days, rule)});
  }
  return out;
}

}  // namespace dv::domain::bills
