#include "domain/login_throttle.h"

#include "domain/validation.h"

namespace dv::domain {

namespace {
// Beyond this many addresses with failures, addresses whose failures have all expired are dropped,
// so guesses over many made-up addresses cannot grow the table without end.
constexpr size_t kSweepAbove = 10000;
}  // namespace

void LoginThrottle::forget_old(std::deque<UnixTime>& times, UnixTime now) const {
  while (!times.empty() && times.front() <= now - m_window) times.pop_front();
}

bool LoginThrottle::blocked(const std::string& email, UnixTime now) {
  std::lock_guard g(m_mutex);
  auto it = m_failures.find(lower_ascii(email));
  if (it == m_failures.end()) return false;
  forget_old(it->second, now);
  return it->second.size() >= m_max;
}

void LoginThrottle::failed(const std::string& email, UnixTime now) {
  std::lock_guard g(m_mutex);
  if (m_failures.size() > kSweepAbove) sweep(now);
  auto& times = m_failures[lower_ascii(email)];
  forget_old(times, now);
  times.push_back(now);
  while (times.size() > m_max) times.pop_front();
}

void LoginThrottle::succeeded(const std::string& email) {
  std::lock_guard g(m_mutex);
  m_failures.erase(lower_ascii(email));
}

void LoginThrottle::sweep(UnixTime now) {
  for (auto it = m_failures.begin(); it != m_failures.end();) {
    forget_old(it->second, now);
    it = it->second.empty() ? m_failures.erase(it) : std::next(it);
  }
}

}  // namespace dv::domain
