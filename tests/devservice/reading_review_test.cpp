// The review of submitted readings over a real socket: the month's summary and queue with their
// signals, the clean run verifying only what passes the rules, a jump refused with its code and then
// corrected, a second verification refused, rejection with its reason, reminders to the apartments
// that have not sent, proposals decided into conventions, and the submission window's checks.
#include <cstdio>

#include "service_fixture.h"

namespace dv::test {
namespace {

class ReadingReviewTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  json get(const std::string& path, const std::string& token) {
    auto a = api("GET", path, nullptr, token, "1");
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  // Sends an index through the portal (meter managers reach every apartment) for the apartment's
  // first meter not yet read this month: its previous index plus `consumption`.
  json submit(std::int64_t apartment_id, double consumption, bool confirm_jump = false) {
    const auto portal = get("/reading-portal?apartment_id=" + std::to_string(apartment_id), admin)["data"];
    const auto meter = portal["meters"][0];
    const json body = {{"meter_id", meter["id"]},
                       {"index_value", meter["last"]["index_value"].get<double>() + consumption},
                       {"client_request_id", "review-" + std::to_string(++sent)},
                       {"confirm_jump", confirm_jump}};
    auto a = api("POST", "/reading-portal/submissions", body, admin, "1");
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"];
  }

  // A PNG whose text chunk carries what the stand-in photo reading finds on it.
  static std::string png(const std::string& annotation) {
    std::string out = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const std::string& type, const std::string& data) {
      const auto n = static_cast<std::uint32_t>(data.size());
      for (int shift : {24, 16, 8, 0}) out += static_cast<char>((n >> shift) & 0xFF);
      out += type + data + std::string(4, '\0');
    };
    chunk("IHDR", std::string(13, '\1'));
    chunk("tEXt", std::string("meter-reading") + '\0' + annotation);
    chunk("IEND", "");
    return out;
  }

  json photo(const json& meter_id, const std::string& bytes) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + admin}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items = {{"image", bytes, "contor.png", "image/png"}, {"meter_id", meter_id.dump(), "", ""}};
    auto r = client.Post("/api/v1/reading-portal/ocr", headers, items);
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    return r ? json::parse(r->body, nullptr, false) : json();
  }

  std::string admin;
  int sent = 0;
};

