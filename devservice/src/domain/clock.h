// The service's clock (real or fixed for tests) and Romanian local time (Europe/Bucharest) formatting.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace dv::domain {

// Seconds since the Unix epoch, UTC.
using UnixTime = std::int64_t;

class Clock {
 public:
  Clock() = default;
  explicit Clock(std::optional<UnixTime> fixed) : m_fixed(fixed) {}
  UnixTime now() const;
  // Fixes the clock at t (tests move it forward this way).
  void set(UnixTime t);
  bool fixed() const;

 private:
  mutable std::mutex m_mutex;
  std::optional<UnixTime> m_fixed;
};

// Offset of Romanian local time from UTC at instant t, in seconds: +3h in summer time
// (last Sunday of March 01:00 UTC until last Sunday of October 01:00 UTC), +2h otherwise.
int bucharest_offset(UnixTime t);

// "2025-03-16T10:00:00+02:00".
std::string format_bucharest(UnixTime t);
// "2025-03-16", the Romanian local calendar date.
std::string bucharest_date(UnixTime t);

// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff]]" with an optional "Z" or "±HH:MM";
// a time without a zone is Romanian local time. Empty when unreadable.
std::optional<UnixTime> parse_iso(const std::string& text);

// Days since 1970-01-01 of a civil date, and back.
std::int64_t days_from_civil(int y, unsigned m, unsigned d);
void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d);

}  // namespace dv::domain
