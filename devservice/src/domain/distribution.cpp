/*
 * Implements whole-bani arithmetic: largest-remainder spreads over weights or equal slots, rounded
 * division, percent and month splits, the weights each distribution method gives units, and exact
 * parsing of decimal lei. Intermediate products run in 128-bit integers, so total × weight and
 * digit accumulation stay exact before results narrow back to Bani. Each split gives rounding to a
 * last part or to the largest remainders, so the parts add back to the total.
 */
#include "domain/distribution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace dv::domain {

std::string lei_text(Bani bani) {
  const bool negative = bani < 0;
  const auto magnitude = negative ? -bani : bani;
  const auto whole = std::to_string(magnitude / 100);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before every group of three digits counted from the right: 1234567 → "1.234.567".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  const auto cents = magnitude % 100;
  // Cents are padded to two digits: −5 bani reads "-0,05".
  return (negative ? "-" : "") + grouped + "," + (cents < 10 ? "0" : "") + std::to_string(cents);
}


namespace {

using Wide = __int128;

// floor(a ÷ b) for b > 0.
Wide floor_div(Wide a, Wide b) {
  Wide q = a / b;
  // C++ division truncates towards zero, so a negative quotient with a remainder is stepped down:
  // −7 ÷ 2 gives −3, corrected to −4.
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// a ÷ b rounded to the nearest integer, halves towards +∞, for b > 0.
Wide round_div(Wide a, Wide b) { return floor_div(2 * a + b, 2 * b); }

// The bound bani_from_decimal accepts in either direction.
constexpr Bani kMaxBani = 1'000'000'000'000'000;  // 10¹⁵ bani: ten thousand billion lei

}  // namespace

Spread spread(Bani total, const std::vector<Share>& shares) {
  Spread out;
  out.amounts.reserve(shares.size());
  Wide weight_sum = 0;
  for (const auto& s : shares) {
    out.amounts.push_back({s.id, 0});
    if (s.weight > 0) weight_sum += s.weight;
  }
  // With no positive weight every amount stays 0 and the whole total, sign included, is reported
  // unallocated.
  if (weight_sum == 0) {
    out.no_weight = true;
    out.unallocated = total;
    return out;
  }
  const bool negative = total < 0;
  // Working on the magnitude makes a credit round exactly like the matching debit, and the sign is
  // restored at the end.
  const Wide magnitude = negative ? -static_cast<Wide>(total) : static_cast<Wide>(total);

  // Whole bani first, then the remainders decide who gets the bani left over.
  std::vector<Wide> remainders(shares.size(), 0);
  Wide given = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    if (shares[i].weight <= 0) continue;
    // The product runs in 128 bits because a total near the 64-bit limit times any weight above 1
    // would overflow 64 bits.
    const Wide product = magnitude * shares[i].weight;
    const Wide whole = product / weight_sum;
    remainders[i] = product % weight_sum;
    out.amounts[i].amount = static_cast<Bani>(whole);
    given += whole;
  }
  // Each remainder is below weight_sum, so the bani left are fewer than the weighted shares. For
  // example, 100 over weights 1, 1 and 1 gives 33 each with remainder 1, leaves 1, and the first
  // share ends with 34.
  auto left = static_cast<std::int64_t>(magnitude - given);
  if (left > 0) {
    std::vector<size_t> order;
    order.reserve(shares.size());
    for (size_t i = 0; i < shares.size(); ++i)
      if (shares[i].weight > 0) order.push_back(i);
    // Largest remainder first; a tie goes to the earlier apartment. `left` is below the number of
    // weighted shares, so only that many places need sorting.
    auto cmp = [&](size_t a, size_t b) { return remainders[a] != remainders[b] ? remainders[a] > remainders[b] : a < b; };
    const auto take = static_cast<size_t>(left);
    // Only the first `take` positions need their order, so partial_sort avoids sorting the whole
    // list.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take), order.end(), cmp);
    for (size_t k = 0; k < take; ++k) out.amounts[order[k]].amount += 1;
  }
  if (negative)
    for (auto& a : out.amounts) a.amount = -a.amount;
  out.allocated = total;
  out.unallocated = 0;
  return out;
}

std::optional<Spread> spread_over_units(Bani total, const std::vector<std::int64_t>& ids, std::int64_t units) {
  // Every apartment must have a slot of its own, and there must be at least one slot.
  if (units < 1 || units < static_cast<std::int64_t>(ids.size())) return std::nullopt;
  // Equal slots all have the same remainder, so largest remainder gives the leftover bani to the first
  // slots; the apartments fill the first slots and the slots no apartment fills stay unallocated.
  const bool negative = total < 0;
  const Wide magnitude = negative ? -static_cast<Wide>(total) : static_cast<Wide>(total);
  const Wide each = magnitude / units;
  // 100 bani over 3 units for 2 apartments gives 33 each with 1 left. The first apartment gets 34
  // and the second 33, so 67 is allocated and 33 stays unallocated.
  const auto left = static_cast<std::int64_t>(magnitude - each * units);
  Spread out;
  out.amounts.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    Bani amount = static_cast<Bani>(each) + (static_cast<std::int64_t>(i) < left ? 1 : 0);
    out.amounts.push_back({ids[i], negative ? -amount : amount});
    out.allocated += out.amounts.back().amount;
  }
  out.unallocated = total - out.allocated;
  // no_weight here only means there were no apartments; with apartments every slot has a positive
  // share.
  out.no_weight = ids.empty();
  return out;
}

Bani divide_round(Bani numerator, std::int64_t denominator) {
  // round_div halves upwards: −5 ÷ 2 = −2.5 becomes −2, and 5 ÷ 2 becomes 3.
  return static_cast<Bani>(round_div(numerator, denominator));
}

