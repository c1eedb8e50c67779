// The days of the month in which residents may send their indexes: the association's setting (one
// period for every meter, or one per meter type), today's date, and what the portal says about it.
// No SQL, no HTTP.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dv::domain {

// The period key of a utility type's name in the settings: "Apă rece" → "apa_rece". Names that are
// none of the four known meter types give "all".
std::string meter_type_slug(const std::string& type_name);

struct ReadingWindow {
  bool open = true;
  // True when the setting narrows the month (anything but days 1 to 31).
  bool configured = false;
  std::int64_t start_day = 1, end_day = 31;
  std::string message;                    // empty while the whole month is open
  std::optional<std::string> closes_on;   // the window's last day, while open
  std::optional<std::string> next_open_date;  // the next first day, while closed
};

// The window of `slug` on `today` ("YYYY-MM-DD") under the completed `meter_reading` settings
// ({mode, periods}). In mode `all`, or for a type without its own period, the `all` period holds. Days
// past the month's end count as its last day, so 25–31 closes on 28 February.
ReadingWindow reading_window(const nlohmann::json& meter_reading, const std::string& slug, const std::string& today);

}  // namespace dv::domain
