/*
 * Converts identifier lists to and from JSON array text, tolerating bad input on read.
 */
#include "store/id_lists.h"

#include <nlohmann/json.hpp>

namespace dv::store {

std::vector<std::int64_t> read_id_list(const std::string& text) {
  std::vector<std::int64_t> ids;
  // Parsing without exceptions yields a discarded value, not an array, for bad text; non-integer
  // elements are skipped.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return ids;
  for (const auto& v : j)
    if (v.is_number_integer()) ids.push_back(v.get<std::int64_t>());
  return ids;
}

std::string write_id_list(const std::vector<std::int64_t>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace dv::store