TEST_F(ReadingReviewTest, VerifyCorrectRejectAndRemind) {
  const std::string month = "year=2026&month=3";
  auto missing = get("/reading-review/missing?per_page=80&" + month, admin);
  const auto missing_before = missing["total"].get<std::int64_t>();
  ASSERT_GE(missing_before, 5);
  std::vector<std::int64_t> apartments;
  for (const auto& m : missing["data"]) apartments.push_back(m["id"].get<std::int64_t>());

  // What the demo's residents already sent (seeded), then three ordinary indexes and one far above
  // the apartment's usual consumption.
  const auto seeded = get("/reading-review/summary?" + month, admin)["data"];
  const auto seeded_pending = seeded["pending"].get<std::int64_t>(), seeded_clean = seeded["clean_pending"].get<std::int64_t>();
  const auto seeded_anomalies = seeded["anomalies"].get<std::int64_t>();
  const auto a = submit(apartments[0], 3);
  submit(apartments[1], 2.5);
  submit(apartments[2], 4);
  const auto jump = submit(apartments[3], 900, true);

  auto summary = get("/reading-review/summary?" + month, admin)["data"];
  EXPECT_EQ(summary["pending"], seeded_pending + 4);
  EXPECT_EQ(summary["anomalies"], seeded_anomalies + 1);
  EXPECT_EQ(summary["clean_pending"], seeded_clean + 3);
  // The apartments still miss their other meters; the one sent for no longer counts as missing.
  EXPECT_EQ(summary["missing_apartments"].get<std::int64_t>(), missing_before);
  const auto still = get("/reading-review/missing?per_page=80&" + month, admin)["data"];
  ASSERT_EQ(still[0]["id"], missing["data"][0]["id"]);
  EXPECT_EQ(still[0]["missing_utilities"].size() + 1, missing["data"][0]["missing_utilities"].size());

  auto queue = get("/reading-review/submissions?status=pending&sort=anomaly&" + month, admin);
  ASSERT_EQ(queue["data"].size(), static_cast<size_t>(seeded_pending + 4));
  // Signals first: the rows with flags come before every clean one, the jump among them.
  bool jump_seen = false, clean_seen = false;
  for (const auto& row : queue["data"]) {
    const bool flagged = !row["flags"].empty();
    EXPECT_FALSE(flagged && clean_seen) << "signals first";
    clean_seen = clean_seen || !flagged;
    if (row["id"] == jump["id"]) jump_seen = flagged;
  }
  EXPECT_TRUE(jump_seen);
  EXPECT_EQ(get("/reading-review/submissions?status=pending&anomaly=0&" + month, admin)["data"].size(), static_cast<size_t>(seeded_clean + 3));

  // The clean run verifies the three and leaves the jump in the queue.
  auto clean = api("POST", "/reading-review/bulk-verify", {{"only_clean", true}, {"year", 2026}, {"month", 3}}, admin, "1");
  ASSERT_EQ(clean.status, 200) << clean.body.dump();
  EXPECT_EQ(clean.body["data"]["verified"], seeded_clean + 3);
  EXPECT_EQ(clean.body["data"]["remaining"], 0);
  const auto verified_path = "/reading-review/submissions/" + a["id"].dump() + "/verify";
  auto twice = api("POST", verified_path, json::object(), admin, "1");
  EXPECT_EQ(twice.status, 422);
  EXPECT_EQ(twice.body["code"], "already_verified");
  // It is now the meter's reading of the month, sent by the resident.
  auto readings = get("/meters/" + a["meter_id"].dump() + "/readings?year=2026&month=3", admin)["data"];
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0]["source"], "self_reading");

  // The jump needs a decision: a correction without a reason is refused, then accepted with one.
  const auto jump_path = "/reading-review/submissions/" + jump["id"].dump() + "/verify";
  auto refused = api("POST", jump_path, json::object(), admin, "1");
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["code"], "jump_large");
  const double corrected_index = jump["index_value"].get<double>() - 897;
  EXPECT_EQ(api("POST", jump_path, {{"index_value", corrected_index}}, admin, "1").body["code"], "reason_required");
  auto corrected = api("POST", jump_path, {{"index_value", corrected_index}, {"reason", "Cifră citită greșit din poză"}},
                       admin, "1");
  ASSERT_EQ(corrected.status, 200) << corrected.body.dump();
  EXPECT_EQ(corrected.body["data"]["status"], "corrected");
  EXPECT_NEAR(corrected.body["data"]["final_index"].get<double>(), corrected_index, 0.0005);

  // Rejecting: the reason is required, and a decided one cannot be rejected.
  const auto later = submit(apartments[4], 1);
  const auto reject_path = "/reading-review/submissions/" + later["id"].dump() + "/reject";
  EXPECT_EQ(api("POST", reject_path, {{"reason", "ok"}}, admin, "1").status, 422);
  EXPECT_EQ(api("POST", reject_path, {{"reason", "Poza nu arată contorul"}}, admin, "1").status, 200);
  EXPECT_EQ(api("POST", reject_path, {{"reason", "Poza nu arată contorul"}}, admin, "1").body["code"], "not_pending");
  summary = get("/reading-review/summary?" + month, admin)["data"];
  EXPECT_EQ(summary["pending"], seeded_anomalies);  // the seeded jump still waits for a decision
  EXPECT_EQ(summary["verified"], seeded["verified"].get<std::int64_t>() + seeded_clean + 3);
  EXPECT_EQ(summary["corrected"], 1);
  EXPECT_EQ(summary["rejected"], seeded["rejected"].get<std::int64_t>() + 1);

  // Reminders go to every apartment still missing; those with accounts are told in the application.
  auto remind = api("POST", "/reading-review/remind", {{"all_missing", true}, {"year", 2026}, {"month", 3}}, admin, "1");
  ASSERT_EQ(remind.status, 200) << remind.body.dump();
  EXPECT_EQ(remind.body["data"]["queued"].get<std::int64_t>(), summary["missing_apartments"].get<std::int64_t>());

  // Who may review: the committee reads; residents do not.
  EXPECT_EQ(api("GET", "/reading-review/summary", nullptr, sign_in("demo.comitet"), "1").status, 200);
  EXPECT_EQ(api("GET", "/reading-review/summary", nullptr, sign_in("demo.locatar"), "1").status, 403);
  EXPECT_EQ(request("GET", "/api/v1/reading-review/submissions/" + a["id"].dump() + "/photo", nullptr, admin, "1").status,
            404);
}

