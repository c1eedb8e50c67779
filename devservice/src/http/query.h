// Reading query parameters: integers and the page/per_page pair of every paginated list, and the
// paginated envelope the interface reads.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dv::http {

// An integer parameter; absent or empty gives nothing; anything else that is not a 64-bit integer
// adds a message under its name to `errors`.
std::optional<std::int64_t> query_integer(const httplib::Request& req, const std::string& name,
                                          nlohmann::json& errors);

struct Paging {
  std::int64_t page = 1;
  std::int64_t per_page = 20;
  // The rows to skip; saturates instead of overflowing, so a page far past the end is just empty.
  std::int64_t offset() const;
};

// page ≥ 1 and per_page ≥ 1 (larger pages are capped at max_per_page rather than refused); messages
// go to `errors`.
Paging read_paging(const httplib::Request& req, nlohmann::json& errors, std::int64_t default_per_page,
                   std::int64_t max_per_page);

// Throws the 422 for the collected errors, if any.
void throw_if_errors(const nlohmann::json& errors);

// {"data", "current_page", "last_page", "per_page", "total", "from", "to"}; from/to are null when the
// page holds no row.
nlohmann::json page_envelope(nlohmann::json data, const Paging& paging, std::int64_t total);

}  // namespace dv::http
