// The money engine: spreads an amount of whole bani over apartments (or over months, or over the lines
// of a split) so that the parts add up exactly to the amount. Every caller that divides money — the
// invoice preview, the monthly distribution, bill generation — goes through these functions, so what a
// preview shows is what generation charges. No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

// Money in whole bani (1 leu = 100 bani).
using Bani = std::int64_t;

// "1.234,56": an amount as messages write it, without the currency.
std::string lei_text(Bani bani);

// One claimant of a part of the amount, in the order that breaks ties (apartment order). The weight is
// a non-negative integer in whatever unit the caller counts: 1 per apartment, persons, surface in
// hundredths of a square metre, quota in ten-thousandths of a percent, consumption in litres.
struct Share {
  std::int64_t id = 0;
  std::int64_t weight = 0;
};

struct Allocation {
  std::int64_t id = 0;
  Bani amount = 0;
};

struct Spread {
  // One entry per share, in the order given; a share of zero weight gets 0.
  std::vector<Allocation> amounts;
  Bani allocated = 0;
  // What no share took: the whole amount when the weights add up to zero, or the slots that no
  // apartment fills when the amount is divided by more units than there are.
  Bani unallocated = 0;
  // The weights add up to zero, so nothing was allocated (never a division by zero).
  bool no_weight = false;
};

// Largest remainder: each share first takes floor(total × weight ÷ Σweights) bani; the bani left go,
// one each, to the shares with the largest remainders, ties to the earlier share. Σ amounts = total
// whenever some weight is positive. A negative total (a credit note) is spread as its absolute value
// and given back negative, so credits and debits round alike. Negative weights count as zero.
Spread spread(Bani total, const std::vector<Share>& shares);

// Equal shares over a fixed number of units: the total is divided into `units` equal slots by largest
// remainder, the apartments fill the first slots in their order and the empty slots stay unallocated.
// With units equal to the number of apartments this is spread() with equal weights. nullopt when units
// is below the number of apartments (the caller refuses that) or below 1.
std::optional<Spread> spread_over_units(Bani total, const std::vector<std::int64_t>& ids, std::int64_t units);

// round2 on whole bani: numerator ÷ denominator rounded to the nearest ban, halves towards +∞.
// denominator must be positive.
Bani divide_round(Bani numerator, std::int64_t denominator);

// A percentage split of an invoice: every line takes round2(total × percent ÷ 100) and the last line
// the rest, so the lines add up to the total. Percents are in hundredths of a percent (33,33 % = 3333).
std::vector<Bani> split_by_percent(Bani total, const std::vector<std::int64_t>& percent_hundredths);

// An amount spread over months: each month takes round2(total ÷ months), the last month the rest
// (1.000,00 over 3 → 333,33 / 333,33 / 333,34). months must be ≥ 1.
std::vector<Bani> spread_over_months(Bani total, std::int64_t months);

// The share of one month of an amount spread over `months` months starting at `start_index` (year ×
// 12 + month − 1): round2(total ÷ months), the last month the rest. nullopt outside the span.
std::optional<Bani> month_share(Bani total, std::int64_t months, std::int64_t start_index, std::int64_t month_index);

// What the engine knows of an apartment to weigh it by a column's method.
struct UnitFacts {
  std::int64_t id = 0;
  double surface_mp = 0;  // square metres
  double quota = 0;       // cotă-parte indiviză, percent
  std::int64_t persons = 0;
  std::optional<double> consumption;  // the month's consumption when read, in the meter's unit
  std::optional<std::int64_t> meters = std::nullopt;        // meters of the column's type, when the association keeps them
  std::optional<std::int64_t> parameter_e4 = std::nullopt;  // the chosen apartment parameter, in ten-thousandths
};

struct MethodWeights {
  std::vector<Share> shares;
  // The method reads meter indexes the month does not have yet; the weights stand in for them.
  bool is_estimate = false;
};

// The method code with legacy aliases resolved (per_area/per_surface → per_shares, per_share →
// per_quota, equal/fixed → per_apartment); empty or unknown codes read as per_apartment.
std::string canonical_method(const std::string& method);

// The weights a method gives the units, in their order: per_apartment 1 each; per_person the declared
// persons; per_quota the quota; per_shares the surface; per_consumption the month's consumption when
// every unit has one, else the declared persons as an estimate; per_meter_count the units' meters when
// any unit has them counted, else one per unit as an estimate; per_parameter the parameter when the
// units carry it, else equal shares as an estimate; manual equal shares as an estimate (the caller
// uses the typed amounts instead).
MethodWeights weights_for(const std::string& method, const std::vector<UnitFacts>& units);

// Reads an amount in lei written as a decimal ("1234.56", "-3", "50.005") into bani, rounding a third
// decimal and beyond half towards +∞ on the decimal digits, never on a binary approximation. nullopt
// for anything else or beyond ±10¹⁵ bani.
std::optional<Bani> bani_from_decimal(const std::string& text);
// The same for a JSON number already parsed: goes through its shortest decimal form.
std::optional<Bani> bani_from_double(double value);

}  // namespace dv::domain
