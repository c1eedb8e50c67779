// The residents' reading portal over a real socket: a resident reaches only their own apartments,
// a repeated send is answered with the submission it made, a newer one supersedes the pending one,
// a lower index needs the reset, and only the author withdraws.
#include <cstdio>
#include <set>

#include "service_fixture.h"

namespace dv::test {
namespace {

class ReadingPortalTest : public ServiceTest {
 protected:
  Answer photo(const std::string& token, const json& meter_id, const std::string& bytes) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items = {{"image", bytes, "contor.png", "image/png"},
                                             {"meter_id", meter_id.is_string() ? meter_id.get<std::string>() : meter_id.dump(), "", ""}};
    auto r = client.Post("/api/v1/reading-portal/ocr", headers, items);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }

  // A PNG carrying `annotation` in a text chunk (empty: none), as the photo fixtures are made.
  static std::string png(const std::string& annotation) {
    std::string out = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const std::string& type, const std::string& data) {
      const auto n = static_cast<std::uint32_t>(data.size());
      for (int shift : {24, 16, 8, 0}) out += static_cast<char>((n >> shift) & 0xFF);
      out += type + data + std::string(4, '\0');
    };
    chunk("IHDR", std::string(13, '\1'));
    if (!annotation.empty()) chunk("tEXt", std::string("meter-reading") + '\0' + annotation);
    chunk("IEND", "");
    return out;
  }
};

TEST_F(ReadingPortalTest, AResidentSendsWithdrawsAndReachesOnlyTheirOwnApartment) {
  const auto resident = sign_in("demo.locatar");
  const auto admin = sign_in("demo.admin");
  auto portal = api("GET", "/reading-portal", nullptr, resident, "1");
  ASSERT_EQ(portal.status, 200) << portal.body.dump();
  const auto& data = portal.body["data"];
  ASSERT_FALSE(data["meters"].empty());
  EXPECT_EQ(data["window"]["open"], true);
  std::set<std::int64_t> own;
  for (const auto& a : data["apartments"]) own.insert(a["id"].get<std::int64_t>());
  const auto meter = data["meters"][0];
  const double last = meter["last"]["index_value"].get<double>();

  // Someone else's apartment and meter are out of reach.
  auto all = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
  std::int64_t other = 0;
  for (const auto& a : all)
    if (!own.count(a["id"].get<std::int64_t>())) other = a["id"].get<std::int64_t>();
  ASSERT_NE(other, 0);
  EXPECT_EQ(api("GET", "/reading-portal?apartment_id=" + std::to_string(other), nullptr, resident, "1").status, 403);
  auto foreign = api("GET", "/reading-portal?apartment_id=" + std::to_string(other), nullptr, admin, "1").body["data"]["meters"][0];
  EXPECT_EQ(api("POST", "/reading-portal/submissions",
                {{"meter_id", foreign["id"]}, {"index_value", 999999}, {"client_request_id", "x-1"}}, resident, "1").status,
            403);

  // The same request twice makes one submission; a new one supersedes it.
  const json first = {{"meter_id", meter["id"]}, {"index_value", last + 3}, {"client_request_id", "r-1"}};
  auto sent = api("POST", "/reading-portal/submissions", first, resident, "1");
  ASSERT_EQ(sent.status, 201) << sent.body.dump();
  EXPECT_NEAR(sent.body["data"]["consumption"].get<double>(), 3, 1e-9);
  auto again = api("POST", "/reading-portal/submissions", first, resident, "1");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["data"]["id"], sent.body["data"]["id"]);
  // A jump far above the apartment's usual consumption goes through only once confirmed.
  json jump = {{"meter_id", meter["id"]}, {"index_value", "1.234,5"}, {"client_request_id", "r-2"}};
  auto unconfirmed = api("POST", "/reading-portal/submissions", jump, resident, "1");
  EXPECT_EQ(unconfirmed.status, 422);
  EXPECT_EQ(unconfirmed.body["code"], "jump_large");
  jump["confirm_jump"] = true;
  auto newer = api("POST", "/reading-portal/submissions", jump, resident, "1");
  ASSERT_EQ(newer.status, 201) << newer.body.dump();
  auto history = api("GET", "/reading-portal", nullptr, resident, "1").body["data"]["submissions"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["status"], "submitted");
  EXPECT_EQ(history[1]["status"], "superseded");

  // A lower index is refused unless the meter was reset, with its reason.
  const json lower = {{"meter_id", meter["id"]}, {"index_value", 1}, {"client_request_id", "r-3"}};
  auto refused = api("POST", "/reading-portal/submissions", lower, resident, "1");
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["code"], "index_lower");
  json reset = lower;
  reset["reset"] = true;
  reset["reset_reason"] = "ab";
  EXPECT_EQ(api("POST", "/reading-portal/submissions", reset, resident, "1").status, 422);
  reset["reset_reason"] = "Contor înlocuit";
  auto accepted = api("POST", "/reading-portal/submissions", reset, resident, "1");
  ASSERT_EQ(accepted.status, 201) << accepted.body.dump();
  EXPECT_NEAR(accepted.body["data"]["consumption"].get<double>(), 1, 1e-9);

  // Only the author withdraws, once.
  const auto path = "/reading-portal/submissions/" + accepted.body["data"]["id"].dump();
  EXPECT_EQ(api("DELETE", path, nullptr, admin, "1").status, 403);
  EXPECT_EQ(api("DELETE", path, nullptr, resident, "1").status, 200);
  EXPECT_EQ(api("DELETE", path, nullptr, resident, "1").status, 422);
}

