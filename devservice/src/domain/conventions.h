// Consumption conventions: the quantity a utility bills an apartment in a month without a reading.
// Quantities are in thousandths of the utility's unit, months are indexes (year × 12 + month − 1),
// and a convention's months are stored as dates ("YYYY-MM-DD": its first month's first day and, when
// it ends, its last month's last day).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::conventions {

struct Rule {
  std::string rule_type = "fixed";  // fixed, per_person, average
  std::optional<std::int64_t> monthly_e3;
  std::optional<std::int64_t> per_person_e3;
  std::optional<std::int64_t> average_months;
};

// What one apartment's month offers a rule: the persons declared (ten-thousandths, as the apartment
// parameters keep them) and the consumptions of the months before it that had a real reading,
// newest first.
struct Basis {
  std::int64_t persons_e4 = 0;
  std::vector<std::int64_t> history_e3;
};

// The quantity the rule bills (halves rounded away from zero); nothing for an incomplete rule.
// An average over no month with a reading is 0: there is nothing to bill on.
std::optional<std::int64_t> quantity_e3(const Rule& rule, const Basis& basis);

// "active", "scheduled" (starts after today) or "ended" (its last day before today); dates compare as text.
std::string status(const std::string& valid_from, const std::optional<std::string>& valid_until,
                   const std::string& today);

// Two periods share at least one day; a missing end runs on.
bool overlaps(const std::string& from_a, const std::optional<std::string>& until_a, const std::string& from_b,
              const std::optional<std::string>& until_b);

// "YYYY-MM" as a month index; nothing when it does not read.
std::optional<std::int64_t> month_index(const std::string& text);
// A month index's first and last days as "YYYY-MM-DD", and the month as "YYYY-MM".
std::string first_day(std::int64_t index);
std::string last_day(std::int64_t index);
std::string month_text(std::int64_t index);

}  // namespace dv::domain::conventions
