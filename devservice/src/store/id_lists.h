// Lists of identifiers kept in one text column as a JSON array ("[3,7,12]").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv::store {

// The integers of a stored JSON array; anything else reads as an empty list.
std::vector<std::int64_t> read_id_list(const std::string& text);
std::string write_id_list(const std::vector<std::int64_t>& ids);

}  // namespace dv::store