std::vector<Bani> split_by_percent(Bani total, const std::vector<std::int64_t>& percent_hundredths) {
  std::vector<Bani> parts;
  if (percent_hundredths.empty()) return parts;
  parts.reserve(percent_hundredths.size());
  Bani given = 0;
  for (size_t i = 0; i + 1 < percent_hundredths.size(); ++i) {
    // For 10000 bani at 3333, 3333 and 3334 hundredths, each early line takes 3333, and the last
    // takes 10000 − 6666 = 3334 whatever its own percent says.
    const Bani part = static_cast<Bani>(round_div(static_cast<Wide>(total) * percent_hundredths[i], 10000));
    parts.push_back(part);
    given += part;
  }
  parts.push_back(total - given);
  return parts;
}

std::vector<Bani> spread_over_months(Bani total, std::int64_t months) {
  std::vector<Bani> parts;
  if (months < 1) return parts;
  const Bani share = divide_round(total, months);
  parts.assign(static_cast<size_t>(months), share);
  // The last month absorbs the rounding: 100000 over 3 gives 33333 twice and 100000 − 66666 =
  // 33334.
  parts.back() = total - share * (months - 1);
  return parts;
}

std::optional<Bani> month_share(Bani total, std::int64_t months, std::int64_t start_index, std::int64_t month_index) {
  // Fewer than one month counts as one, so the whole total falls on the start month.
  if (months < 1) months = 1;
  const auto k = month_index - start_index;
  if (k < 0 || k >= months) return std::nullopt;
  return spread_over_months(total, months)[static_cast<size_t>(k)];
}

std::string canonical_method(const std::string& method) {
  if (method == "per_area" || method == "per_surface") return "per_shares";
  if (method == "per_share") return "per_quota";
  static const char* known[] = {"per_apartment",   "per_person",      "per_quota",     "per_shares",
                                "per_consumption", "per_meter_count", "per_parameter", "manual"};
  for (auto k : known)
    if (method == k) return method;
  return "per_apartment";
}

MethodWeights weights_for(const std::string& raw_method, const std::vector<UnitFacts>& units) {
  const std::string method = canonical_method(raw_method);
  MethodWeights out;
  out.shares.reserve(units.size());
  // Decimal weights become integers in their smallest meaningful step, so two units with the same
  // surface weigh exactly the same.
  auto scaled = [](double v, double factor) -> std::int64_t {
    if (!std::isfinite(v) || v <= 0) return 0;
    return static_cast<std::int64_t>(std::llround(v * factor));
  };
  // An empty list counts as not all read, so an empty per_consumption is flagged as an estimate.
  bool all_read = !units.empty();
  bool meters_kept = false;
  bool parameter_kept = false;
  for (const auto& u : units) {
    all_read = all_read && u.consumption.has_value();
    meters_kept = meters_kept || u.meters.has_value();
    parameter_kept = parameter_kept || u.parameter_e4.has_value();
  }
  for (const auto& u : units) {
    // The default of 1 covers per_apartment and manual, and also per_meter_count and per_parameter
    // when no unit keeps the figure.
    std::int64_t w = 1;
    if (method == "per_person") w = std::max<std::int64_t>(u.persons, 0);
    else if (method == "per_quota") w = scaled(u.quota, 10000.0);
    else if (method == "per_shares") w = scaled(u.surface_mp, 100.0);
    else if (method == "per_consumption") w = all_read ? scaled(*u.consumption, 1000.0) : std::max<std::int64_t>(u.persons, 0);
    else if (method == "per_meter_count" && meters_kept) w = std::max<std::int64_t>(u.meters.value_or(0), 0);
    else if (method == "per_parameter" && parameter_kept) w = std::max<std::int64_t>(u.parameter_e4.value_or(0), 0);
    out.shares.push_back({u.id, w});
  }
  // The flag marks exactly the cases where the weights above came from a fallback, plus manual.
  out.is_estimate = (method == "per_consumption" && !all_read) || (method == "per_meter_count" && !meters_kept) ||
                    (method == "per_parameter" && !parameter_kept) || method == "manual";
  return out;
}

std::optional<Bani> bani_from_decimal(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Wide digits = 0;
  int int_digits = 0;
  int decimals = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Sixteen integer digits and eighteen decimals keep the accumulated digits below 10³⁴, far
    // inside 128 bits.
    if (++int_digits > 16) return std::nullopt;
    digits = digits * 10 + (text[i++] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++decimals > 18) return std::nullopt;
      digits = digits * 10 + (text[i++] - '0');
    }
  }
  // Trailing characters, a bare sign or a bare dot are refused; "5." and ".5" both read.
  if (i != text.size() || int_digits + decimals == 0) return std::nullopt;
  Wide scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  Wide value = negative ? -digits : digits;
  // "50.005" has digits 50005 and scale 1000, so 5000500 ÷ 1000 = 5000.5, which rounds to 5001
  // bani.
  const Wide bani = round_div(value * 100, scale);
  if (bani > kMaxBani || bani < -kMaxBani) return std::nullopt;
  return static_cast<Bani>(bani);
}

std::optional<Bani> bani_from_double(double value) {
  // 10¹³ lei is the 10¹⁵-bani bound, so larger values are refused before formatting.
  if (!std::isfinite(value) || std::fabs(value) > 1e13) return std::nullopt;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;
  // Fixed formatting without a precision writes the shortest digits that read back as the same
  // double, so 0.1 parses as "0.1" and not as its binary expansion.
  return bani_from_decimal(std::string(buf, end));
}

}  // namespace dv::domain