// The check while typing answers what the screen shows: the consumption, the blocking problems with
// the codes that offer the reset or the jump confirmation, and nothing blocking once they are settled.
TEST_F(ReadingPortalTest, TheAssessmentOffersTheResetAndTheJumpConfirmation) {
  const auto resident = sign_in("demo.locatar");
  const auto meter = api("GET", "/reading-portal", nullptr, resident, "1").body["data"]["meters"][0];
  const double last = meter["last"]["index_value"].get<double>();
  auto assess = [&](json body) {
    body["meter_id"] = meter["id"];
    auto a = api("POST", "/reading-portal/assess", body, resident, "1");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    std::set<std::string> codes;
    for (const auto& p : a.body["problems"])
      if (p["blocking"].get<bool>()) codes.insert(p["code"].get<std::string>());
    return std::pair{a.body, codes};
  };
  auto [usual, usual_codes] = assess({{"index_value", last + 4}});
  EXPECT_FALSE(usual["blocking"].get<bool>());
  EXPECT_NEAR(usual["consumption"].get<double>(), 4, 1e-9);

  struct Case {
    const char* name;
    json body;
    std::set<std::string> blocking;
    bool needs_jump;
  };
  const std::vector<Case> cases = {
      {"below the last index", {{"index_value", 0.5}}, {"index_lower"}, false},
      {"a reset without its reason", {{"index_value", 0.5}, {"reset", true}}, {"reset_reason_required"}, false},
      {"a reset with its reason", {{"index_value", 0.5}, {"reset", true}, {"reset_reason", "Contor înlocuit"}}, {}, false},
      {"a reset from an unreadable start",
       {{"index_value", 0.5}, {"reset", true}, {"reset_reason", "Contor înlocuit"}, {"reset_initial_index", "x"}},
       {"reset_initial_invalid"},
       false},
      {"a large jump", {{"index_value", last + 5000}}, {"jump_large"}, true},
      {"a large jump confirmed", {{"index_value", last + 5000}, {"confirm_jump", true}}, {}, true},
      {"an unreadable value", {{"index_value", "abc"}}, {"index_invalid"}, false},
  };
  for (const auto& c : cases) {
    auto [answer, codes] = assess(c.body);
    EXPECT_EQ(codes, c.blocking) << c.name << ": " << answer.dump();
    EXPECT_EQ(answer["blocking"].get<bool>(), !c.blocking.empty()) << c.name;
    EXPECT_EQ(answer["needs_jump_confirmation"].get<bool>(), c.needs_jump) << c.name;
  }
}

