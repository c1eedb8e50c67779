// Slows down password guessing: after too many failed sign-ins for one address within a window,
// further attempts for that address are refused until the oldest failure leaves the window. The
// owner is never locked out for good.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "domain/clock.h"

namespace dv::domain {

class LoginThrottle {
 public:
  explicit LoginThrottle(size_t max_failures = 10, std::int64_t window_seconds = 15 * 60)
      : m_max(max_failures), m_window(window_seconds) {}

  // The address (compared case-insensitively) may not try now.
  bool blocked(const std::string& email, UnixTime now);
  void failed(const std::string& email, UnixTime now);
  void succeeded(const std::string& email);

 private:
  void forget_old(std::deque<UnixTime>& times, UnixTime now) const;
  void sweep(UnixTime now);

  const size_t m_max;
  const std::int64_t m_window;
  std::mutex m_mutex;
  std::unordered_map<std::string, std::deque<UnixTime>> m_failures;
};

}  // namespace dv::domain
