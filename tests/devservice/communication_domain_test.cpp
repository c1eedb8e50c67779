// The notice board's dates and checks, and the names and previews of messages.
#include <gtest/gtest.h>

#include "domain/clock.h"
#include "domain/messages.h"
#include "domain/notices.h"

namespace dv::domain {
namespace {

// Unwraps the result of parse_iso without checking it, so every literal passed here must be a
// valid ISO timestamp with an offset; an unparsable one would dereference an empty optional.
UnixTime at(const char* iso) { return *parse_iso(iso); }

// Checks notice_status at one-second edges. Publication is inclusive, so a notice published at
// exactly now is active. Expiry is exclusive, so one expiring at exactly now is expired. An expiry
// already past outranks a publication still in the future.
TEST(Notices, StatusAtTheBoundaries) {
  const auto now = at("2026-03-16T10:00:00+02:00");
  struct Case {
    const char* published;
    const char* expires;  // empty: none
    NoticeStatus status;
  } cases[] = {
      {"2026-03-10T09:00:00+02:00", "", NoticeStatus::Active},
      {"2026-03-16T10:00:00+02:00", "", NoticeStatus::Active},                                      // published this very second
      {"2026-03-16T10:00:01+02:00", "", NoticeStatus::Scheduled},
      {"2026-03-10T09:00:00+02:00", "2026-03-16T10:00:00+02:00", NoticeStatus::Expired},            // expiry exactly now
      {"2026-03-10T09:00:00+02:00", "2026-03-16T10:00:01+02:00", NoticeStatus::Active},
      {"2026-03-20T00:00:00+02:00", "2026-03-16T09:00:00+02:00", NoticeStatus::Expired},            // expired wins
  };
  for (const auto& c : cases) {
    // The optional stays empty when the expiry literal is empty, so that case tests a notice
    // without an expiry; a non-empty literal is parsed with at.
    std::optional<UnixTime> expires;
    if (*c.expires) expires = at(c.expires);
    // The streamed pair names the failing row in the gtest message, since the table rows have no
    // names.
    EXPECT_EQ(notice_status(now, at(c.published), expires), c.status) << c.published << " / " << c.expires;
  }
}

// Runs check_notice against a fixed now and compares accepted times through format_bucharest, so
// the expected strings carry the local offset, which moves from +02:00 to +03:00 once summer time
// starts. A date without a time widens to the start of its day for publication and to 23:59:59 for
// expiry. An expiry not strictly after publication is refused under expires_at, even when both
// fall on the same day.
TEST(Notices, ChecksTextsAndDatesInRomanianTime) {
  const auto now = at("2026-03-16T10:00:00+02:00");
  struct Case {
    const char* name;
    NoticeDraft draft;
    const char* field;  // empty: accepted
    const char* message;
    const char* published;  // when accepted
    const char* expires;    // when accepted; empty: none
  } cases[] = {
      {"no dates: published now", {"T", "C", {}, {}}, "", "", "2026-03-16T10:00:00+02:00", ""},
      {"a date alone opens at the start of that day", {"T", "C", "2026-03-17", {}}, "", "", "2026-03-17T00:00:00+02:00", ""},
      {"expiry at the end of its day", {"T", "C", {}, "2026-03-20T23:59:59"}, "", "", "2026-03-16T10:00:00+02:00", "2026-03-20T23:59:59+02:00"},
      {"an expiry date alone lasts the whole day", {"T", "C", {}, "2026-03-20"}, "", "", "2026-03-16T10:00:00+02:00", "2026-03-20T23:59:59+02:00"},
      {"summer time after the change", {"T", "C", "2026-04-01", "2026-04-02"}, "", "", "2026-04-01T00:00:00+03:00", "2026-04-02T23:59:59+03:00"},
      {"empty title", {"", "C", {}, {}}, "title", "Scrie un titlu.", "", ""},
      {"empty content", {"T", "", {}, {}}, "content", "Scrie textul anunțului.", "", ""},
      {"expiry on the publication day", {"T", "C", "2026-03-18", "2026-03-18T23:59:59"}, "expires_at", "Data expirării trebuie să fie după data publicării.", "", ""},
      {"expiry today for a notice published now", {"T", "C", {}, "2026-03-16"}, "expires_at", "Data expirării trebuie să fie după data publicării.", "", ""},
      {"expiry before publication", {"T", "C", "2026-03-20", "2026-03-19"}, "expires_at", "Data expirării trebuie să fie după data publicării.", "", ""},
      {"a day that does not exist", {"T", "C", "2026-02-30", {}}, "published_at", "Data publicării nu este validă.", "", ""},
      {"not a date", {"T", "C", {}, "mâine"}, "expires_at", "Data expirării nu este validă.", "", ""},
  };
  for (const auto& c : cases) {
    // check carries an errors map keyed by field name and the resolved times; the times are read
    // only when errors is empty.
    auto check = check_notice(c.draft, now);
    if (*c.field) {
      // The ASSERT leaves the test at the first missing field, so errors.at below never throws on
      // an absent key.
      ASSERT_TRUE(check.errors.contains(c.field)) << c.name;
      EXPECT_EQ(check.errors.at(c.field), c.message) << c.name;
      // Refused drafts have no resolved times to compare.
      continue;
    }
    EXPECT_TRUE(check.errors.empty()) << c.name;
    EXPECT_EQ(format_bucharest(check.times.published_at), c.published) << c.name;
    // An absent expiry is compared as an empty string, which matches the empty expires literal
    // used in the table.
    EXPECT_EQ(check.times.expires_at ? format_bucharest(*check.times.expires_at) : std::string(), c.expires) << c.name;
  }
}

// users_conversation orders the two ids, so either argument order gives the same name with the
// smaller id first, and parse_conversation accepts only that order. The refused names cover
// reversed or equal ids, a missing or non-numeric part, a negative or suffixed apartment id, an
// unknown kind, an empty name, and an id too large for the integer type.
TEST(Messages, ConversationNamesReadBackAndRefuseForgeries) {
  EXPECT_EQ(users_conversation(9, 4), "users:4:9");
  EXPECT_EQ(users_conversation(4, 9), "users:4:9");
  auto users = parse_conversation("users:4:9");
  ASSERT_TRUE(users);
  EXPECT_EQ(users->kind, Conversation::Kind::Users);
  EXPECT_EQ(users->user_a, 4);
  EXPECT_EQ(users->user_b, 9);
  // Round trip: a name built by apartment_conversation must parse back to the same kind and id.
  auto apartment = parse_conversation(apartment_conversation(17));
  ASSERT_TRUE(apartment);
  EXPECT_EQ(apartment->kind, Conversation::Kind::Apartment);
  EXPECT_EQ(apartment->apartment_id, 17);
  for (const char* bad : {"users:9:4", "users:4:4", "users:4", "users:4:x", "apartment:", "apartment:-3", "apartment:3x",
                          "tenant:1", "", "users:1:99999999999999999999"})
    EXPECT_FALSE(parse_conversation(bad)) << bad;
}

// preview_text counts its limit in characters, not bytes, and the ellipsis uses one of them. Seven
// letters with a limit of 6 keep five letters plus the ellipsis, while exactly six letters pass
// unchanged. Runs of spaces, tabs and newlines become one space, and both ends are trimmed.
TEST(Messages, PreviewCollapsesWhiteSpaceAndCutsOnACharacter) {
  EXPECT_EQ(preview_text("  Apa\n\n caldă\t se oprește  ", 50), "Apa caldă se oprește");
  EXPECT_EQ(preview_text("abcdef", 6), "abcdef");
  EXPECT_EQ(preview_text("abcdefg", 6), "abcde…");
  EXPECT_EQ(preview_text("ăîșțâăîșțâ", 5), "ăîșț…");  // two-byte letters are never split
  // Cutting at five characters leaves "abcd " with a trailing blank, which is dropped before the
  // ellipsis is appended.
  EXPECT_EQ(preview_text("abcd efgh", 6), "abcd…");   // no space before the ellipsis
  EXPECT_EQ(preview_text("", 10), "");
}

}  // namespace
}  // namespace dv::domain
