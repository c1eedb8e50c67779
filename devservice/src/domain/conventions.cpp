/*
 * Estimates a consumption quantity in thousandths from a rule and its basis, and compares validity
 * periods given as ISO date text. Months are also handled as a single index, year×12 + month−1.
 * month_index reads "YYYY-MM" into that index, and first_day, last_day and month_text turn an
 * index back into text. Because the dates are compared as strings, every function assumes
 * zero-padded "YYYY-MM-DD".
 */
#include "domain/conventions.h"

#include <cstdio>

#include "domain/clock.h"

namespace dv::domain::conventions {

namespace {

// a / b rounded half away from zero, for b > 0.
std::int64_t divide_rounded(std::int64_t a, std::int64_t b) {
  // Example: 7/2 gives 4, and −7/2 gives −4.
  return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

std::optional<std::int64_t> quantity_e3(const Rule& rule, const Basis& basis) {
  if (rule.rule_type == "fixed") return rule.monthly_e3;
  if (rule.rule_type == "per_person") {
    if (!rule.per_person_e3) return std::nullopt;
    // Persons are in ten-thousandths. Example: 3000 per person × 25000 (2.5 persons) ÷ 10000 =
    // 7500.
    return divide_rounded(*rule.per_person_e3 * basis.persons_e4, 10000);
  }
  if (rule.rule_type == "average") {
    // History is read from its front, up to `months` values, with 6 when unset. Example: {4000,
    // 5000} gives 4500; an empty history gives 0 rather than nothing.
    const auto months = rule.average_months.value_or(6);
    if (months < 1) return std::nullopt;
    std::int64_t sum = 0, count = 0;
    for (auto v : basis.history_e3) {
      if (count == months) break;
      sum += v;
      ++count;
    }
    return count ? divide_rounded(sum, count) : 0;
  }
  return std::nullopt;
}

std::string status(const std::string& valid_from, const std::optional<std::string>& valid_until,
                   const std::string& today) {
  // An end equal to today is still active, and the ended check wins over scheduled.
  if (valid_until && *valid_until < today) return "ended";
  if (valid_from > today) return "scheduled";
  return "active";
}

bool overlaps(const std::string& from_a, const std::optional<std::string>& until_a, const std::string& from_b,
              const std::optional<std::string>& until_b) {
  // Both ranges are closed and a missing end is open, so ranges sharing a single day overlap.
  return (!until_b || from_a <= *until_b) && (!until_a || from_b <= *until_a);
}

std::optional<std::int64_t> month_index(const std::string& text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const auto month = std::stoll(text.substr(5, 2));
  if (month < 1 || month > 12) return std::nullopt;
  // Example: "2026-03" gives 2026×12 + 2 = 24314, and first_day(24314) gives "2026-03-01".
  return std::stoll(text.substr(0, 4)) * 12 + month - 1;
}

std::string first_day(std::int64_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-01", static_cast<long long>(index / 12),
                static_cast<long long>(index % 12 + 1));
  return text;
}

std::string last_day(std::int64_t index) {
  const auto next = index + 1;
  // The day before the first of the next month, so December rolls into January of the next year.
  // Example: the index of 2024-02 gives "2024-02-29".
  const auto days = days_from_civil(static_cast<int>(next / 12), static_cast<unsigned>(next % 12 + 1), 1) - 1;
  int y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(days, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

std::string month_text(std::int64_t index) { return first_day(index).substr(0, 7); }

}  // namespace dv::domain::conventions
