/*
 * Names and checks the apartments' distribution keys. One fixed table gives each key its label,
 * and the lookups search that table. Values are converted to and from whole ten-thousandths so
 * that they are stored exactly.
 */
#include "domain/apartment_parameters.h"

#include <algorithm>
#include <cmath>

namespace dv::domain {

namespace {
// Far above any real surface, share or count; keeps ten-thousandths inside 64 bits with room to add.
constexpr double kLargest = 1.0e9;
}  // namespace

// The table is built once, on the first call, and every later call answers the same vector.
const std::vector<ParameterKey>& parameter_keys() {
  static const std::vector<ParameterKey> keys = {
      {"persons", "Nr. persoane"},
      {"person_days", "Nr. crt. persoane"},
      {"quota", "Cotă-parte indiviză"},
      {"surface_total", "Supr. totală (mp)"},
      {"surface_useful", "Supr. utilă (mp)"},
      {"radiator_elements", "Nr. elemenți calorifer"},
      {"custom", "Alt parametru"},
  };
  return keys;
}

bool is_parameter_key(const std::string& key) {
  const auto& keys = parameter_keys();
  return std::any_of(keys.begin(), keys.end(), [&](const ParameterKey& k) { return key == k.key; });
}

// A key missing from the table is answered as its own label.
std::string parameter_label(const std::string& key) {
  for (const auto& k : parameter_keys())
    if (key == k.key) return k.label;
  return key;
}

bool is_register_parameter(const std::string& key) {
  return key == "persons" || key == "quota" || key == "surface_total";
}

// Rounds to the nearest ten-thousandth: 12.34567 becomes 123457. Values up to kLargest give at
// most 1e13, well inside 64 bits.
std::int64_t to_e4(double value) { return static_cast<std::int64_t>(std::llround(value * 10000.0)); }

double from_e4(std::int64_t value) { return static_cast<double>(value) / 10000.0; }

// Finiteness is checked first, so NaN gets the number message. Negatives are refused before any
// key-specific check, which leaves the surface check refusing only 0. The 1e-9 tolerance lets a
// quota of 100.0000000005 pass.
std::string parameter_value_problem(const std::string& key, double value) {
  if (!std::isfinite(value)) return "Scrie un număr.";
  if (value < 0) return "Valoarea nu poate fi negativă.";
  if (value > kLargest) return "Valoarea este prea mare.";
  if (key == "quota" && value > 100 + 1e-9) return "Cota-parte indiviză nu poate depăși 100%.";
  // A value within 1e-9 of a whole number counts as whole: 3.0000000001 persons passes.
  if ((key == "persons" || key == "radiator_elements") && std::fabs(value - std::round(value)) > 1e-9)
    return "Trebuie să fie un număr întreg (fără zecimale).";
  if ((key == "surface_total" || key == "surface_useful") && value <= 0)
    return "Suprafața trebuie să fie mai mare decât 0.";
  return "";
}

}  // namespace dv::domain
