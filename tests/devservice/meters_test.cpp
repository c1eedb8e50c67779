// The apartments' meters: the reading rules as worked examples (quantities, the anomaly rule, the
// verdict on one reading, the meter and replacement checks), then over a real socket: who may write,
// a large jump refused until confirmed, a replacement that keeps the place's series going, and taking
// a meter out of use.
#include "domain/meters.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

using domain::ReadingVerdict;

// parse_quantity takes either mark as decimal. When both appear, the later one is decimal
// ("1.234,5" and "1,234.5" are both 1234.5). Spaces and repeated dots group ("1.234.567"). A lone
// comma, letters or an empty cell give nullopt.
TEST(MeterQuantities, ReadTypedTextAndWriteRomanianForm) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const std::vector<Case> reads = {
      {"12", 12},           {"12,5", 12.5},       {"12.5", 12.5},  {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
      {"1 234,567", 1234.567}, {"1.234.567", 1234567}, {"-3", -3}, {"abc", std::nullopt}, {"1,2,3x", std::nullopt},
      {"", std::nullopt},   {",", std::nullopt},
  };
  for (const auto& c : reads) {
    auto v = domain::parse_quantity(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    // DOUBLE_EQ tolerates binary rounding, so 1234.567 compares as parsed.
    if (v) EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
  }
  const std::vector<std::pair<std::int64_t, std::string>> writes = {
      {0, "0"}, {1234500, "1.234,5"}, {-2000, "-2"}, {5, "0,005"}, {1000000000, "1.000.000"}};
  // format_quantity takes thousandths and writes dots for thousands and a comma for decimals,
  // dropping trailing zeros. So 1234500 becomes "1.234,5", 5 becomes "0,005" and −2000 becomes
  // "-2".
  for (const auto& [e3, text] : writes) EXPECT_EQ(domain::format_quantity(e3), text);
  // quantity_e3 rounds to the nearest thousandth: 12.3456 × 1000 = 12345.6, which becomes 12346.
  EXPECT_EQ(domain::quantity_e3(12.3456), 12346);
  // A value this large has no thousandths form, so nullopt is returned.
  EXPECT_FALSE(domain::quantity_e3(1e13).has_value());
}

// m is the median of the history's positive values, and at least three are needed. A spike needs
// consumption above 3 × m and more than 2 units (2000) above m. The ratio is printed to one
// decimal, e.g. 19 / 6 = 3.17 gives "3,2". A zero is flagged only when m is at least one unit.
TEST(MeterAnomalyRule, FindsSpikesAndZerosAgainstTheUsualConsumption) {
  struct Case {
    std::int64_t consumption_e3;
    std::vector<std::int64_t> history_e3;
    domain::Anomaly::Kind kind;
    std::string message;
  };
  using K = domain::Anomaly::Kind;
  const std::vector<Case> cases = {
      // History 4, 5, 6: m = 5; 20 > 15 and 20 − 5 > 2.
      {20000, {4000, 5000, 6000}, K::Spike, "Consum de 20 mc, de 4,0 ori peste obișnuitul apartamentului (5 mc)."},
      // Above 3 × m but not 2 units above it: a small meter's ordinary month.
      {1600, {400, 500, 600}, K::None, ""},
      // Exactly 3 × m is not above it.
      {15000, {4000, 5000, 6000}, K::None, ""},
      // Fewer than three positive values: no rule.
      {50000, {0, 5000, 6000}, K::None, ""},
      // An even count: the mean of the two middle values (5 and 7 → 6).
      {19000, {4000, 5000, 7000, 9000}, K::Spike, "Consum de 19 mc, de 3,2 ori peste obișnuitul apartamentului (6 mc)."},
      {0, {4000, 5000, 6000}, K::Zero, "Consum zero, deși apartamentul consumă de obicei 5 mc pe lună."},
      // A zero where the usual month is under one unit is nothing unusual.
      {0, {800, 900, 1000}, K::None, ""},
  };
  for (const auto& c : cases) {
    // The two nullopts are the current and previous indexes, which only the decrease message uses.
    auto a = domain::consumption_anomaly(c.consumption_e3, std::nullopt, std::nullopt, c.history_e3, "mc");
    EXPECT_EQ(a.kind, c.kind) << c.consumption_e3;
    EXPECT_EQ(a.message, c.message) << c.consumption_e3;
  }
  // A negative consumption with both indexes given is a Decrease, even with empty history. Both
  // indexes are printed in Romanian form.
  auto down = domain::consumption_anomaly(-5000, 1195000, 1200000, {}, "mc");
  EXPECT_EQ(down.kind, K::Decrease);
  EXPECT_EQ(down.message, "Indexul a scăzut: 1.195 mc după 1.200 mc. Contor schimbat sau citire greșită.");
}

TEST(MeterReadingVerdict, JudgesOneReadingAgainstItsNeighbours) {
  using O = ReadingVerdict::Outcome;
  // Median 5000, so the spike threshold is consumption above 15000 that is also more than 2000
  // over 5000.
  const std::vector<std::int64_t> usual = {4000, 5000, 6000};
  struct Case {
    std::string name;
    std::optional<std::int64_t> index, consumption;
    std::optional<std::int64_t> next;
    bool confirm, refuse_jump;
    O outcome;
    std::int64_t index_e3, consumption_e3;
    bool anomaly;
  };
  // previous_e3 is 120500 for every case. An index gives consumption = index − 120500, e.g. 130250
  // gives 9750. A consumption gives index = 120500 + consumption. 150500 gives 30000, above 15000,
  // so it is a jump. Confirm keeps it flagged, and refuse_jump false flags it without refusing.
  const std::vector<Case> cases = {
      {"index", 130250, {}, {}, false, true, O::Accepted, 130250, 9750, false},
      {"consumption becomes an index", {}, 9750, {}, false, true, O::Accepted, 130250, 9750, false},
      {"same index: zero", 120500, {}, {}, false, true, O::Accepted, 120500, 0, false},
      {"below the previous", 120000, {}, {}, false, true, O::BelowPrevious, 120000, -500, false},
      {"negative consumption", {}, -1, {}, false, true, O::Negative, 0, 0, false},
      {"past the next month's", 126000, {}, 125000, false, true, O::AboveNext, 126000, 5500, false},
      {"a jump is refused", 150500, {}, {}, false, true, O::JumpLarge, 150500, 30000, false},
      {"a confirmed jump is kept, flagged", 150500, {}, {}, true, true, O::Accepted, 150500, 30000, true},
      {"a closing meter's jump is only flagged", 150500, {}, {}, false, false, O::Accepted, 150500, 30000, true},
  };
  for (const auto& c : cases) {
    domain::ReadingInput in;
    in.index_e3 = c.index;
    in.consumption_e3 = c.consumption;
    in.previous_e3 = 120500;
    in.next_e3 = c.next;
    in.history_e3 = usual;
    in.confirm_jump = c.confirm;
    in.refuse_jump = c.refuse_jump;
    auto v = domain::evaluate_reading(in);
    EXPECT_EQ(v.outcome, c.outcome) << c.name;
    // A Negative verdict carries no meaningful index or consumption, so the zeros in its row are
    // never compared.
    if (v.outcome == O::Negative) continue;
    EXPECT_EQ(v.index_e3, c.index_e3) << c.name;
    EXPECT_EQ(v.consumption_e3, c.consumption_e3) << c.name;
    EXPECT_EQ(v.anomaly, c.anomaly) << c.name;
  }
  // Only the required fields are set. The defaults of confirm_jump and refuse_jump leave this jump
  // refused, pointing at the index field.
  domain::ReadingInput jump;
  jump.index_e3 = 150500;
  jump.previous_e3 = 120500;
  jump.history_e3 = usual;
  auto refused = domain::evaluate_reading(jump);
  EXPECT_EQ(refused.field, "index_value");
  // The replacement dialog offers its confirmation on this wording.
  EXPECT_NE(refused.message.find("Verifică indexul"), std::string::npos) << refused.message;
}

// check_meter returns field-to-message pairs, and an empty map means acceptable. ok sets only a
// serial and index 0, so every other field is optional.
TEST(MeterChecks, RefuseWhatTheDialogsRefuse) {
  domain::MeterFields ok;
  ok.serial = "AR-1";
  ok.initial_index = 0;
  EXPECT_TRUE(domain::check_meter(ok).empty());
  struct Case {
    std::function<void(domain::MeterFields&)> change;
    std::string field, message;
  };
  const std::vector<Case> cases = {
      {[](auto& m) { m.serial.reset(); }, "serial_number", "Seria contorului este obligatorie."},
      {[](auto& m) { m.serial = std::string(51, 'A'); }, "serial_number", "Seria poate avea cel mult 50 de caractere."},
      {[](auto& m) { m.initial_index = -1; }, "initial_index", "Indexul inițial trebuie să fie un număr, 0 sau mai mare."},
      {[](auto& m) { m.initial_index_unreadable = true; }, "initial_index",
       "Indexul inițial trebuie să fie un număr, 0 sau mai mare."},
      {[](auto& m) {
         m.calibration_date = "2026-03-01";
         m.next_calibration_date = "2026-02-28";
       },
       "next_calibration_date", "Următoarea verificare nu poate fi înaintea celei curente."},
      {[](auto& m) { m.install_date = "2026-02-30"; }, "install_date", "Alege o dată validă."},
      {[](auto& m) { m.status = "stricat"; }, "status", "Alege starea tehnică din listă."},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy of ok, so exactly one field is wrong.
    auto m = ok;
    c.change(m);
    auto found = domain::check_meter(m);
    // ASSERT on count stops the case before at() could throw on a missing field.
    ASSERT_TRUE(found.count(c.field)) << c.field;
    EXPECT_EQ(found.at(c.field), c.message);
  }

  domain::ReplaceFields r;
  r.serial = "AR-2";
  r.final_index = 10;
  r.reason = "Contor înlocuit";
  // A replacement needs a serial, a final index and a reason of at least 3 characters.
  EXPECT_TRUE(domain::check_replacement(r).empty());
  // "ab" has two characters. A missing final index gets the same message as a negative one.
  r.reason = "ab";
  r.final_index.reset();
  r.initial_index = -2;
  auto found = domain::check_replacement(r);
  // operator[] on a missing key yields an empty string, so a missing error fails the comparison
  // instead of throwing.
  EXPECT_EQ(found["reason"], "Motivul e obligatoriu (cel puțin 3 caractere).");
  EXPECT_EQ(found["final_index"], "Indexul final al contorului vechi trebuie să fie un număr, 0 sau mai mare.");
  EXPECT_EQ(found["initial_index"], "Indexul inițial al contorului nou trebuie să fie un număr, 0 sau mai mare.");
}

// ---------------------------------------------------------------------------

class MetersTest : public ServiceTest {
 protected:
  // The apartment-number and utility-name lookups are built once per test from association "1"'s
  // seeded data.
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
    const auto units = api("GET", "/apartments?per_page=500", nullptr, admin, "1");
    for (const auto& a : units.body["data"]) apartments[a["number"].get<std::string>()] = a["id"].get<std::int64_t>();
    const auto kinds = api("GET", "/utility-types", nullptr, admin, "1");
    for (const auto& t : kinds.body["data"]) types[t["name"].get<std::string>()] = t["id"].get<std::int64_t>();
  }

  // status is "all", "active" or "inactive". at() throws for an apartment number not in the seed.
  json meters(const std::string& number, const std::string& status = "all") {
    const auto answer = api("GET", "/meters?status=" + status + "&per_page=100&apartment_id=" +
                                       std::to_string(apartments.at(number)),
                            nullptr, admin, "1");
    return answer.body["data"];
  }
  // Only active meters are searched. A null json is returned when the apartment has none of that
  // type.
  json first_of(const std::string& number, const std::string& type) {
    for (const auto& m : meters(number, "active"))
      if (m["utility_type_id"] == types.at(type)) return m;
    return nullptr;
  }
  std::string meter_path(const json& m, const std::string& rest = "") {
    return "/meters/" + std::to_string(m["id"].get<std::int64_t>()) + rest;
  }

  std::string admin;
  std::map<std::string, std::int64_t> apartments, types;
};