TEST_F(ReadingReviewTest, ProposalsBecomeConventionsAndTheWindowIsChecked) {
  const auto resident = sign_in("demo.locatar");
  const auto portal = get("/reading-portal", resident)["data"];
  json proposal = {{"apartment_id", portal["apartment_id"]}, {"utility_type_id", portal["utility_types"].back()["id"]},
                   {"rule_type", "per_person"}, {"per_person_value", 2}, {"from_month", "2026-04"}, {"months", 0},
                   {"reason", "Contorul e defect până la înlocuire."}};
  auto made = api("POST", "/reading-portal/convention-proposals", proposal, resident, "1");
  ASSERT_EQ(made.status, 201) << made.body.dump();
  auto listed = get("/reading-review/convention-proposals?status=pending", admin)["data"];
  ASSERT_EQ(listed.size(), 2u);  // with the one seeded for apartment 6
  EXPECT_EQ(listed.back()["id"], made.body["data"]["id"]);
  EXPECT_EQ(listed.back()["requester"], "Gabriel Munteanu");
  const auto path = "/reading-review/convention-proposals/" + made.body["data"]["id"].dump();
  EXPECT_EQ(api("POST", path + "/approve", {{"basis", "x"}}, admin, "1").status, 422);
  EXPECT_EQ(api("POST", path + "/approve", {{"basis", "Hotărârea AGA nr. 2/2026"}}, sign_in("demo.comitet"), "1").status, 403);
  auto approved = api("POST", path + "/approve", {{"basis", "Hotărârea AGA nr. 2/2026"}, {"note", "până la înlocuire"}},
                      admin, "1");
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  EXPECT_EQ(api("POST", path + "/reject", {{"reason", "Prea târziu"}}, admin, "1").status, 422);
  int found = 0;
  const auto conventions = get("/consumption-conventions", admin)["data"];
  for (const auto& c : conventions)
    if (c["id"] == approved.body["data"]["convention_id"]) {
      ++found;
      EXPECT_EQ(c["rule_type"], "per_person");
      EXPECT_EQ(c["approved_by"], "Hotărârea AGA nr. 2/2026");
      EXPECT_EQ(c["status"], "scheduled");
    }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(get("/reading-portal", resident)["data"]["proposals"][0]["status"], "approved");

  // The window: days outside 1–31 and a negative tolerance are refused under their fields.
  const json bad = {{"mode", "per_type"},
                    {"periods", {{"all", {{"start_day", 1}, {"end_day", 31}}}, {"apa_rece", {{"start_day", 20}, {"end_day", 32}}}}},
                    {"portal", {{"auto_accept_within_tolerance", true}, {"auto_accept_tolerance", -1}}}};
  auto refused = api("PUT", "/reading-window", bad, admin, "1");
  ASSERT_EQ(refused.status, 422);
  EXPECT_TRUE(refused.body["errors"].contains("periods.apa_rece")) << refused.body.dump();
  EXPECT_TRUE(refused.body["errors"].contains("portal.auto_accept_tolerance"));
  json good = bad;
  good["periods"]["apa_rece"]["end_day"] = 25;
  good["portal"]["auto_accept_tolerance"] = 0.5;
  good["portal"]["reminders_enabled"] = true;
  good["portal"]["reminder_days_before_close"] = 2;
  auto saved = api("PUT", "/reading-window", good, admin, "1");
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  const auto window = get("/reading-window", admin)["data"];
  EXPECT_EQ(window["mode"], "per_type");
  EXPECT_EQ(window["periods"]["apa_rece"]["start_day"], 20);
  EXPECT_EQ(window["portal"]["auto_accept_within_tolerance"], true);
  EXPECT_DOUBLE_EQ(window["portal"]["auto_accept_tolerance"].get<double>(), 0.5);
  EXPECT_EQ(api("PUT", "/reading-window", good, sign_in("demo.comitet"), "1").status, 403);

  // With automatic acceptance on, an index the photo confirms within the tolerance is taken at once;
  // one further off waits for review.
  auto missing = get("/reading-review/missing?year=2026&month=3", admin)["data"];
  ASSERT_GE(missing.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto meter = get("/reading-portal?apartment_id=" + missing[i]["id"].dump(), admin)["data"]["meters"][0];
    const double written = meter["last"]["index_value"].get<double>() + 2.3;
    const double read = written - (i == 0 ? 0.4 : 0.6);
    char annotation[64];
    std::snprintf(annotation, sizeof annotation, "index=%.3f;confidence=95", read);
    const auto shot = photo(meter["id"], png(annotation));
    auto sent_now = api("POST", "/reading-portal/submissions",
                        {{"meter_id", meter["id"]}, {"index_value", written}, {"client_request_id", "auto-" + std::to_string(i)},
                         {"photo_id", shot["data"]["photo_id"]}},
                        admin, "1");
    ASSERT_EQ(sent_now.status, 201) << sent_now.body.dump();
    EXPECT_EQ(sent_now.body["data"]["status"], i == 0 ? "verified" : "submitted") << annotation;
    // The reviewer sees the photo it was sent with, byte for byte.
    const auto shown = request("GET", "/api/v1/reading-review/submissions/" + sent_now.body["data"]["id"].dump() + "/photo",
                               nullptr, admin, "1");
    EXPECT_EQ(shown.status, 200);
    ASSERT_TRUE(shown.body.is_string());
    EXPECT_EQ(shown.body.get<std::string>(), png(annotation));
  }
}

}  // namespace
}  // namespace dv::test
