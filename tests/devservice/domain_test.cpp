// Pure pieces of the service: Romanian local time, flag parsing, mail field extraction and the
// role → permission table against the interface's access matrix.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/options.h"
#include "domain/clock.h"
#include "domain/login_throttle.h"
#include "domain/mail.h"
#include "domain/permissions.h"
#include "domain/validation.h"

namespace dv::domain {
namespace {

// Each case pairs a UTC instant with its Bucharest rendering, and the loop checks both directions.
// Formatting must pick the offset in force at that instant. Example: 2026-03-29T01:00:00Z is the
// first second of summer time, so it prints as 04:00:00+03:00, an hour past the 02:59:59+02:00
// printed for the second before.
TEST(BucharestTime, FormatsWithTheOffsetInForce) {
  struct Case {
    const char* utc;
    const char* local;
  } cases[] = {
      {"2026-01-15T12:00:00Z", "2026-01-15T14:00:00+02:00"},
      {"2026-07-01T21:30:00Z", "2026-07-02T00:30:00+03:00"},  // summer time crosses midnight
      {"2026-03-29T00:59:59Z", "2026-03-29T02:59:59+02:00"},  // last second of winter time
      {"2026-03-29T01:00:00Z", "2026-03-29T04:00:00+03:00"},  // clocks go forward
      {"2026-10-25T00:59:59Z", "2026-10-25T03:59:59+03:00"},
      {"2026-10-25T01:00:00Z", "2026-10-25T03:00:00+02:00"},  // clocks go back
      {"2025-12-31T22:30:00Z", "2026-01-01T00:30:00+02:00"},  // the local date is already next year
  };
  for (const auto& c : cases) {
    auto t = parse_iso(c.utc);
    // ASSERT stops the case on an unparseable input, so the dereference below never runs on an
    // empty result.
    ASSERT_TRUE(t) << c.utc;
    EXPECT_EQ(format_bucharest(*t), c.local) << c.utc;
    // Round trip: the local string, offset included, must parse back to the very same instant.
    EXPECT_EQ(parse_iso(c.local), t) << c.local;
  }
}

// A time with no zone is read as Romanian wall time. March 16 is winter (+02:00), so 10:00 becomes
// 08:00Z. July 16 is summer (+03:00), so 10:00 becomes 07:00Z. A bare date means local midnight,
// which is 22:00Z of the previous day.
TEST(BucharestTime, ReadsZonesAndLocalWallTime) {
  EXPECT_EQ(parse_iso("2026-03-16T10:00:00+02:00"), parse_iso("2026-03-16T08:00:00Z"));
  EXPECT_EQ(parse_iso("2026-03-16T10:00"), parse_iso("2026-03-16T08:00:00Z"));  // no zone: Romanian time
  EXPECT_EQ(parse_iso("2026-07-16T10:00:00"), parse_iso("2026-07-16T07:00:00Z"));
  EXPECT_EQ(parse_iso("2026-03-16"), parse_iso("2026-03-15T22:00:00Z"));
  // The refused forms are an empty string, month 13, a day-first dotted date, hour 25 and a
  // one-digit offset. Each must give an empty result rather than a clamped time.
  for (auto bad : {"", "2026-13-01", "16.03.2026", "2026-03-16T25:00", "2026-03-16T10:00:00+2"})
    EXPECT_FALSE(parse_iso(bad)) << bad;
}

TEST(Options, ReadsTheContractFlags) {
  auto r = app::parse_options({"--listen", "127.0.0.1:0", "--db", ":memory:", "--ui", "ui/dist", "--seed", "none",
                               "--now", "2026-03-16T10:00:00+02:00", "--demo-password", "altaparola",
                               "--mail-domain=exemplu.test"});
  // An empty error string means success, and the options are only checked after it.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.port, 0);
  EXPECT_EQ(r.options.seed, "none");
  EXPECT_EQ(r.options.ui_dir, "ui/dist");
  EXPECT_EQ(r.options.demo_password, "altaparola");
  EXPECT_EQ(r.options.mail_domain, "exemplu.test");
  EXPECT_EQ(r.options.now, parse_iso("2026-03-16T08:00:00Z"));
  // Each vector must yield an error. The cases are a listen value with no host, a port above
  // 65535, an unknown seed, an unparseable time, a demo password the parser refuses, a flag
  // without its value, and a flag the parser does not accept.
  for (auto bad : std::vector<std::vector<std::string>>{{"--listen", "8787"},
                                                         {"--listen", "127.0.0.1:70000"},
                                                         {"--seed", "all"},
                                                         {"--now", "ieri"},
                                                         {"--demo-password", "scurt"},
                                                         {"--db"},
                                                         {"--port", "1"}}) {
    // bad[0] names the offending flag in the failure message.
    EXPECT_NE(app::parse_options(bad).error, "") << bad[0];
  }
}

// The outbox derives code and link from each body. A standalone six-digit run becomes the code, a
// URL up to the line break becomes the link, and each is left unset when absent.
TEST(Mail, ExtractsTheCodeAndTheLink) {
  Outbox box;
  box.send("a@b.ro", "Cod", "Codul tău de verificare este 042917. Este valabil 10 minute.", "t");
  box.send("a@b.ro", "Link", "Deschide http://127.0.0.1:5/reset-password/abc123456789?email=a%40b.ro\nMulțumim", "t");
  box.send("a@b.ro", "Fără", "Apartamentul 1234567 nu are cod.", "t");
  auto mails = box.all();
  ASSERT_EQ(mails.size(), 3u);
  EXPECT_EQ(mails[0].code, "042917");
  EXPECT_FALSE(mails[0].link);
  // The link stops at the newline, so the word on the next line is not part of it, and the %40
  // escape is kept as sent.
  EXPECT_EQ(mails[1].link, "http://127.0.0.1:5/reset-password/abc123456789?email=a%40b.ro");
  EXPECT_FALSE(mails[1].code);  // digits inside the link are not a code
  EXPECT_FALSE(mails[2].code);  // seven digits are not a six-digit code
}

// like_literal puts a backslash before each %, _ and backslash, so "100%_a\b" becomes 100\%\_a\\b
// and a LIKE pattern built from it matches only that text.
TEST(Validation, LikePatternsMatchLiterally) {
  EXPECT_EQ(like_literal("100%_a\\b"), "100\\%\\_a\\\\b");
  EXPECT_TRUE(is_valid_email("ana.pop@exemplu.ro"));
  // The refused addresses have no at sign, a domain without a dot, a space in the local part, or
  // an empty local part.
  for (auto bad : {"ana", "ana@exemplu", "ana pop@exemplu.ro", "@exemplu.ro"}) EXPECT_FALSE(is_valid_email(bad));
}

// The cap is 254 characters. 240 a's plus "@exemplu.ro" (11 characters) is 251 and passes, while
// 244 + 11 = 255 fails. The 30000-character inputs, including one made only of at signs, must
// still come back false.
TEST(Validation, EmailAddressesAreCheckedInLinearTimeAndCapped) {
  struct Case {
    std::string email;
    bool valid;
  };
  const std::string local64(64, 'a');
  const Case cases[] = {
      {"a@b.ro", true},
      {"ana.pop+bloc@exemplu.co.uk", true},
      {"ana@.ro", false},                       // nothing before the dot
      {"ana@exemplu.", false},                  // nothing after the dot
      {"ana@@exemplu.ro", false},
      {"ana@ex@emplu.ro", false},
      {"ana\t@exemplu.ro", false},
      {std::string("ana\0x@exemplu.ro", 16), false},
      {"ana@exemplu.ro\n", false},
      {"\xC3@exemplu.ro", false},               // cut UTF-8
      {std::string(240, 'a') + "@exemplu.ro", true},   // 251 characters
      {std::string(244, 'a') + "@exemplu.ro", false},  // 255: above the 254 cap
      {std::string(30000, 'a') + "@exemplu.ro", false},
      {std::string(30000, '@'), false},
  };
  // substr(0, 40) keeps failure output short for the long inputs.
  for (const auto& c : cases) EXPECT_EQ(is_valid_email(c.email), c.valid) << c.email.substr(0, 40);
}

// check_text returns an empty string when the text fits its kind and a message otherwise. Line
// caps at 255 UTF-8 characters, not bytes: "ă" takes two bytes, so "ă" plus 254 x's is 256 bytes
// but 255 characters and passes. Line refuses a newline. Note allows newline and tab and caps at
// 5000. Both kinds refuse NUL, BEL, DEL and malformed UTF-8.
TEST(Validation, TextKindsCapLengthAndRefuseControlCharacters) {
  struct Case {
    std::string text;
    TextKind kind;
    bool ok;
  };
  const Case cases[] = {
      {"Bloc A — Scara 2", TextKind::Line, true},
      {std::string(255, 'x'), TextKind::Line, true},
      {std::string(256, 'x'), TextKind::Line, false},
      {"ă" + std::string(254, 'x'), TextKind::Line, true},  // characters, not bytes
      {std::string("12\0", 3), TextKind::Line, false},
      {"rând\nnou", TextKind::Line, false},
      {"rând\nnou\ttab", TextKind::Note, true},
      {"bip\x07", TextKind::Note, false},
      {"\x7F", TextKind::Line, false},
      {"\xFF\xFE", TextKind::Line, false},
      {"\xED\xA0\x80", TextKind::Line, false},  // a UTF-16 surrogate
      {"\xC0\xAF", TextKind::Line, false},      // an overlong '/'
      {std::string(5000, 'n'), TextKind::Note, true},
      {std::string(5001, 'n'), TextKind::Note, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_text(c.text, c.kind).empty(), c.ok) << c.text.substr(0, 30) << " " << static_cast<int>(c.kind);
  // The Email kind applies the address rules, so an address over the cap gets the e-mail message.
  EXPECT_EQ(check_text(std::string(300, 'a') + "@x.ro", TextKind::Email), "Adresa de e-mail nu este validă.");
  // text_kind_of maps a field name to its kind. group_name, a plain field, gets Line.
  EXPECT_EQ(text_kind_of("email"), TextKind::Email);
  EXPECT_EQ(text_kind_of("password"), TextKind::Secret);
  EXPECT_EQ(text_kind_of("group_name"), TextKind::Line);
  // The prefix counts characters: three two-byte letters are six bytes, so no letter is cut in
  // half.
  EXPECT_EQ(utf8_prefix("ăâîșț", 3), "ăâî");
}

// Accepted here are fractional seconds, a space instead of T, and a +0200 offset without a colon.
// Refused are a one-digit month, a bare T, an hour with no minutes, a dot with no digits, text
// after Z, and a 30000-digit fraction.
TEST(Validation, ReadsIsoTimesWithoutBacktracking) {
  EXPECT_EQ(parse_iso("2026-03-16T10:00:00.123456+02:00"), parse_iso("2026-03-16T08:00:00Z"));
  EXPECT_EQ(parse_iso("2026-03-16 10:00+0200"), parse_iso("2026-03-16T08:00:00Z"));
  for (const std::string& bad : std::vector<std::string>{"2026-3-16", "2026-03-16T", "2026-03-16T10", "2026-03-16T10:00:00.", "2026-13-01",
                          "2026-03-16T10:00:00+2", "2026-03-16T10:00:00Zx", "2026-03-16T10:00:00." + std::string(30000, '1')})
    EXPECT_FALSE(parse_iso(bad)) << bad.substr(0, 40);
}

TEST(LoginThrottle, RefusesAfterTenFailuresInAWindowAndForgetsThem) {
  LoginThrottle throttle(10, 15 * 60);
  const UnixTime t0 = 1'000'000;
  for (int i = 0; i < 9; ++i) throttle.failed("Ana@Exemplu.ro", t0 + i);
  EXPECT_FALSE(throttle.blocked("ana@exemplu.ro", t0 + 10));
  throttle.failed("ana@exemplu.ro", t0 + 10);
  EXPECT_TRUE(throttle.blocked("ANA@exemplu.ro", t0 + 11));
  EXPECT_FALSE(throttle.blocked("ion@exemplu.ro", t0 + 11));  // one address does not block another
  // The first failure leaves the window after 15 minutes; the owner is never locked out for good.
  EXPECT_FALSE(throttle.blocked("ana@exemplu.ro", t0 + 15 * 60));
  throttle.failed("ion@exemplu.ro", t0);
  // succeeded clears this address's count, so of the 1 + 9 failures only the nine logged after it
  // count.
  throttle.succeeded("ion@exemplu.ro");
  for (int i = 0; i < 9; ++i) throttle.failed("ion@exemplu.ro", t0 + i);
  EXPECT_FALSE(throttle.blocked("ion@exemplu.ro", t0 + 10));  // a success cleared the earlier failure
}

// Gated catalogue items of the interface: the keys that open each one and its access string
// (one letter per role, '-' = not offered).
struct Gate {
  // A screen opens when the role holds at least one of these keys.
  std::vector<std::string> any_of;
  // The access string is indexed by each role's position in roles(), so its letters must follow
  // that order.
  const char* access;
};
// Several entries share a key but have different strings; each entry is a separate catalogue item.
const Gate kCatalogueGates[] = {
    {{"maintenance.view"}, "WWWWRRWRR"},
    {{"apartments.manage"}, "WWRRRRRR-"},
    {{"apartments.view"}, "WWRR-R-R-"},
    {{"apartments.view"}, "WWRRRRRRR"},
    {{"apartments.view"}, "WWR-RRRW-"},
    {{"providers.view"}, "WWR-RRRW-"},
    {{"bills.generate"}, "WWR-RRRW-"},
    {{"reports.financial"}, "RRR-RRRR-"},
    {{"reports.financial"}, "WWR-RRRW-"},
    {{"declarations.manage"}, "WW-------"},
    {{"meters.validate", "meters.manage"}, "WWR-RRRW-"},
    {{"meters.validate"}, "WWR-RRRW-"},
    {{"payments.record_cash", "payments.record_bank"}, "WW--W--W-"},
    {{"reports.financial"}, "RRRRRRRR-"},
    {{"bills.generate"}, "WWR-RR-W-"},
    {{"payments.record_bank"}, "WWR-RRRW-"},
    {{"meetings.view"}, "WWWWWRWRP"},
    {{"meetings.view"}, "WWWWRRRRR"},
    {{"bills.generate"}, "WWRWRRRW-"},
    {{"accounting.view"}, "WWR-RR-W-"},
    {{"common_areas.manage"}, "WWRRRRRRP"},
    {{"providers.invoices.pay"}, "WWR-RRRW-"},
    {{"settings.manage"}, "WWR-RRRW-"},
    {{"users.manage"}, "WW-------"},
    {{"employees.view"}, "WWR-RR-W-"},
    {{"settings.manage"}, "WWR-RRRR-"},
    {{"accounting.view"}, "WW-----W-"},
    {{"settings.manage"}, "WWWWRRWRR"},
    {{"settings.manage"}, "WW-------"},
    {{"accounting.view"}, "RRR-RRRR-"},
    {{"accounting.view"}, "RR-------"},
    {{"accounting.view"}, "WWR-RRRW-"},
    {{"accounting.view"}, "WW---W---"},
    {{"accounting.close_period", "accounting.audit_period"}, "WWR-RWRR-"},
    {{"audit.view"}, "RRR-RRR--"},
    {{"efactura.view"}, "WWR-RR-W-"},
    {{"efactura.view"}, "WWR-RR-R-"},
    {{"efactura.send"}, "WWR-RR-W-"},
};

// For each role except resident, every gate whose letter for that role is not '-' must be opened
// by one of the gate's keys in that role's permission list. Letters other than '-' are not told
// apart here.
TEST(Permissions, EveryStaffRoleCanOpenWhatTheMatrixOffersIt) {
  const auto& roles = domain::roles();
  for (size_t r = 0; r < roles.size(); ++r) {
    if (roles[r] == "resident") continue;  // residents never reach administration screens
    auto held = permissions_for_role(roles[r]);
    for (const auto& gate : kCatalogueGates) {
      if (gate.access[r] == '-') continue;
      bool opens = std::any_of(gate.any_of.begin(), gate.any_of.end(), [&](const std::string& k) {
        return std::find(held.begin(), held.end(), k) != held.end();
      });
      // For gates with two keys, only the first is printed.
      EXPECT_TRUE(opens) << roles[r] << " cannot open a screen gated by " << gate.any_of[0];
    }
  }
}

// The unknown role and resident get empty lists, and admin's list must equal
// all_permission_keys(). The remaining checks pin authority to roles: closing a period belongs to
// accountant but not censor, who may only audit it.
TEST(Permissions, KeepsAuthorityWithTheRightRoles) {
  auto has = [](const std::string& role, const std::string& key) {
    auto p = permissions_for_role(role);
    return std::find(p.begin(), p.end(), key) != p.end();
  };
  EXPECT_TRUE(permissions_for_role("resident").empty());
  EXPECT_TRUE(permissions_for_role("necunoscut").empty());
  EXPECT_EQ(permissions_for_role("admin"), all_permission_keys());
  EXPECT_TRUE(has("president", "users.manage"));
  EXPECT_FALSE(has("accountant", "users.manage"));
  EXPECT_TRUE(has("accountant", "accounting.close_period"));
  EXPECT_FALSE(has("censor", "accounting.close_period"));
  EXPECT_TRUE(has("censor", "accounting.audit_period"));
  EXPECT_TRUE(has("treasurer", "payments.record_cash"));
  EXPECT_FALSE(has("secretary", "payments.record_cash"));
}

}  // namespace
}  // namespace dv::domain
