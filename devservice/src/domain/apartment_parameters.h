// The apartments' distribution keys (persons, person-days, share, surfaces, radiator elements and a
// free parameter): their names, the checks a value must pass and its exact form (ten-thousandths).
// No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

struct ParameterKey {
  const char* key;
  const char* label;
};

// In the grid's column order.
const std::vector<ParameterKey>& parameter_keys();
bool is_parameter_key(const std::string& key);
std::string parameter_label(const std::string& key);
// The keys kept in the apartments register as well: persons (person_count), the indivisible share
// (shares) and the total surface (surface_mp).
bool is_register_parameter(const std::string& key);

// Values are held exactly, as whole ten-thousandths (4 decimals).
std::int64_t to_e4(double value);
double from_e4(std::int64_t value);

// Empty when `value` may be stored under `key`; else the Romanian message. The checks are the grid's:
// no negative value, a share of at most 100, whole persons and radiator elements, a surface above 0.
std::string parameter_value_problem(const std::string& key, double value);

}  // namespace dv::domain
