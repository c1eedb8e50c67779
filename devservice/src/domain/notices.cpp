/*
 * Decides a notice's status at a moment and checks a draft notice. read_notice_time parses text
 * with parse_iso and then refuses impossible calendar days through a day-number round trip.
 * check_notice resolves the publication and expiry times and collects a Romanian message for each
 * field that fails.
 */
#include "domain/notices.h"

namespace dv::domain {

NoticeStatus notice_status(UnixTime now, UnixTime published_at, std::optional<UnixTime> expires_at) {
  // The expiry is tested first, so a notice with a past expiry reads Expired even if its
  // publication is still ahead. An expiry equal to now already counts as expired.
  if (expires_at && *expires_at <= now) return NoticeStatus::Expired;
  if (published_at > now) return NoticeStatus::Scheduled;
  return NoticeStatus::Active;
}

const char* notice_status_code(NoticeStatus status) {
  switch (status) {
    case NoticeStatus::Active: return "active";
    case NoticeStatus::Scheduled: return "scheduled";
    case NoticeStatus::Expired: return "expired";
  }
  // Reached only for a value outside the three enumerators, which reads as "active".
  return "active";
}

namespace {

bool is_real_day(const std::string& text) {
  // Only the digit positions are checked here; the separators at positions 4 and 7 are left to
  // parse_iso.
  if (text.size() < 10) return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  int y = std::stoi(text.substr(0, 4));
  unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  int cy = 0;
  unsigned cm = 0, cd = 0;
  // An impossible day normalises to another date: "2026-02-30" comes back as 2 March, so the
  // comparison fails.
  civil_from_days(days_from_civil(y, m, d), cy, cm, cd);
  return cy == y && cm == m && cd == d;
}

}  // namespace

std::optional<UnixTime> read_notice_time(const std::string& text, bool end_of_day) {
  auto t = parse_iso(text);
  if (!t || !is_real_day(text)) return std::nullopt;
  // Only a bare 10-character date is moved to its last second. A text with a time keeps that time.
  if (text.size() == 10 && end_of_day) return parse_iso(text + "T23:59:59");
  return t;
}

NoticeCheck check_notice(const NoticeDraft& draft, UnixTime now) {
  NoticeCheck check;
  if (draft.title.empty()) check.errors["title"] = "Scrie un titlu.";
  if (draft.content.empty()) check.errors["content"] = "Scrie textul anunțului.";
  // A draft with no publication date is published at `now`.
  check.times.published_at = now;
  // The expiry-after-publication check runs only when both given dates were read, so an unreadable
  // date gets one message rather than two.
  bool dates_read = true;
  if (draft.published_at) {
    auto t = read_notice_time(*draft.published_at, false);
    if (t) {
      check.times.published_at = *t;
    } else {
      check.errors["published_at"] = "Data publicării nu este validă.";
      dates_read = false;
    }
  }
  if (draft.expires_at) {
    auto t = read_notice_time(*draft.expires_at, true);
    if (t) {
      check.times.expires_at = *t;
    } else {
      check.errors["expires_at"] = "Data expirării nu este validă.";
      dates_read = false;
    }
  }
  // The board works in days, as its form does: an expiry on the publication's own day is refused.
  if (dates_read && check.times.expires_at &&
      (*check.times.expires_at <= check.times.published_at ||
       bucharest_date(*check.times.expires_at) <= bucharest_date(check.times.published_at)))
    check.errors["expires_at"] = "Data expirării trebuie să fie după data publicării.";
  return check;
}

}  // namespace dv::domain
