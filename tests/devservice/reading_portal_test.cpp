// The residents' reading portal over a real socket: a resident reaches only their own apartments,
// a repeated send is answered with the submission it made, a newer one supersedes the pending one,
// a lower index needs the reset, and only the author withdraws.
#include <set>

#include "service_fixture.h"

namespace dv::test {
namespace {

class ReadingPortalTest : public ServiceTest {};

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

}  // namespace
}  // namespace dv::test