// Uses the seed: apartment 1 has one retired meter linked to its successor, and every meter is
// read up to the working month.
TEST_F(MetersTest, SeededUnitsShowAYearOfReadingsAndTheReplacedMeter) {
  // The first unit's cold-water meter replaced an older one, which stays retired with its final index.
  const auto list = meters("1");
  json old, fresh;
  for (const auto& m : list) {
    // The inactive meter is taken as the old one, and the active cold-water meter as its
    // successor.
    if (m["is_active"] == false) old = m;
    else if (m["utility_type_id"] == types.at("Apă rece")) fresh = m;
  }
  ASSERT_FALSE(old.is_null()) << list.dump();
  ASSERT_FALSE(fresh.is_null());
  EXPECT_EQ(old["replaced_by_meter_id"], fresh["id"]);
  // A retired meter's final_index equals its last reading's index.
  EXPECT_EQ(old["final_index"], old["latest_reading"]["index_value"]);
  // Working month February 2026, read on every meter.
  EXPECT_EQ(fresh["latest_reading"]["period"], json({{"year", 2026}, {"month", 2}}));
  auto readings = api("GET", meter_path(first_of("2", "Apă rece"), "/readings?per_page=50"), nullptr, admin, "1");
  // Apartment 2's cold-water meter holds twelve monthly readings.
  EXPECT_EQ(readings.body["total"], 12);
}

