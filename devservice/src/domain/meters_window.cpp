/*
 * Turns an association's JSON reading-period setting and today's date into a reading window.
 * meter_type_slug folds a utility type name into a period key. reading_window selects that key's
 * period, or the `all` period, clamps its days to the current month's length, and builds the
 * Romanian message. Month lengths come from days_from_civil.
 */
#include "domain/meters_window.h"

#include <algorithm>
#include <cstdio>

#include "domain/clock.h"

namespace dv::domain {

namespace {

using nlohmann::json;

constexpr const char* kTypes[] = {"apa_rece", "apa_calda", "gaz", "electricitate"};

// A month's length is the day-number difference between its 1st and the next month's 1st. February
// 2024 gives 29, and December rolls over into January of the next year.
unsigned month_days(int year, unsigned month) {
  const int ny = month == 12 ? year + 1 : year;
  const unsigned nm = month == 12 ? 1 : month + 1;
  return static_cast<unsigned>(days_from_civil(ny, nm, 1) - days_from_civil(year, month, 1));
}

std::string date_text(int y, unsigned m, unsigned d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

// Turns "2026-02-28" into "28.02.2026". It assumes the fixed YYYY-MM-DD layout that date_text
// produces.
std::string dotted(const std::string& iso) { return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4); }

std::int64_t day_of(const json& period, const char* key, std::int64_t fallback) {
  if (!period.is_object() || !period.contains(key) || !period[key].is_number_integer()) return fallback;
  // A missing or non-integer value gives the fallback. Any other value is clamped to 1–31, so 0
  // reads as 1 and 40 reads as 31.
  return std::clamp<std::int64_t>(period[key].get<std::int64_t>(), 1, 31);
}

}  // namespace

std::string meter_type_slug(const std::string& type_name) {
  // Romanian letters are matched as UTF-8 byte sequences, in both their comma-below and cedilla
  // forms, before the input is read byte by byte.
  static const std::pair<const char*, const char*> kFold[] = {
      {"ă", "a"}, {"Ă", "a"}, {"â", "a"}, {"Â", "a"}, {"î", "i"}, {"Î", "i"}, {"ș", "s"}, {"Ș", "s"},
      {"ş", "s"}, {"Ş", "s"}, {"ț", "t"}, {"Ț", "t"}, {"ţ", "t"}, {"Ţ", "t"}};
  std::string out;
  for (size_t i = 0; i < type_name.size();) {
    bool folded = false;
    for (const auto& [from, to] : kFold) {
      const std::string f = from;
      if (type_name.compare(i, f.size(), f) == 0) {
        out += to;
        i += f.size();
        folded = true;
        break;
      }
    }
    if (folded) continue;
    const char c = type_name[i++];
    // A run of spaces, hyphens or underscores collapses into one underscore, never at the start;
    // trailing ones are removed below. "Apă  rece" gives "apa_rece".
    if (c == ' ' || c == '-' || c == '_') {
      if (!out.empty() && out.back() != '_') out += '_';
    } else if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // A folded name outside the four known types falls back to "all". For example, "Gaz metan" folds
  // to "gaz_metan", which is not known.
  for (const auto* t : kTypes)
    if (out == t) return out;
  return "all";
}

ReadingWindow reading_window(const json& meter_reading, const std::string& slug, const std::string& today) {
  // With no periods object, `periods` is null and the `all` defaults (days 1–31) apply.
  const json& periods = meter_reading.is_object() && meter_reading.contains("periods") ? meter_reading["periods"] : json();
  const bool per_type = meter_reading.is_object() && meter_reading.value("mode", std::string("all")) == "per_type";
  json period = periods.is_object() && periods.contains("all") ? periods["all"] : json();
  // A type's own period replaces `all` only in per_type mode, and only when one is stored for that
  // slug.
  if (per_type && slug != "all" && periods.is_object() && periods.contains(slug)) period = periods[slug];

  ReadingWindow w;
  w.start_day = day_of(period, "start_day", 1);
  // The end day is never before the start day: start 20 with end 10 reads as 20–20.
  w.end_day = std::max(w.start_day, day_of(period, "end_day", 31));
  // Only days 1–31 count as unconfigured. That case returns at once, open and with an empty
  // message.
  w.configured = !(w.start_day == 1 && w.end_day == 31);
  if (!w.configured) return w;

  // `today` must be "YYYY-MM-DD". A non-numeric field makes std::stoi throw.
  const int year = std::stoi(today.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(today.substr(5, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(today.substr(8, 2)));
  const unsigned last = month_days(year, month);
  // In February 2026, a 25–31 setting clamps to 25–28. The message below still quotes the
  // configured days.
  const auto start = std::min<unsigned>(static_cast<unsigned>(w.start_day), last);
  const auto end = std::min<unsigned>(static_cast<unsigned>(w.end_day), last);
  const std::string days =
      "între " + std::to_string(w.start_day) + " și " + std::to_string(w.end_day) + " ale lunii";
  w.open = day >= start && day <= end;
  if (w.open) {
    w.closes_on = date_text(year, month, end);
    w.message = "Indexul se transmite " + days + ", până pe " + dotted(*w.closes_on) + ".";
    return w;
  }
  // With a 10–15 window, 2026-01-05 gives a next opening on 2026-01-10. 2026-01-20 gives
  // 2026-02-10, with December rolling into January. A start day of 30 becomes 2026-02-28 in
  // February.
  if (day < start) {
    w.next_open_date = date_text(year, month, start);
  } else {
    const int ny = month == 12 ? year + 1 : year;
    const unsigned nm = month == 12 ? 1 : month + 1;
    w.next_open_date = date_text(ny, nm, std::min<unsigned>(static_cast<unsigned>(w.start_day), month_days(ny, nm)));
  }
  w.message = "Indexul se transmite " + days + "; următoarea fereastră se deschide pe " + dotted(*w.next_open_date) + ".";
  return w;
}

}  // namespace dv::domain
