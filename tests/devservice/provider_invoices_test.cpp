// Provider invoices over a real socket, on a six-unit fixture (the small association, reshaped to round
// numbers): the distribution preview per method, split and multi-month records, duplicates, the form's
// checks, PUT keeping and clearing members, refusals, and the payments sent to providers.
#include <fstream>
#include <numeric>
#include <sstream>
#include <tuple>

#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

// Works on association 2, whose six units the setup reshapes so every distribution method gives
// round, checkable amounts.
class ProviderInvoicesTest : public ServiceTest {
 protected:
  // The base setup must run first, since it starts the service whose database and sign-in are used
  // next.
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
    // Six units: staircase "Unică" holds 1–3, staircase "Vest" 4–6. Surfaces 50…100 m², persons
    // 1/2/3/0/2/2, quotas 10/12/14/16/18/30 %.
    auto& db = service->db();
    // The staircase insert and the six unit updates are committed together, before any request
    // reads them.
    store::Transaction tx(db);
    // Copies association 2's staircase row under the name "Vest" in the same building, giving it
    // two staircases for the CASE below to choose between.
    db.exec("INSERT INTO staircases (tenant_id, building_id, name) SELECT tenant_id, building_id, 'Vest' "
            "FROM staircases WHERE tenant_id = 2");
    const double surfaces[] = {50, 60, 70, 80, 90, 100};
    const int persons[] = {1, 2, 3, 0, 2, 2};
    const double quotas[] = {10, 12, 14, 16, 18, 30};
    // Unit number i+1 gets the i-th surface, persons and quota; for example i = 3 updates unit "4"
    // with 80 m², nobody declared and a 16 % quota.
    for (int i = 0; i < 6; ++i) {
      auto st = db.prepare(
          "UPDATE apartments SET surface_mp = ?, person_count = ?, shares = ?, staircase_id = (SELECT "
          "CASE WHEN ? < 3 THEN MIN(id) ELSE MAX(id) END FROM staircases WHERE tenant_id = 2) "
          "WHERE tenant_id = 2 AND number = ?");
      // Parameter 4 is i, so units 1–3 (i 0–2) take the staircase with the lower id and units 4–6
      // the one with the higher id.
      st.bind(1, surfaces[i]).bind(2, persons[i]).bind(3, quotas[i]).bind(4, i).bind(5, std::to_string(i + 1));
      st.run();
    }
    tx.commit();
    // Each answer is kept in a variable: a range-for over a member of a temporary would read freed memory.
    const auto apartments = get("/apartments?per_page=50");
    // Unit, staircase and column ids are kept as JSON values keyed by number or name, so they can
    // go straight into request bodies.
    for (const auto& a : apartments["data"]) unit[a["number"].get<std::string>()] = a["id"];
    const auto staircases = get("/messages/staircases");
    for (const auto& s : staircases["data"]) stair[s["name"].get<std::string>()] = s["id"];
    const auto columns = get("/expense-categories");
    for (const auto& c : columns["data"]) column[c["name"].get<std::string>()] = c["id"];
    // The first provider listed for association 2 is used by every invoice this fixture builds.
    provider = get("/providers")["data"][0]["id"];
  }

  // Always asks as association 2 with the admin token and reports a non-200 answer without
  // stopping the test.
  json get(const std::string& path) {
    auto a = api("GET", path, nullptr, token, "2");
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  Answer simulate(json body) { return api("POST", "/provider-invoices/simulate-distribution", body, token, "2"); }

  // Collects the per-unit amounts in the order the preview lists them; tests compare them exactly
  // as doubles.
  std::vector<double> amounts(const json& data) {
    std::vector<double> out;
    for (const auto& a : data["amounts"]) out.push_back(a["amount"].get<double>());
    return out;
  }

  // Builds a valid invoice for the maintenance column; each key in extra replaces the default, and
  // a null there is sent as null.
  json invoice(json extra = json::object()) {
    json body = {{"provider_id", provider},    {"expense_category_id", column["Întreținere"]},
                 {"invoice_number", "VT 001"}, {"year", 2026},
                 {"month", 2},                 {"issue_date", "2026-03-02"},
                 {"due_date", "2026-03-30"},   {"amount_total", 1234.56},
                 {"amount_paid", 0}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    return body;
  }

  std::string token;
  std::map<std::string, json> unit, stair, column;
  json provider;
};

TEST_F(ProviderInvoicesTest, PreviewSpreadsByTheColumnsMethodToTheBan) {
  struct Case {
    const char* name;
    json body;
    std::vector<double> expected;
    bool estimate;
  };
  const std::vector<Case> cases = {
      {"equal shares: 100,00 over six", {{"expense_category_id", column["Întreținere"]}, {"amount_total", 100}},
       {16.67, 16.67, 16.67, 16.67, 16.66, 16.66}, false},
      {"surface: the two largest remainders take a ban",
       {{"expense_category_id", column["Căldură"]}, {"amount_total", "1000.00"}},
       {111.11, 133.33, 155.56, 177.78, 200.00, 222.22}, false},
      {"persons, one unit without anybody", {{"expense_category_id", column["Salubritate"]}, {"amount_total", 100}},
       {10, 20, 30, 0, 20, 20}, false},
      {"quota", {{"expense_category_id", column["Fond de reparații"]}, {"amount_total", 100}},
       {10, 12, 14, 16, 18, 30}, false},
      {"consumption without readings is an estimate by persons",
       {{"expense_category_id", column["Apă rece"]}, {"amount_total", 50}, {"consumption_year", 2025}, {"consumption_month", 1}},
       {5, 10, 15, 0, 10, 10}, true},
      {"exclusions leave the unit out",
       {{"expense_category_id", column["Întreținere"]}, {"amount_total", 100},
        {"excluded_apartment_ids", {unit["1"], unit["2"]}}},
       {25, 25, 25, 25}, false},
      {"one staircase", {{"expense_category_id", column["Întreținere"]}, {"amount_total", 100},
                         {"staircase_ids", {stair["Vest"]}}},
       {33.34, 33.33, 33.33}, false},
  };
  for (const auto& c : cases) {
    auto a = simulate(c.body);
    ASSERT_EQ(a.status, 200) << c.name << " " << a.body.dump();
    const auto& d = a.body["data"];
    EXPECT_EQ(amounts(d), c.expected) << c.name;
    // Every case must spread the whole total over exactly the units listed, with nothing left
    // unallocated.
    EXPECT_EQ(d["apartment_count"], c.expected.size()) << c.name;
    EXPECT_EQ(d["is_estimate"], c.estimate) << c.name;
    EXPECT_EQ(d["unallocated"], 0) << c.name;
    EXPECT_EQ(d["allocated"], d["amount_total"]) << c.name;
  }
}

// Unit 6 becomes exempt here, so the equal split runs over the remaining five.
TEST_F(ProviderInvoicesTest, PreviewLeavesOutExemptUnitsAndNeverDividesByZero) {
  service->db().exec("UPDATE apartments SET is_exempt = 1 WHERE tenant_id = 2 AND number = '6'");
  auto a = simulate({{"expense_category_id", column["Întreținere"]}, {"amount_total", 100}});
  EXPECT_EQ(amounts(a.body["data"]), (std::vector<double>{20, 20, 20, 20, 20}));

  // Staircase "Vest" without unit 6 holds only unit 4, who declared nobody: no weight at all.
  auto none = simulate({{"expense_category_id", column["Salubritate"]}, {"amount_total", 100},
                        {"staircase_ids", {stair["Vest"]}}, {"excluded_apartment_ids", {unit["5"]}}});
  ASSERT_EQ(none.status, 200) << none.body.dump();
  // The preview still answers 200 with one zero line for unit 4, reports the whole 100 as
  // unallocated and adds an explanatory message.
  EXPECT_EQ(none.body["data"]["no_weight"], true);
  EXPECT_EQ(amounts(none.body["data"]), (std::vector<double>{0}));
  EXPECT_EQ(none.body["data"]["unallocated"], 100);
  EXPECT_TRUE(none.body["data"]["message"].is_string());

  // Excluding both remaining Vest units leaves no unit at all, which gets its own message instead
  // of a division.
  auto nobody = simulate({{"expense_category_id", column["Întreținere"]}, {"amount_total", 100},
                          {"staircase_ids", {stair["Vest"]}}, {"excluded_apartment_ids", {unit["4"], unit["5"]}}});
  EXPECT_EQ(nobody.body["data"]["apartment_count"], 0);
  EXPECT_EQ(nobody.body["data"]["message"], "Nu ajunge la niciun apartament: verifică scările și excluderile.");
}

TEST_F(ProviderInvoicesTest, EligibleUnitsDivideByTheirNumberAndReportTheRest) {
  // With 8 declared units the total is divided by 8 rather than by surface: each of the six real
  // units gets 12,50 and the two missing shares, 25 lei, stay unallocated.
  auto a = simulate({{"expense_category_id", column["Căldură"]}, {"amount_total", 100}, {"eligible_units", 8}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(amounts(a.body["data"]), (std::vector<double>{12.5, 12.5, 12.5, 12.5, 12.5, 12.5}));
  EXPECT_EQ(a.body["data"]["unallocated"], 25);
  EXPECT_EQ(a.body["data"]["method"], "per_apartment");

  // Fewer declared units than the invoice reaches is refused, both in the preview and when saving.
  auto below = simulate({{"expense_category_id", column["Căldură"]}, {"amount_total", 100}, {"eligible_units", 5}});
  EXPECT_EQ(below.status, 422);
  EXPECT_TRUE(below.body["errors"].contains("eligible_units"));
  auto saved = api("POST", "/provider-invoices", invoice({{"eligible_units", 5}}), token, "2");
  EXPECT_EQ(saved.status, 422);
  EXPECT_EQ(saved.body["errors"]["eligible_units"][0],
            "Aria facturii are 6 apartamente: numărul de unități nu poate fi mai mic.");
}

// Amounts may come as strings; the stored values are compared as JSON text, so 1234,56 − 34,56
// must come back exactly as 1200.0.
TEST_F(ProviderInvoicesTest, StoresAmountsExactlyAndDerivesTheRegistersMembers) {
  auto created = api("POST", "/provider-invoices",
                     invoice({{"amount_paid", "34.56"}, {"notes", "  de verificat  "},
                              {"excluded_apartment_ids", {unit["2"]}}, {"staircase_ids", {stair["Unică"]}}}),
                     token, "2");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto id = created.body["data"]["id"].get<int>();
  auto d = get("/provider-invoices/" + std::to_string(id))["data"];
  // dump() is used so a value such as 1234.5599… would fail instead of rounding to equal.
  EXPECT_EQ(d["amount_total"].dump(), "1234.56");
  EXPECT_EQ(d["amount_paid"].dump(), "34.56");
  EXPECT_EQ(d["amount_remaining"].dump(), "1200.0");
  EXPECT_EQ(d["period"], (json{{"year", 2026}, {"month", 2}}));
  EXPECT_EQ(d["notes"], "de verificat");
  EXPECT_EQ(d["staircase_names"], json::array({"Unică"}));
  EXPECT_EQ(d["provider_name"], get("/providers")["data"][0]["name"]);
  EXPECT_EQ(d["expense_category_name"], "Întreținere");
  EXPECT_EQ(d["is_multi_month"], false);
  EXPECT_EQ(d["is_fully_distributed"], false);
  EXPECT_EQ(d["remaining_to_distribute"].dump(), "1234.56");
  EXPECT_EQ(d["bank_confirmation_pending"], false);

  // Paying the rest dates the payment; the list filters by month and provider and pages.
  auto paid = api("PUT", "/provider-invoices/" + std::to_string(id), {{"amount_paid", 1234.56}}, token, "2");
  EXPECT_TRUE(paid.body["data"]["paid_at"].is_string()) << paid.body.dump();
  auto list = get("/provider-invoices?year=2026&month=2&per_page=100");
  EXPECT_EQ(list["total"], 1);
  EXPECT_EQ(list["last_page"], 1);
  EXPECT_EQ(get("/provider-invoices?year=2026&month=1")["total"], 0);
}

TEST_F(ProviderInvoicesTest, SplitsIntoRecordsAndSpreadsOverMonthsAddingUpToTheTotal) {
  // Percents may be comma or dot strings or numbers; each line may override the label, the column
  // or the exclusions of its record.
  auto split = api("POST", "/provider-invoices",
                   invoice({{"amount_total", 1000},
                            {"splits", {{{"percent", "33,33"}, {"label", "părți comune"}},
                                        {{"percent", 33.33}, {"expense_category_id", column["Salubritate"]}},
                                        {{"percent", "33.34"}, {"excluded_apartment_ids", {unit["1"]}}}}}}),
                   token, "2");
  ASSERT_EQ(split.status, 201) << split.body.dump();
  const auto& records = split.body["data"];
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), 3u);
  // 1000 × 33,33 % = 333,30 for the first two lines; the last takes 333,40 so the three records
  // add up to 1000.
  EXPECT_EQ(records[0]["amount_total"].dump(), "333.3");
  EXPECT_EQ(records[1]["amount_total"].dump(), "333.3");
  EXPECT_EQ(records[2]["amount_total"].dump(), "333.4");
  EXPECT_EQ(records[0]["split_label"], "părți comune");
  EXPECT_EQ(records[1]["expense_category_name"], "Salubritate");
  EXPECT_EQ(records[2]["excluded_apartment_ids"], json::array({unit["1"]}));
  // Every record of a split carries the first record's id as its group.
  EXPECT_EQ(records[0]["split_group"], records[0]["id"]);
  EXPECT_EQ(records[2]["split_group"], records[0]["id"]);

  // The month count is accepted as a string; starting in month 12 the schedule runs into months 1
  // and 2 of the next year.
  auto months = api("POST", "/provider-invoices",
                    invoice({{"invoice_number", "VT 002"}, {"amount_total", 1000}, {"distribution_months", "3"},
                             {"distribution_start_year", 2026}, {"distribution_start_month", 12}}),
                    token, "2");
  ASSERT_EQ(months.status, 201) << months.body.dump();
  const auto& m = months.body["data"];
  // 1000 over 3 months is 333,33 a month, and the last month takes 333,34 so the schedule adds up
  // to the total.
  EXPECT_EQ(m["monthly_distribution_amount"].dump(), "333.33");
  EXPECT_EQ(m["is_multi_month"], true);
  EXPECT_EQ(m["distribution_schedule"],
            json::parse(R"([{"year":2026,"month":12,"amount":333.33},{"year":2027,"month":1,"amount":333.33},)"
                        R"({"year":2027,"month":2,"amount":333.34}])"));
}

TEST_F(ProviderInvoicesTest, RefusesBadInputWithEveryMessageAtOnce) {
  // An empty body gets every required-field message in one answer, not just the first one found.
  auto empty = api("POST", "/provider-invoices", json::object(), token, "2");
  ASSERT_EQ(empty.status, 422);
  const auto& e = empty.body["errors"];
  EXPECT_EQ(e["provider_id"][0], "Furnizorul este obligatoriu.");
  EXPECT_EQ(e["expense_category_id"][0], "Categoria de cheltuieli este obligatorie.");
  EXPECT_EQ(e["invoice_number"][0], "Numărul facturii este obligatoriu.");
  EXPECT_EQ(e["issue_date"][0], "Data emiterii este obligatorie.");
  EXPECT_EQ(e["amount_total"][0], "Suma totală este obligatorie.");
  EXPECT_TRUE(e.contains("year") && e.contains("month"));

  struct Case {
    json extra;
    const char* field;
    const char* message;
  };
  // Each case breaks one field of an otherwise valid invoice and expects that field's first
  // message.
  const Case cases[] = {
      {{{"invoice_number", std::string(51, 'X')}}, "invoice_number", "Numărul facturii nu poate depăși 50 de caractere."},
      {{{"due_date", "2026-03-01"}}, "due_date", "Data scadentă trebuie să fie cel puțin data emiterii."},
      {{{"issue_date", "2026-02-30"}}, "issue_date", "Data emiterii nu este o dată validă (AAAA-LL-ZZ)."},
      {{{"amount_total", "1.234,56"}}, "amount_total", "Suma totală nu este un număr valid."},
      {{{"amount_total", 0}}, "amount_total", "Suma totală trebuie să fie mai mare decât zero."},
      {{{"amount_paid", 2000}}, "amount_paid", "Suma plătită nu poate depăși totalul facturii."},
      {{{"distribution_months", 61}}, "distribution_months", "Numărul de luni de distribuție nu poate depăși 60."},
      {{{"distribution_months", 0}}, "distribution_months", "Numărul de luni de distribuție trebuie să fie cel puțin 1."},
      {{{"distribution_months", "2,5"}}, "distribution_months", "Scrie numărul de luni, întreg."},
      {{{"distribution_months", 3}, {"distribution_start_year", 2026}}, "distribution_start_month",
       "Alege și luna de start."},
      {{{"eligible_units", 0}}, "eligible_units", "Numărul de unități trebuie să fie un întreg de cel puțin 1."},
      {{{"splits", {{{"percent", 100}}}}}, "splits", "Împărțirea are nevoie de cel puțin două linii."},
      {{{"splits", {{{"percent", 33.33}}, {{"percent", 33.33}}, {{"percent", 33.33}}}}}, "splits",
       "Procentele împărțirii trebuie să însumeze 100 (acum: 99,99)."},
      {{{"splits", {{{"percent", 100}}, {{"percent", ""}}}}}, "splits.0.percent", "Procentul trebuie să fie sub 100."},
      {{{"splits", {{{"percent", 50}}, {{"percent", ""}}}}}, "splits.1.percent", "Scrie procentul liniei."},
      {{{"excluded_apartment_ids", {unit["1"], unit["2"], unit["3"], unit["4"], unit["5"], unit["6"]}}},
       "excluded_apartment_ids", "Factura nu ajunge la niciun apartament: verifică scările și excluderile."},
      {{{"staircase_ids", {999999}}}, "staircase_ids", "O scară aleasă nu aparține asociației."},
  };
  for (const auto& c : cases) {
    auto a = api("POST", "/provider-invoices", invoice(c.extra), token, "2");
    ASSERT_EQ(a.status, 422) << c.extra.dump() << " " << a.body.dump();
    EXPECT_EQ(a.body["errors"][c.field][0], c.message) << c.extra.dump() << " " << a.body.dump();
  }
  // All the cases above were refused, so association 2 still has no invoice.
  EXPECT_EQ(get("/provider-invoices")["total"], 0) << "nothing refused was stored";
}

TEST_F(ProviderInvoicesTest, DuplicatesNeedAnExplicitSecondSave) {
  ASSERT_EQ(api("POST", "/provider-invoices", invoice(), token, "2").status, 201);
  // The number is matched after trimming and ignoring case, so " vt 001 " is an exact duplicate
  // even with another amount.
  auto again = api("POST", "/provider-invoices", invoice({{"invoice_number", " vt 001 "}, {"amount_total", 5}}), token, "2");
  ASSERT_EQ(again.status, 409) << again.body.dump();
  EXPECT_EQ(again.body["message"], "Există deja o factură asemănătoare la acest furnizor.");
  EXPECT_EQ(again.body["data"]["duplicates"][0]["match"], "exact");

  // Another number, same amount and issue date: still a likely duplicate.
  auto same_sum = api("POST", "/provider-invoices", invoice({{"invoice_number", "VT 999"}}), token, "2");
  ASSERT_EQ(same_sum.status, 409);
  EXPECT_EQ(same_sum.body["data"]["duplicates"][0]["match"], "amount_date");
  // force_duplicate is the explicit second save that stores a likely duplicate anyway.
  auto forced = api("POST", "/provider-invoices", invoice({{"invoice_number", "VT 999"}, {"force_duplicate", true}}),
                    token, "2");
  EXPECT_EQ(forced.status, 201);

  const std::string q = "/provider-invoices/check-duplicate?provider_id=" + provider.dump();
  auto check = get(q + "&invoice_number=VT%20001&amount_total=1234.56&issue_date=2026-03-02");
  // Both stored invoices are found: the first by its number, the forced one by amount and issue
  // date.
  EXPECT_EQ(check["data"]["duplicates"].size(), 2u);
  auto other = get(q + "&invoice_number=NOU%201&amount_total=1.00&issue_date=2026-03-02");
  EXPECT_TRUE(other["data"]["duplicates"].empty());
  // exclude_id leaves the invoice being edited out of its own duplicate check.
  auto self = get(q + "&invoice_number=VT%20999&exclude_id=" + forced.body["data"]["id"].dump());
  EXPECT_TRUE(self["data"]["duplicates"].empty());
}

TEST_F(ProviderInvoicesTest, PutKeepsWhatIsNotSentAndClearsWhatIsSentAsNull) {
  // A future hold_until puts the new invoice on hold.
  auto created = api("POST", "/provider-invoices",
                     invoice({{"excluded_apartment_ids", {unit["2"]}}, {"notes", "notă"}, {"eligible_units", 7},
                              {"hold_until", "2026-04-01"}}),
                     token, "2");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto path = "/provider-invoices/" + created.body["data"]["id"].dump();
  EXPECT_EQ(created.body["data"]["is_on_hold"], true);

  // A PUT with one field leaves every field it does not send as stored.
  auto kept = api("PUT", path, {{"invoice_number", "VT 001-R"}}, token, "2");
  ASSERT_EQ(kept.status, 200) << kept.body.dump();
  EXPECT_EQ(kept.body["data"]["excluded_apartment_ids"], json::array({unit["2"]}));
  EXPECT_EQ(kept.body["data"]["notes"], "notă");
  EXPECT_EQ(kept.body["data"]["eligible_units"], 7);
  EXPECT_EQ(kept.body["data"]["due_date"], "2026-03-30");

  // Sending null clears these optional fields; clearing hold_until also ends the hold.
  auto cleared = api("PUT", path,
                     {{"excluded_apartment_ids", nullptr}, {"notes", nullptr}, {"eligible_units", nullptr},
                      {"due_date", nullptr}, {"hold_until", nullptr}},
                     token, "2");
  ASSERT_EQ(cleared.status, 200) << cleared.body.dump();
  EXPECT_EQ(cleared.body["data"]["excluded_apartment_ids"], json::array());
  EXPECT_TRUE(cleared.body["data"]["notes"].is_null());
  EXPECT_TRUE(cleared.body["data"]["eligible_units"].is_null());
  EXPECT_TRUE(cleared.body["data"]["due_date"].is_null());
  EXPECT_EQ(cleared.body["data"]["is_on_hold"], false);

  // Required fields cannot be cleared with null.
  auto required = api("PUT", path, {{"provider_id", nullptr}, {"amount_total", nullptr}}, token, "2");
  EXPECT_EQ(required.status, 422);
  EXPECT_EQ(required.body["errors"]["provider_id"][0], "Furnizorul este obligatoriu.");
  // Splits are accepted only when creating; an edit that sends them is refused.
  auto split_on_edit = api("PUT", path, {{"splits", {{{"percent", 50}}, {{"percent", 50}}}}}, token, "2");
  EXPECT_EQ(split_on_edit.status, 422);
  EXPECT_EQ(get(path)["data"]["invoice_number"], "VT 001-R") << "a refused PUT changes nothing";
}

// Uses the demo association 1 and its seeded invoices, picking the first already on a generated
// list and the first neither listed nor fully distributed.
TEST_F(ProviderInvoicesTest, WritesAreForWritersAndDistributedInvoicesStay) {
  // The demo association's seeded invoices: past months are distributed and on generated lists.
  auto admin = token;
  auto page = api("GET", "/provider-invoices?per_page=100", nullptr, admin, "1");
  ASSERT_EQ(page.status, 200);
  EXPECT_GE(page.body["total"].get<int>(), 30);
  json distributed, fresh;
  for (const auto& i : page.body["data"]) {
    if (i["in_generated_list"] == true && distributed.is_null()) distributed = i;
    if (i["in_generated_list"] == false && i["is_fully_distributed"] == false && fresh.is_null()) fresh = i;
  }
  ASSERT_FALSE(distributed.is_null());
  ASSERT_FALSE(fresh.is_null());
  // An invoice already on a generated payment list cannot be deleted; the answer is a conflict,
  // not a permission error.
  auto refused = api("DELETE", "/provider-invoices/" + distributed["id"].dump(), nullptr, admin, "1");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["message"], "Factura intră într-o listă de plată generată și nu se mai poate șterge.");

  // The committee reads invoices but cannot create, delete or add providers; a resident cannot
  // even read or preview.
  auto committee = sign_in("demo.comitet");
  EXPECT_EQ(api("GET", "/provider-invoices", nullptr, committee, "1").status, 200);
  EXPECT_EQ(api("POST", "/provider-invoices", invoice(), committee, "1").status, 403);
  EXPECT_EQ(api("DELETE", "/provider-invoices/" + fresh["id"].dump(), nullptr, committee, "1").status, 403);
  EXPECT_EQ(api("POST", "/providers", {{"name", "Nou SRL"}}, committee, "1").status, 403);
  auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/provider-invoices", nullptr, resident, "1").status, 403);
  EXPECT_EQ(api("POST", "/provider-invoices/simulate-distribution", json::object(), resident, "1").status, 403);
  auto accountant = sign_in("demo.contabil");
  // The accountant may delete the fresh invoice, after which it is not found.
  EXPECT_EQ(api("DELETE", "/provider-invoices/" + fresh["id"].dump(), nullptr, accountant, "1").status, 200);
  EXPECT_EQ(api("GET", "/provider-invoices/" + fresh["id"].dump(), nullptr, accountant, "1").status, 404);
  // The same id asked for under association 2 is also not found.
  EXPECT_EQ(api("GET", "/provider-invoices/" + fresh["id"].dump(), nullptr, admin, "2").status, 404)
      << "another association's invoice is not found";
}