TEST_F(MetersTest, OnlyMeterManagersWriteAndSerialsStayUniquePerUtility) {
  const json body = {{"apartment_id", apartments.at("2")}, {"utility_type_id", types.at("Gaz")},
                     {"serial_number", "GZ-100"}, {"initial_index", "12,5"}, {"install_date", "2026-03-01"},
                     {"location", "bucatarie"}};
  // The committee and treasurer accounts may not create meters, while the accountant may.
  EXPECT_EQ(api("POST", "/meters", body, sign_in("demo.comitet"), "1").status, 403);
  EXPECT_EQ(api("POST", "/meters", body, sign_in("demo.trezorier"), "1").status, 403);
  auto created = api("POST", "/meters", body, sign_in("demo.contabil"), "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  // "12,5" is read as 12.5. A new meter's technical status starts as "functional".
  EXPECT_EQ(created.body["data"]["initial_index"], 12.5);
  EXPECT_EQ(created.body["data"]["status"], "functional");

  json again = body;
  again["serial_number"] = "gz-100";
  again["apartment_id"] = apartments.at("3");
  // Serial uniqueness ignores case and spans apartments within one utility. The message echoes the
  // serial as sent.
  auto twice = api("POST", "/meters", again, admin, "1");
  EXPECT_EQ(twice.status, 422);
  EXPECT_EQ(twice.body["errors"]["serial_number"][0], "Există deja un contor activ cu seria gz-100 pentru această utilitate.");
  // The same serial on another utility is another meter.
  again["utility_type_id"] = types.at("Apă rece");
  EXPECT_EQ(api("POST", "/meters", again, admin, "1").status, 201);

  // The utility stays; the start stays once the meter is read.
  auto path = meter_path(created.body["data"]);
  // The utility of an existing meter cannot be changed.
  auto moved = api("PUT", path, {{"utility_type_id", types.at("Apă rece")}, {"serial_number", "GZ-100"}}, admin, "1");
  EXPECT_EQ(moved.status, 422);
  // Once this reading exists, the initial index is fixed.
  ASSERT_EQ(api("POST", path + "/readings", {{"year", 2026}, {"month", 3}, {"index_value", 20}}, admin, "1").status, 201);
  auto restart = api("PUT", path, {{"initial_index", 0}}, admin, "1");
  EXPECT_EQ(restart.status, 422);
  EXPECT_EQ(restart.body["errors"]["initial_index"][0], "Indexul inițial nu se mai poate schimba: contorul are deja citiri.");
  // Readers who are not staff see meters only of their own apartment.
  EXPECT_EQ(api("GET", "/meters?apartment_id=" + std::to_string(apartments.at("2")), nullptr, sign_in("demo.locatar"), "1").status, 403);
}

TEST_F(MetersTest, AJumpIsRefusedUntilConfirmedAndALowerIndexAlways) {
  const auto m = first_of("2", "Apă rece");
  // The working month is already read, so new readings go to the following month.
  const double last = m["latest_reading"]["index_value"].get<double>();
  const auto path = meter_path(m, "/readings");

  // An index below the previous one has no "code", so no confirmation can override it.
  auto lower = api("POST", path, {{"year", 2026}, {"month", 3}, {"index_value", last - 1}}, admin, "1");
  EXPECT_EQ(lower.status, 422);
  EXPECT_FALSE(lower.body.contains("code"));
  EXPECT_TRUE(lower.body["errors"].contains("index_value"));

  // Consumption 400 against this meter's usual months is a spike, reported with code jump_large so
  // a client can resend it confirmed.
  auto jump = api("POST", path, {{"year", 2026}, {"month", 3}, {"consumption", 400}}, admin, "1");
  ASSERT_EQ(jump.status, 422) << jump.body.dump();
  EXPECT_EQ(jump.body["code"], "jump_large");
  EXPECT_TRUE(jump.body["errors"].contains("consumption"));

  auto confirmed = api("POST", path, {{"year", 2026}, {"month", 3}, {"consumption", 400}, {"confirm_jump", true}}, admin, "1");
  ASSERT_EQ(confirmed.status, 201) << confirmed.body.dump();
  // A confirmed consumption is stored as index = previous + 400 and flagged as an anomaly.
  EXPECT_DOUBLE_EQ(confirmed.body["data"]["index_value"].get<double>(), last + 400);
  EXPECT_EQ(confirmed.body["data"]["is_anomaly"], true);

  // Correcting an earlier month moves the next month's consumption with it.
  auto feb = api("POST", path, {{"year", 2026}, {"month", 2}, {"index_value", last - 0.5}}, admin, "1");
  ASSERT_EQ(feb.status, 200) << feb.body.dump();
  auto march = api("GET", path + "?year=2026&month=3", nullptr, admin, "1").body["data"][0];
  EXPECT_DOUBLE_EQ(march["consumption"].get<double>(), 400.5);
  // And no month may pass the one after it.
  EXPECT_EQ(api("POST", path, {{"year", 2026}, {"month", 2}, {"index_value", last + 401}}, admin, "1").status, 422);
}

TEST_F(MetersTest, AReplacementClosesTheOldMeterAndTheSeriesGoesOnFromTheNewStart) {
  const auto m = first_of("3", "Apă rece");
  const double last = m["latest_reading"]["index_value"].get<double>();
  // final_index closes the old meter in the given month. The new meter starts from initial_index
  // 0.
  json body = {{"serial_number", "AR-NOU-1"}, {"final_index", last + 4}, {"initial_index", 0}, {"year", 2026},
               {"month", 3}, {"reason", "Contor defect"}, {"install_date", "2026-03-16"}};

  // A final month before the last reading would leave readings behind a closed meter.
  json early = body;
  // The latest reading is in month 2, so a final month 1 is refused on "month".
  early["month"] = 1;
  auto refused = api("POST", meter_path(m, "/replace"), early, admin, "1");
  EXPECT_EQ(refused.status, 422);
  EXPECT_TRUE(refused.body["errors"].contains("month"));

  json jump = body;
  // A final index 500 above the last is judged a jump, and the replacement is refused with
  // jump_large.
  jump["final_index"] = last + 500;
  auto big = api("POST", meter_path(m, "/replace"), jump, admin, "1");
  EXPECT_EQ(big.status, 422);
  EXPECT_EQ(big.body["code"], "jump_large");
  // No inactive meter appears, so neither refusal retired anything.
  EXPECT_TRUE(meters("3", "inactive").empty());  // nothing written

  auto done = api("POST", meter_path(m, "/replace"), body, admin, "1");
  ASSERT_EQ(done.status, 201) << done.body.dump();
  const auto old = done.body["data"]["old"];
  const auto fresh = done.body["data"]["new"];
  EXPECT_EQ(old["is_active"], false);
  EXPECT_EQ(old["replaced_by_meter_id"], fresh["id"]);
  EXPECT_DOUBLE_EQ(old["final_index"].get<double>(), last + 4);
  EXPECT_EQ(old["deactivation_reason"], "Contor defect");
  // The new meter keeps the old one's slot and location.
  EXPECT_EQ(fresh["slot"], old["slot"]);
  EXPECT_EQ(fresh["location"], m["location"]);
  // The retired meter takes no more readings; the new one counts from 0.
  EXPECT_EQ(api("POST", meter_path(m, "/readings"), {{"year", 2026}, {"month", 4}, {"index_value", last + 9}}, admin, "1").status,
            422);
  auto april = api("POST", meter_path(fresh, "/readings"), {{"year", 2026}, {"month", 4}, {"index_value", 3.5}}, admin, "1");
  ASSERT_EQ(april.status, 201) << april.body.dump();
  // The new meter counts from its initial 0: index 3.5 gives consumption 3.5.
  EXPECT_DOUBLE_EQ(april.body["data"]["consumption"].get<double>(), 3.5);
  // The place's history carries over: a jump on the new meter is judged against the old one's months.
  auto may = api("POST", meter_path(fresh, "/readings"), {{"year", 2026}, {"month", 5}, {"consumption", 300}}, admin, "1");
  // The new meter has only one month of its own, too few for the rule. Only the slot's earlier
  // months, carried over from the old meter, let 300 be judged a jump.
  EXPECT_EQ(may.body["code"], "jump_large");
}

TEST_F(MetersTest, TakingAMeterOutOfUseKeepsItsReadings) {
  const auto m = first_of("4", "Apă caldă");
  const double last = m["latest_reading"]["index_value"].get<double>();
  // Deactivation needs a reason of at least 3 characters.
  auto short_reason = api("POST", meter_path(m, "/deactivate"), {{"reason", "x"}}, admin, "1");
  EXPECT_EQ(short_reason.status, 422);
  EXPECT_EQ(short_reason.body["errors"]["reason"][0], "Motivul e obligatoriu (cel puțin 3 caractere).");
  auto done = api("POST", meter_path(m, "/deactivate"),
                  {{"reason", "Apartament fără contor"}, {"final_index", last + 2}, {"year", 2026}, {"month", 3}}, admin, "1");
  ASSERT_EQ(done.status, 200) << done.body.dump();
  EXPECT_EQ(done.body["data"]["is_active"], false);
  // deactivated_at is the service clock's current day.
  EXPECT_EQ(done.body["data"]["deactivated_at"], "2026-03-16");
  EXPECT_DOUBLE_EQ(done.body["data"]["latest_reading"]["index_value"].get<double>(), last + 2);
  // A meter already out of use cannot be deactivated again.
  EXPECT_EQ(api("POST", meter_path(m, "/deactivate"), {{"reason", "Încă o dată"}}, admin, "1").status, 422);
  // Twelve seeded readings plus the closing one make 13, so nothing was deleted.
  EXPECT_EQ(api("GET", meter_path(m, "/readings"), nullptr, admin, "1").body["total"], 13);
}

}  // namespace
}  // namespace dv::test
