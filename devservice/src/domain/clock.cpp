/*
 * Gives the service its current time and converts between Unix seconds and Romanian local time.
 * Clock returns a fixed instant once one is set and the system clock otherwise; a mutex guards
 * that optional so tests can set it while other threads read. The civil-day conversions underpin
 * everything else. bucharest_offset uses them to find the two changeover Sundays, format_bucharest
 * shifts by that offset before splitting into date and time, and parse_iso builds a wall time and
 * subtracts either the given zone or the Bucharest offset.
 */
#include "domain/clock.h"

#include <chrono>
#include <cstdio>

namespace dv::domain {

UnixTime Clock::now() const {
  std::lock_guard g(m_mutex);
  // Once a time is set it is returned on every call; the system clock is read only while none is
  // set.
  if (m_fixed) return *m_fixed;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Clock::set(UnixTime t) {
  std::lock_guard g(m_mutex);
  m_fixed = t;
}

bool Clock::fixed() const {
  std::lock_guard g(m_mutex);
  return m_fixed.has_value();
}

// Howard Hinnant's civil calendar algorithms.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

namespace {

// Integer division truncates toward zero, so one is subtracted when the signs differ and there is
// a remainder. Example: floor_div(−1, 86400) = −1, which puts the last second before 1970 on
// 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Unix time of 01:00 UTC on the last Sunday of the given month.
UnixTime last_sunday_0100(int year, unsigned month) {
  // March and October both have 31 days.
  std::int64_t days = days_from_civil(year, month, 31);
  // 1970-01-01 was a Thursday; weekday 0 = Sunday.
  std::int64_t weekday = ((days % 7) + 7 + 4) % 7;
  // Stepping back `weekday` days from the 31st lands on the last Sunday on or before it.
  days -= weekday;
  return days * 86400 + 3600;
}

}  // namespace

int bucharest_offset(UnixTime t) {
  int y;
  unsigned m, d;
  civil_from_days(floor_div(t, 86400), y, m, d);
  // The year comes from the UTC date of t. In 2025 summer time runs from 30 March to 26 October,
  // at 01:00 UTC on each day.
  bool summer = t >= last_sunday_0100(y, 3) && t < last_sunday_0100(y, 10);
  return summer ? 3 * 3600 : 2 * 3600;
}

std::string format_bucharest(UnixTime t) {
  int offset = bucharest_offset(t);
  // The local wall time is split into date and seconds of day with floor division, so instants
  // before 1970 format correctly too.
  UnixTime local = t + offset;
  int y;
  unsigned m, d;
  civil_from_days(floor_div(local, 86400), y, m, d);
  std::int64_t secs = local - floor_div(local, 86400) * 86400;
  char buf[40];
  // The sign is always '+', which holds because the offset is only ever 2 or 3 hours.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d+%02d:00", y, m, d, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60), offset / 3600);
  return buf;
}

std::string bucharest_date(UnixTime t) { return format_bucharest(t).substr(0, 10); }

namespace {

// Reads exactly `n` digits at `pos` into `out`, advancing `pos`.
bool digits(const std::string& text, size_t& pos, size_t n, int& out) {
  // The position advances only on success; on failure `out` may hold a partial value.
  if (pos + n > text.size()) return false;
  out = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += n;
  return true;
}

}  // namespace

std::optional<UnixTime> parse_iso(const std::string& text) {
  // Longer than any form we read (a fraction is cut at nanoseconds).
  if (text.size() > 40) return std::nullopt;
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, hh = 0, mi = 0, ss = 0;
  auto at = [&](char c) { return pos < text.size() && text[pos] == c; };
  // Each ++pos runs only after at() has confirmed the separator, because || evaluates left to
  // right and stops at the first failure.
  if (!digits(text, pos, 4, y) || !at('-') || !digits(text, ++pos, 2, mo) || !at('-') || !digits(text, ++pos, 2, d))
    return std::nullopt;
  if (at('T') || at(' ')) {
    ++pos;
    if (!digits(text, pos, 2, hh) || !at(':') || !digits(text, ++pos, 2, mi)) return std::nullopt;
    if (at(':')) {
      if (!digits(text, ++pos, 2, ss)) return std::nullopt;
      if (at('.')) {
        // Fraction digits are skipped, not kept, so the result is in whole seconds.
        size_t start = ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos == start) return std::nullopt;
      }
    }
  }
  std::optional<int> zone;  // offset east of UTC, in seconds
  if (at('Z')) {
    ++pos;
    zone = 0;
  } else if (at('+') || at('-')) {
    int sign = text[pos++] == '-' ? -1 : 1;
    int zh = 0, zm = 0;
    if (!digits(text, pos, 2, zh)) return std::nullopt;
    // The colon is optional, so "+0200" and "+02:00" both read the same.
    if (at(':')) ++pos;
    if (!digits(text, pos, 2, zm)) return std::nullopt;
    zone = sign * (zh * 3600 + zm * 60);
  }
  if (pos != text.size()) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
  UnixTime wall = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + hh * 3600 +
                  mi * 60 + ss;
  // Example: "10:00+02:00" gives 08:00 UTC.
  if (zone) return wall - *zone;
  // Local wall time: the offset in force at that wall time (the ambiguous autumn hour takes summer time).
  UnixTime guess = wall - 3 * 3600;
  return wall - bucharest_offset(guess);
}

}  // namespace dv::domain
