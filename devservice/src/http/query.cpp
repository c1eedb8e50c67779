/*
 * Parses query parameters into integers and page settings, adding messages to an errors object the
 * caller owns, and shapes one page of rows into the paginated envelope. read_paging builds on
 * query_integer. page_envelope uses Paging::offset for from and to. throw_if_errors raises the
 * collected messages as a 422.
 */
#include "http/query.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "http/server.h"

namespace dv::http {

using nlohmann::json;

std::optional<std::int64_t> query_integer(const httplib::Request& req, const std::string& name, json& errors) {
  if (!req.has_param(name.c_str())) return std::nullopt;
  auto raw = req.get_param_value(name.c_str());
  if (raw.empty()) return std::nullopt;
  std::int64_t value = 0;
  // "-5" parses here and is left to the caller's range check; "+5", "5x" and out-of-range values
  // are refused.
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
  if (ec != std::errc() || end != raw.data() + raw.size()) {
    errors[name] = json::array({"Parametrul „" + name + "” trebuie să fie un număr întreg."});
    return std::nullopt;
  }
  return value;
}

std::int64_t Paging::offset() const {
  if (page <= 1) return 0;
  // Requires per_page ≥ 1, as read_paging guarantees. For example, page 3 with per_page 20 gives
  // 40.
  if (page - 1 > std::numeric_limits<std::int64_t>::max() / per_page) return std::numeric_limits<std::int64_t>::max();
  return (page - 1) * per_page;
}

Paging read_paging(const httplib::Request& req, json& errors, std::int64_t default_per_page,
                   std::int64_t max_per_page) {
  Paging p;
  p.per_page = query_integer(req, "per_page", errors).value_or(default_per_page);
  p.page = query_integer(req, "page", errors).value_or(1);
  // A range message is added only when the value parsed, so each name gets at most one message.
  if (!errors.contains("per_page") && p.per_page < 1)
    errors["per_page"] = json::array({"Mărimea paginii trebuie să fie cel puțin 1."});
  if (!errors.contains("page") && p.page < 1) errors["page"] = json::array({"Pagina trebuie să fie cel puțin 1."});
  // The values are clamped even when errors were recorded, and an oversized per_page such as 500
  // with a maximum of 100 silently becomes 100.
  p.per_page = std::clamp<std::int64_t>(p.per_page, 1, max_per_page);
  p.page = std::max<std::int64_t>(p.page, 1);
  return p;
}

void throw_if_errors(const json& errors) {
  // nlohmann::json keeps object keys sorted, so the message comes from the alphabetically first
  // failing parameter: "page" before "per_page".
  if (!errors.empty()) throw HttpError(422, errors.begin().value()[0].get<std::string>(), errors);
}

json page_envelope(json data, const Paging& paging, std::int64_t total) {
  const auto rows = static_cast<std::int64_t>(data.size());
  // Ceiling division: a total of 41 at 20 per page gives (41+19)/20 = 3; a total of 0 gives 0,
  // which is raised to 1.
  const std::int64_t last_page = std::max<std::int64_t>(1, (total + paging.per_page - 1) / paging.per_page);
  json from = nullptr;
  json to = nullptr;
  if (rows > 0) {
    // Page 3 with 5 rows at 20 per page gives from 41 and to 45.
    from = paging.offset() + 1;
    to = paging.offset() + rows;
  }
  return {{"data", std::move(data)},
          {"current_page", paging.page},
          {"last_page", last_page},
          {"per_page", paging.per_page},
          {"total", total},
          {"from", from},
          {"to", to}};
}

}  // namespace dv::http
