// The reading portal's pure rules as worked examples: the submission window of a month under the
// association's setting, and the stand-in photo reading, which finds an index only in an annotation
// the image carries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/meters_photo.h"
#include "domain/meters_window.h"

namespace dv::test {
namespace {

using nlohmann::json;

// Each case fixes the setting, the meter type's settings key and today's date, and checks the
// window's state, its closing date and the next opening date.
TEST(ReadingWindow, OpensAndClosesByTheDaysOfTheMonth) {
  const json all_15_25 = {{"mode", "all"}, {"periods", {{"all", {{"start_day", 15}, {"end_day", 25}}}}}};
  const json per_type = {{"mode", "per_type"},
                         {"periods",
                          {{"all", {{"start_day", 1}, {"end_day", 31}}},
                           {"apa_rece", {{"start_day", 1}, {"end_day", 7}}},
                           {"apa_calda", {{"start_day", 25}, {"end_day", 31}}}}}};
  // The two optional dates are mutually exclusive in every case: closes_on only while the window
  // is open, next_open only while it is closed.
  struct Case {
    const char* name;
    json setting;
    std::string slug, today;
    bool open;
    std::optional<std::string> closes_on, next_open;
  };
  // A window covering days 1–31 reports no closing date even when open. Day 31 in February clamps
  // to 2026-02-28. A closed window after its end rolls to the 15th of the next month, and past
  // December to January of the next year (2027-01-15). In per_type mode a type with no period of
  // its own falls back to the "all" period, while mode "all" ignores the per-type periods.
  const std::vector<Case> cases = {
      {"nothing configured", json::object(), "apa_rece", "2026-03-16", true, std::nullopt, std::nullopt},
      {"the whole month", {{"mode", "all"}, {"periods", {{"all", {{"start_day", 1}, {"end_day", 31}}}}}}, "all",
       "2026-02-28", true, std::nullopt, std::nullopt},
      {"inside", all_15_25, "apa_rece", "2026-03-16", true, "2026-03-25", std::nullopt},
      {"first day", all_15_25, "gaz", "2026-03-15", true, "2026-03-25", std::nullopt},
      {"before it", all_15_25, "apa_rece", "2026-03-14", false, std::nullopt, "2026-03-15"},
      {"after it, the next month's", all_15_25, "apa_rece", "2026-03-26", false, std::nullopt, "2026-04-15"},
      {"after it in December", all_15_25, "all", "2026-12-30", false, std::nullopt, "2027-01-15"},
      {"own period of the type", per_type, "apa_rece", "2026-03-16", false, std::nullopt, "2026-04-01"},
      {"a month's end past February's", per_type, "apa_calda", "2026-02-27", true, "2026-02-28", std::nullopt},
      {"a type without its own period", per_type, "gaz", "2026-03-16", true, std::nullopt, std::nullopt},
      {"mode all ignores the types' periods", {{"mode", "all"}, {"periods", per_type["periods"]}}, "apa_rece",
       "2026-03-16", true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto w = domain::reading_window(c.setting, c.slug, c.today);
    EXPECT_EQ(w.open, c.open) << c.name;
    EXPECT_EQ(w.closes_on, c.closes_on) << c.name;
    EXPECT_EQ(w.next_open_date, c.next_open) << c.name;
    // The message is empty exactly when the setting is not configured, whatever the window's
    // state.
    EXPECT_EQ(w.message.empty(), !w.configured) << c.name;
  }
  // The closed-window message names the configured days and the next opening date in
  // day.month.year form.
  EXPECT_EQ(domain::reading_window(all_15_25, "all", "2026-03-26").message,
            "Indexul se transmite între 15 și 25 ale lunii; următoarea fereastră se deschide pe 15.04.2026.");
}

TEST(ReadingWindow, TypeNamesFoldToTheSettingsKeys) {
  // Case and diacritics are folded and surrounding spaces trimmed. A name that does not match a
  // known key as a whole, including the empty one, falls back to "all".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Apă rece", "apa_rece"}, {"APĂ CALDĂ", "apa_calda"}, {" Gaz ", "gaz"}, {"Electricitate", "electricitate"},
      {"Apă rece 2", "all"},    {"Contor", "all"},          {"", "all"}};
  for (const auto& [name, slug] : cases) EXPECT_EQ(domain::meter_type_slug(name), slug) << name;
}

// A PNG with the given chunks after the signature and a header chunk; lengths as written, CRCs zero
// (the reader does not check them).
std::string png(const std::vector<std::pair<std::string, std::string>>& chunks) {
  // The eight-byte PNG signature, so the reader recognises the buffer as a PNG before walking its
  // chunks.
  std::string out = "\x89PNG\r\n\x1a\n";
  auto chunk = [&](const std::string& type, const std::string& data) {
    // The chunk length goes out as four big-endian bytes; the four-byte chunk type is not counted
    // in it.
    const auto n = static_cast<std::uint32_t>(data.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>((n >> 16) & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>(n & 0xFF);
    out += type + data + std::string(4, '\0');
  };
  // Thirteen is the data length of a PNG header chunk; its content here is filler.
  chunk("IHDR", std::string(13, '\1'));
  for (const auto& [type, data] : chunks) chunk(type, data);
  chunk("IEND", "");
  return out;
}

std::string jpeg_with_comment(const std::string& comment) {
  std::string out = "\xFF\xD8";
  // A JPEG segment length counts its own two length bytes, so a 10-byte comment is written as 12.
  const auto n = comment.size() + 2;
  out += "\xFF\xFE";
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n & 0xFF);
  out += comment;
  out += "\xFF\xDA";
  // A start-of-scan segment of length 2 (no payload) and the end-of-image marker close the JPEG
  // after the comment segment.
  out += std::string("\x00\x02", 2);
  out += "\xFF\xD9";
  return out;
}

TEST(PhotoReading, ReadsOnlyAnAnnotationTheImageCarries) {
  // The PNG text keyword ends at a NUL byte, so the key carries one before the annotation text.
  const std::string text_key = std::string("meter-reading") + '\0';
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    std::optional<std::int64_t> index_e3;
    std::optional<std::string> serial;
    std::optional<std::int64_t> confidence;
  };
  // index_e3 is the index in thousandths: 1234.567 gives 1234567, "88,5" gives 88500 and 1 gives
  // 1000. A negative index or confidence 140 leaves only that field empty; the annotation is still
  // found.
  const std::vector<Case> cases = {
      {"annotated PNG", png({{"tEXt", text_key + "index=1234.567;serial=AR-40217;confidence=92"}}), true, 1234567,
       "AR-40217", 92},
      {"decimal comma", png({{"tEXt", text_key + "index=88,5"}}), true, 88500, std::nullopt, std::nullopt},
      {"a serial without an index", png({{"tEXt", text_key + "serial=AR-1"}}), true, std::nullopt, "AR-1", std::nullopt},
      {"a negative index is no index", png({{"tEXt", text_key + "index=-4"}}), true, std::nullopt, std::nullopt,
       std::nullopt},
      {"confidence out of range is left out", png({{"tEXt", text_key + "index=1;confidence=140"}}), true, 1000,
       std::nullopt, std::nullopt},
      {"another text chunk", png({{"tEXt", std::string("Comment") + '\0' + "index=5"}}), false, std::nullopt,
       std::nullopt, std::nullopt},
      {"a plain PNG", png({}), false, std::nullopt, std::nullopt, std::nullopt},
      {"annotated JPEG", jpeg_with_comment("meter-reading index=77.25;serial=AC 9"), true, 77250, "AC 9", std::nullopt},
      {"a JPEG with another comment", jpeg_with_comment("made with a camera"), false, std::nullopt, std::nullopt,
       std::nullopt},
      {"not an image", "hello, meter-reading index=5", false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = domain::read_photo_annotation(c.bytes);
    // ASSERT stops this case before r is dereferenced when the expectation and the result
    // disagree.
    ASSERT_EQ(r.has_value(), c.found) << c.name;
    if (!r) continue;
    EXPECT_EQ(r->index_e3, c.index_e3) << c.name;
    EXPECT_EQ(r->serial, c.serial) << c.name;
    EXPECT_EQ(r->confidence, c.confidence) << c.name;
  }
  // A chunk whose length runs past the end is damage, not an invitation to read beyond the buffer.
  auto broken = png({{"tEXt", text_key + "index=5"}});
  // Offset 8 skips the signature and 25 the header chunk (4+4+13+4); +3 is the low byte of the
  // text chunk's length. That makes the length 127, while only 41 bytes follow the length field.
  broken[8 + 25 + 3] = '\x7F';
  EXPECT_FALSE(domain::read_photo_annotation(broken).has_value());
  // Built from a C string, the argument stops at its first NUL and keeps only "RIFF".
  EXPECT_EQ(domain::image_kind("RIFF\0\0\0\0WEBPVP8 "), domain::ImageKind::Unknown);  // a literal cut at the NUL
  // Giving the length 16 keeps the embedded NULs, so the full RIFF/WEBP header is seen.
  EXPECT_EQ(domain::image_kind(std::string("RIFF\0\0\0\0WEBPVP8 ", 16)), domain::ImageKind::Webp);
}

}  // namespace
}  // namespace dv::test