// The photo reading reads only what the image itself carries: an annotated photo proposes its index and
// says whether its serial is the meter's; any other image is unreadable, with no index at all. The
// photo goes with the submission only for its own meter and author, and a day's reads are limited.
TEST_F(ReadingPortalTest, APhotoProposesOnlyTheIndexItCarriesWithinADailyQuota) {
  const auto resident = sign_in("demo.locatar");
  const auto portal = api("GET", "/reading-portal", nullptr, resident, "1").body["data"];
  const auto meter = portal["meters"][0];
  const auto other_meter = portal["meters"][1];
  const double last = meter["last"]["index_value"].get<double>();
  const std::string serial = meter["serial_number"].get<std::string>();
  char index[32];
  std::snprintf(index, sizeof index, "%.3f", last + 2.5);

  auto read = photo(resident, meter["id"], png(std::string("index=") + index + ";serial=" + serial + ";confidence=81"));
  ASSERT_EQ(read.status, 200) << read.body.dump();
  auto d = read.body["data"];
  EXPECT_EQ(d["readable"], true);
  EXPECT_NEAR(d["proposed_index"].get<double>(), last + 2.5, 1e-9);
  EXPECT_EQ(d["confidence"], 81);
  EXPECT_EQ(d["serial_matches"], true);
  const auto photo_id = d["photo_id"];

  auto wrong_meter = photo(resident, meter["id"], png("index=5;serial=XX-1;confidence=40")).body["data"];
  EXPECT_EQ(wrong_meter["serial_matches"], false);
  EXPECT_FALSE(wrong_meter["warning"].is_null());

  auto plain = photo(resident, meter["id"], png(""));
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body["data"]["readable"], false);
  EXPECT_TRUE(plain.body["data"]["proposed_index"].is_null());
  EXPECT_TRUE(plain.body["data"]["confidence"].is_null());
  EXPECT_FALSE(plain.body["data"]["warning"].is_null());
  EXPECT_EQ(photo(resident, meter["id"], "not an image").status, 422);

  // The photo travels with its own meter's submission only.
  json body = {{"meter_id", other_meter["id"]}, {"index_value", other_meter["last"]["index_value"].get<double>() + 1},
               {"client_request_id", "p-1"}, {"photo_id", photo_id}};
  EXPECT_EQ(api("POST", "/reading-portal/submissions", body, resident, "1").status, 422);
  body = {{"meter_id", meter["id"]}, {"index_value", last + 2.5}, {"client_request_id", "p-2"}, {"photo_id", photo_id}};
  ASSERT_EQ(api("POST", "/reading-portal/submissions", body, resident, "1").status, 201);
  EXPECT_EQ(api("GET", "/reading-portal", nullptr, resident, "1").body["data"]["submissions"][0]["source"], "photo");

  // Three reads so far today; the quota stops the twenty-first.
  for (int i = 3; i < 20; ++i) ASSERT_EQ(photo(resident, meter["id"], png("")).status, 200) << i;
  auto refused = photo(resident, meter["id"], png(""));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body["code"], "ocr_quota");
}