TEST_F(ProviderInvoicesTest, SentPaymentsWaitForTheBankAndCancellingIsAudited) {
  // The demo data holds one sent payment still unconfirmed by the bank, waiting 9 days against a
  // 7-day alert, so it counts as overdue.
  auto list = api("GET", "/provider-payments/unconfirmed?per_page=50", nullptr, token, "1");
  ASSERT_EQ(list.status, 200) << list.body.dump();
  ASSERT_EQ(list.body["summary"]["count"], 1);
  EXPECT_EQ(list.body["summary"]["alert_days"], 7);
  EXPECT_EQ(list.body["summary"]["overdue_count"], 1);
  const auto item = list.body["data"][0];
  EXPECT_EQ(item["days_waiting"], 9);
  EXPECT_EQ(item["overdue"], true);
  auto invoice_id = item["provider_invoice_id"].dump();
  // The invoice the payment belongs to shows the same pending state, day count and payment id.
  auto before = api("GET", "/provider-invoices/" + invoice_id, nullptr, token, "1").body["data"];
  EXPECT_EQ(before["bank_confirmation_pending"], true);
  EXPECT_EQ(before["bank_confirmation_pending_days"], 9);
  EXPECT_EQ(before["bank_confirmation_provider_payment_id"], item["id"]);

  EXPECT_EQ(api("POST", "/provider-payments/" + item["id"].dump() + "/cancel-sent", json::object(),
                sign_in("demo.comitet"), "1")
                .status,
            403);
  const auto path = "/provider-payments/" + item["id"].dump() + "/cancel-sent";
  // Cancelling twice both answer 200, yet the audit log below holds a single entry.
  EXPECT_EQ(api("POST", path, json::object(), token, "1").status, 200);
  EXPECT_EQ(api("POST", path, json::object(), token, "1").status, 200) << "a retried cancel answers the same";
  EXPECT_EQ(api("GET", "/provider-payments/unconfirmed", nullptr, token, "1").body["summary"]["count"], 0);
  auto after = api("GET", "/provider-invoices/" + invoice_id, nullptr, token, "1").body["data"];
  EXPECT_EQ(after["bank_confirmation_pending"], false);
  auto st = service->db().prepare("SELECT COUNT(*) FROM audit_log WHERE action = 'provider_payment.cancel_sent'");
  st.step();
  EXPECT_EQ(st.integer(0), 1);

  auto counters = api("GET", "/invoice-intake/counters", nullptr, token, "1");
  EXPECT_EQ(counters.body["data"]["pending_review"], 0);
  auto created = api("POST", "/providers", {{"name", "Interfon Total SRL"}, {"iban", "RO49 AAAA 1B31 0075 9384 0000"}},
                     token, "1");
  ASSERT_EQ(created.status, 201);
  // Spaces are stripped from the IBAN before it is stored.
  EXPECT_EQ(created.body["data"]["iban"], "RO49AAAA1B31007593840000");
  // A name of only spaces counts as empty.
  EXPECT_EQ(api("POST", "/providers", {{"name", "  "}}, token, "1").status, 422);
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// Uploads files as multipart forms to any endpoint and field name, always for association 1.
class InvoiceDocumentsTest : public ServiceTest {
 protected:
  Answer upload(const std::string& path, const std::string& field, const std::string& name, const std::string& bytes,
                const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    // Every file is declared with the same content type, so the cases below differ only in name
    // and bytes.
    httplib::MultipartFormDataItems items = {{field, bytes, name, "application/octet-stream"}};
    auto r = client.Post(("/api/v1" + path).c_str(), headers, items);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }

  // Reads a sample file whole and in binary; a file that cannot be opened gives an empty string.
  static std::string sample(const std::string& name) {
    std::ifstream in(std::string(DV_SAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(InvoiceDocumentsTest, ReadsTheLabelledFieldsOfTextPdfsAndSaysSoOtherwise) {
  auto token = sign_in("demo.admin");
  auto two = upload("/provider-invoices/upload-ocr", "file", "facturi-termoenergetica.pdf",
                    sample("facturi-termoenergetica.pdf"), token);
  ASSERT_EQ(two.status, 200) << two.body.dump();
  const auto& d = two.body["data"];
  EXPECT_TRUE(d["ocr_error"].is_null());
  // One PDF holds two invoices, each read into its own entry with the fields as printed, not
  // converted.
  ASSERT_EQ(d["ocr_data"]["invoices"].size(), 2u);
  const auto& first = d["ocr_data"]["invoices"][0];
  EXPECT_EQ(first["invoice_number"], "TEB 4 160310");
  EXPECT_EQ(first["amount_total"], "8.912,33 lei");
  EXPECT_EQ(first["issue_date"], "04.04.2026");
  EXPECT_EQ(first["period"], "03/2026");
  EXPECT_TRUE(first["matched_provider_id"].is_number()) << "matched by fiscal code";
  EXPECT_TRUE(first["matched_category_id"].is_number()) << "the column of the provider's last invoice";
  EXPECT_EQ(first["iban_mismatch"], false);
  // The second invoice's IBAN differs from what is stored for its provider.
  EXPECT_EQ(d["ocr_data"]["invoices"][1]["iban_mismatch"], true);

  // An image or a PDF without text keeps the file and says the reading failed.
  auto photo = upload("/provider-invoices/upload-ocr", "file", "poza.jpg", std::string(2048, '\xff'), token);
  ASSERT_EQ(photo.status, 200);
  EXPECT_TRUE(photo.body["data"]["ocr_error"].is_string());
  EXPECT_TRUE(photo.body["data"]["file_path"].is_string());

  for (auto [name, bytes, message] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"factura.docx", "x", "Alege un fișier PDF, JPG, PNG sau WebP."},
           {"gol.pdf", "", "Fișierul e gol."},
           {"mare.PDF", std::string(20 * 1024 * 1024 + 1, 'a'), "Fișierul are 20,0 MB; limita e 20 MB."}}) {
    auto a = upload("/provider-invoices/upload-ocr", "file", name, bytes, token);
    EXPECT_EQ(a.status, 422) << name;
    EXPECT_EQ(a.body["errors"]["file"][0], message) << name;
  }
}

TEST_F(InvoiceDocumentsTest, DocumentsOpenThroughShortLivedSignedLinksWithoutTheToken) {
  auto token = sign_in("demo.admin");
  const auto pdf = sample("factura-apa-nova.pdf");
  auto read = upload("/provider-invoices/upload-ocr", "file", "factura apa (martie).pdf", pdf, token);
  const auto path = read.body["data"]["file_path"].get<std::string>();
  // The stored name replaces the space and each parenthesis with an underscore: "factura apa
  // (martie).pdf" becomes "factura_apa__martie_.pdf".
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "factura_apa__martie_.pdf");

  const auto providers = api("GET", "/providers", nullptr, token, "1").body;
  const auto columns = api("GET", "/expense-categories", nullptr, token, "1").body;
  json body = {{"provider_id", providers["data"][0]["id"]}, {"expense_category_id", columns["data"][1]["id"]},
               {"invoice_number", "ANB 4 160301"}, {"year", 2026}, {"month", 3}, {"issue_date", "2026-04-04"},
               {"amount_total", 3512.40}, {"document_path", path}};
  auto created = api("POST", "/provider-invoices", body, token, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto url = created.body["data"]["document_url"].get<std::string>();
  // The link works on its own signature, so neither the word Bearer nor the token appears in it.
  EXPECT_EQ(url.find("Bearer"), std::string::npos);
  EXPECT_EQ(url.find(token), std::string::npos);
  const auto local = url.substr(url.find("/api/v1"));
  auto file = request("GET", local);
  EXPECT_EQ(file.status, 200);
  auto tampered = local;
  // The tenant is part of what is signed, so changing it alone makes the link refused.
  tampered.replace(tampered.find("tenant=1"), 8, "tenant=2");
  EXPECT_EQ(request("GET", tampered).status, 403);
  // Eleven minutes later the link has lapsed.
  request("POST", "/__test/clock", {{"now", "2026-03-16T10:11:00+02:00"}});
  EXPECT_EQ(request("GET", local).status, 403);

  auto bad = body;
  bad["invoice_number"] = "ANB 4 160302";
  // A document path outside the uploaded files is answered as a missing document.
  bad["document_path"] = "facturi/../../etc/passwd";
  EXPECT_EQ(api("POST", "/provider-invoices", bad, token, "1").body["errors"]["document_path"][0],
            "Documentul încărcat nu mai există; încarcă-l din nou.");

  // A second invoice of the same document keeps the file when the first is deleted.
  auto second = body;
  second["invoice_number"] = "ANB 4 160399";
  second["force_duplicate"] = true;  // same provider, total and date as the first
  auto kept = api("POST", "/provider-invoices", second, token, "1");
  ASSERT_EQ(kept.status, 201) << kept.body.dump();
  ASSERT_EQ(api("DELETE", "/provider-invoices/" + kept.body["data"]["id"].dump(), nullptr, token, "1").status, 200);
  // Puts the clock back so a freshly issued link is within its lifetime again.
  request("POST", "/__test/clock", {{"now", "2026-03-16T10:00:00+02:00"}});
  auto again = api("GET", "/provider-invoices/" + created.body["data"]["id"].dump(), nullptr, token, "1");
  const auto fresh = again.body["data"]["document_url"].get<std::string>();
  EXPECT_EQ(request("GET", fresh.substr(fresh.find("/api/v1"))).status, 200);

  // Attaching replaces the document; the committee only reads.
  const auto id = created.body["data"]["id"].dump();
  // Attaching under the "document" field stores a new file, so the invoice's document path
  // changes.
  auto attached = upload("/provider-invoices/" + id + "/document", "document", "scan.png", "\x89PNG....", token);
  ASSERT_EQ(attached.status, 200) << attached.body.dump();
  EXPECT_NE(attached.body["data"]["document_path"], path);
  EXPECT_EQ(upload("/provider-invoices/" + id + "/document", "document", "scan.png", "x", sign_in("demo.comitet")).status, 403);
}

}  // namespace
}  // namespace dv::test
