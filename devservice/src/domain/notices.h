// Notices of the online notice board: reading the publication and expiry times a caller sends, the
// checks of a new notice, and a notice's status at a given moment. No HTTP, no SQL.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "domain/clock.h"

namespace dv::domain {

enum class NoticeStatus { Active, Scheduled, Expired };

// Expired when the expiry is set and not later than now; else scheduled while the publication is
// still ahead; else active.
NoticeStatus notice_status(UnixTime now, UnixTime published_at, std::optional<UnixTime> expires_at);
const char* notice_status_code(NoticeStatus status);

// What a caller sent for a new notice (texts already trimmed; the dates as written, absent when not
// sent or empty).
struct NoticeDraft {
  std::string title;
  std::string content;
  std::optional<std::string> published_at;
  std::optional<std::string> expires_at;
};

struct NoticeTimes {
  UnixTime published_at = 0;
  std::optional<UnixTime> expires_at;
};

struct NoticeCheck {
  NoticeTimes times;
  // Field → Romanian message; empty when the draft may be stored.
  std::map<std::string, std::string> errors;
};

// Checks a draft at `now`. No publication date means now. A date alone is Romanian local time: the
// start of that day for a publication, the end of it (23:59:59) for an expiry, since a date-only
// deadline lasts the whole day. A time without an offset is Romanian local time too. The expiry must
// fall on a later Romanian calendar day than the publication.
NoticeCheck check_notice(const NoticeDraft& draft, UnixTime now);

// A calendar date or a timestamp that names a real day ("2026-02-30" is refused); `end_of_day`
// reads a date alone as its last second.
std::optional<UnixTime> read_notice_time(const std::string& text, bool end_of_day);

}  // namespace dv::domain