// A resident proposes a convention for their own apartment (each wrong field answered under its own
// name) and withdraws it; the conventions in force come with their rule. The association's window
// closes the portal to residents, not to meter managers.
TEST_F(ReadingPortalTest, ProposalsAndTheSubmissionWindow) {
  const auto resident = sign_in("demo.locatar");
  const auto admin = sign_in("demo.admin");
  auto portal = api("GET", "/reading-portal", nullptr, resident, "1").body["data"];
  ASSERT_FALSE(portal["utility_types"].empty());
  ASSERT_FALSE(portal["conventions"].empty()) << "the demo keeps one convention on the resident's apartment";
  EXPECT_FALSE(portal["conventions"][0]["rule_type"].get<std::string>().empty());
  EXPECT_FALSE(portal["conventions"][0]["utility_type"]["name"].get<std::string>().empty());
  const json good = {{"apartment_id", portal["apartment_id"]}, {"utility_type_id", portal["utility_types"][0]["id"]},
                     {"rule_type", "fixed"}, {"monthly_value", 4.5}, {"from_month", "2026-04"}, {"months", 12},
                     {"reason", "Lipsesc din apartament până în vară."}};
  struct Case {
    const char* field;
    json value;
  };
  const std::vector<Case> wrong = {{"rule_type", "guess"},    {"monthly_value", 0},      {"monthly_value", "abc"},
                                   {"from_month", "2026-02"}, {"from_month", "2027-03"}, {"months", -1},
                                   {"reason", "ok"},          {"utility_type_id", 99999}};
  for (const auto& c : wrong) {
    json body = good;
    body[c.field] = c.value;
    auto a = api("POST", "/reading-portal/convention-proposals", body, resident, "1");
    EXPECT_EQ(a.status, 422) << c.field << " " << c.value.dump();
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.field << " " << a.body.dump();
  }
  json average = good;
  average["rule_type"] = "average";
  average["average_months"] = 7;
  EXPECT_EQ(api("POST", "/reading-portal/convention-proposals", average, resident, "1").status, 422);

  auto all = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
  json foreign = good;
  for (const auto& a : all)
    if (a["id"] != portal["apartment_id"]) foreign["apartment_id"] = a["id"];
  EXPECT_EQ(api("POST", "/reading-portal/convention-proposals", foreign, resident, "1").status, 403);

  auto made = api("POST", "/reading-portal/convention-proposals", good, resident, "1");
  ASSERT_EQ(made.status, 201) << made.body.dump();
  EXPECT_EQ(made.body["data"]["valid_from"], "2026-04-01");
  EXPECT_EQ(made.body["data"]["valid_until"], "2027-03-31");
  EXPECT_EQ(api("POST", "/reading-portal/convention-proposals", good, resident, "1").status, 422) << "one pending per utility";
  auto listed = api("GET", "/reading-portal", nullptr, resident, "1").body["data"]["proposals"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["status"], "pending");
  EXPECT_EQ(listed[0]["monthly_value"], 4.5);
  const auto path = "/reading-portal/convention-proposals/" + made.body["data"]["id"].dump();
  EXPECT_EQ(api("DELETE", path, nullptr, admin, "1").status, 403);
  EXPECT_EQ(api("DELETE", path, nullptr, resident, "1").status, 200);
  EXPECT_EQ(api("DELETE", path, nullptr, resident, "1").status, 422);

  // The window of days 1–7 is closed on the 16th: residents are refused, meter managers are not.
  auto put = api("PUT", "/tenants/1",
                 {{"settings", {{"meter_reading", {{"mode", "all"}, {"periods", {{"all", {{"start_day", 1}, {"end_day", 7}}}}}}}}}},
                 admin, "1");
  ASSERT_EQ(put.status, 200) << put.body.dump();
  portal = api("GET", "/reading-portal", nullptr, resident, "1").body["data"];
  EXPECT_EQ(portal["window"]["open"], false);
  EXPECT_EQ(portal["window"]["next_open_date"], "2026-04-01");
  EXPECT_EQ(portal["meters"][0]["window"]["open"], false);
  const auto meter = portal["meters"][0];
  json send = {{"meter_id", meter["id"]}, {"index_value", meter["last"]["index_value"].get<double>() + 1},
               {"client_request_id", "w-1"}};
  auto closed = api("POST", "/reading-portal/submissions", send, resident, "1");
  EXPECT_EQ(closed.status, 422);
  EXPECT_EQ(closed.body["code"], "window_closed");
  send["client_request_id"] = "w-2";
  EXPECT_EQ(api("POST", "/reading-portal/submissions", send, admin, "1").status, 201);
}

}  // namespace
}  // namespace dv::test
