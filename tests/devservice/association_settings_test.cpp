// The association's record over a real socket: partial merge and validation with nothing stored on a
// refusal, who writes what, the fiscal lookup stand-in, bank accounts, card payments, funds and the
// payment confirmations.
#include "service_fixture.h"
#include "store/association_repository.h"

namespace dv::test {
namespace {

class AssociationSettingsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }
  json association() { return api("GET", "/tenants/1", nullptr, admin, "1").body["data"]; }
  std::string admin;
};

TEST_F(AssociationSettingsTest, PartialChangesMergeAndPenaltiesReadUnderBothNames) {
  auto before = association();
  EXPECT_EQ(before["fiscal_code"], "31894520");
  EXPECT_EQ(before["settings"]["penalties"]["rate_per_day"], 0.2);
  EXPECT_EQ(before["settings"]["penalties"]["daily_rate"], 0.2);

  // The penalties screen sends the values under both names.
  auto put = api("PUT", "/tenants/1",
                 {{"settings", {{"penalties", {{"enabled", true}, {"rate_per_day", 0.05}, {"daily_rate", 0.05},
                                               {"start_day_after_due", 10}, {"start_after_days", 10},
                                               {"max_percent", 0}, {"max_percentage", 0}}}}}},
                 admin, "1");
  ASSERT_EQ(put.status, 200) << put.body.dump();
  auto after = association();
  EXPECT_EQ(after["settings"]["penalties"]["daily_rate"], 0.05);
  EXPECT_EQ(after["settings"]["penalties"]["start_after_days"], 10);
  EXPECT_EQ(after["settings"]["penalties"]["max_percentage"], 0);
  EXPECT_EQ(after["settings"]["billing"], before["settings"]["billing"]);
  EXPECT_EQ(after["name"], before["name"]);
  EXPECT_EQ(after["iban"], before["iban"]);

  // Identity: the IBAN is stored without blanks in upper case; an empty text clears a member.
  put = api("PUT", "/tenants/1", {{"iban", "ro49 aaaa 1b31 0075 9384 0000"}, {"city", ""}, {"fiscal_code", "ro 31894520"}}, admin, "1");
  ASSERT_EQ(put.status, 200) << put.body.dump();
  after = association();
  EXPECT_EQ(after["iban"], "RO49AAAA1B31007593840000");
  EXPECT_EQ(after["fiscal_code"], "RO31894520");
  EXPECT_TRUE(after["city"].is_null());
  EXPECT_EQ(after["settings"]["penalties"]["daily_rate"], 0.05);
  // The funds, kept in the same document, survive a settings change.
  EXPECT_EQ(api("GET", "/funds/settings", nullptr, admin, "1").body["data"]["funds"]["custom"][0]["name"], "Fond lift");
}

TEST_F(AssociationSettingsTest, ARefusedChangeStoresNothing) {
  struct Case {
    json body;
    const char* field;
    const char* message;
  } cases[] = {
      {{{"iban", "RO49AAAA1B31007593840001"}}, "iban", "IBAN-ul nu este valid: cifrele de control nu se potrivesc."},
      {{{"fiscal_code", "RO12345678"}}, "fiscal_code", "CUI-ul nu este valid: cifra de control nu se potrivește."},
      {{{"fiscal_code", std::string(21, '1')}}, "fiscal_code", "CUI-ul nu poate depăși 20 de caractere."},
      {{{"name", "  "}}, "name", "Numele asociației este obligatoriu."},
      {{{"address", std::string(501, 'a')}}, "address", "Adresa nu poate depăși 500 de caractere."},
      {{{"settings", {{"penalties", {{"rate_per_day", 0.21}}}}}}, "settings.penalties.rate_per_day",
       "Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77)."},
      {{{"settings", {{"receipt", {{"next_number", 1}}}}}}, "settings.receipt.next_number", nullptr},
  };
  const auto before = association();
  for (const auto& c : cases) {
    json body = c.body;
    body["bank_name"] = "Altă bancă";  // a valid member sent beside the wrong one is not stored either
    auto put = api("PUT", "/tenants/1", body, admin, "1");
    ASSERT_EQ(put.status, 422) << body.dump();
    ASSERT_TRUE(put.body["errors"].contains(c.field)) << put.body.dump();
    if (c.message) {
      EXPECT_EQ(put.body["errors"][c.field][0], c.message);
    }
  }
  EXPECT_EQ(association(), before);

  // The next receipt number must stay above the last one issued.
  const auto last = before["settings"]["receipt"]["last_issued_number"].get<int>();
  EXPECT_GT(last, 1000);
  EXPECT_EQ(api("PUT", "/tenants/1", {{"settings", {{"receipt", {{"next_number", last}}}}}}, admin, "1").status, 422);
  EXPECT_EQ(api("PUT", "/tenants/1", {{"settings", {{"receipt", {{"next_number", last + 5}}}}}}, admin, "1").status, 200);
}

TEST_F(AssociationSettingsTest, WhoMayWrite) {
  json penalties = {{"settings", {{"penalties", {{"enabled", false}}}}}};
  auto accountant = sign_in("demo.contabil");
  EXPECT_EQ(api("PUT", "/tenants/1", penalties, accountant, "1").status, 200);
  EXPECT_EQ(api("PUT", "/tenants/1", {{"name", "Alt nume"}}, accountant, "1").status, 403);
  EXPECT_EQ(api("PUT", "/tenants/1", {{"settings", {{"billing", {{"issue_day", 5}}}}}}, accountant, "1").status, 403);
  for (const char* who : {"demo.comitet", "demo.locatar", "demo.secretar"}) {
    auto token = sign_in(who);
    EXPECT_EQ(api("PUT", "/tenants/1", penalties, token, "1").status, 403) << who;
    EXPECT_EQ(api("GET", "/tenants/1", nullptr, token, "1").status, 200) << who;
  }
  // Another association's record is out of reach.
  EXPECT_EQ(api("GET", "/tenants/2", nullptr, accountant, "1").status, 403);
  EXPECT_EQ(api("PUT", "/funds/settings", {{"funds", {{"rolling", {{"amount", 1}}}}}}, accountant, "1").status, 403);
  EXPECT_EQ(api("GET", "/payments/online-config", nullptr, accountant, "1").status, 403);
}

TEST_F(AssociationSettingsTest, FiscalLookupStandIn) {
  auto found = api("POST", "/anaf/lookup", {{"cui", "31894520"}}, admin, "1");
  ASSERT_EQ(found.status, 200);
  EXPECT_EQ(found.body["data"]["name"], "ASOCIATIA DE PROPRIETARI BLOC DEMO");
  EXPECT_EQ(found.body["data"]["fiscal_code"], "31894520");
  auto vat = api("POST", "/anaf/lookup", {{"cui", "RO29504162"}}, admin, "1");
  EXPECT_EQ(vat.body["data"]["fiscal_code"], "RO29504162");
  EXPECT_EQ(vat.body["data"]["is_tva_payer"], true);
  auto wrong = api("POST", "/anaf/lookup", {{"cui", "12345678"}}, admin, "1");
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(wrong.body["errors"]["cui"][0], "CUI-ul nu este valid: cifra de control nu se potrivește.");
  auto unknown = api("POST", "/anaf/lookup", {{"cui", "10000130"}}, admin, "1");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["message"], "ANAF nu are nicio firmă cu CUI-ul 10000130.");
}

TEST_F(AssociationSettingsTest, BankAccountsOnePrimaryAndBalances) {
  auto list = api("GET", "/bank-accounts", nullptr, admin, "1").body["data"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["is_primary"], true);
  EXPECT_DOUBLE_EQ(list[0]["current_balance"].get<double>(), 12500.00 + 8420.50 - 3150.00);

  auto bad = api("POST", "/bank-accounts", {{"account_name", "Colector"}, {"iban", "RO49AAAA1B31007593840001"}, {"bank_name", "B"}}, admin, "1");
  EXPECT_EQ(bad.status, 422);
  EXPECT_EQ(bad.body["errors"]["iban"][0], "IBAN-ul nu este valid: cifrele de control nu se potrivesc.");
  auto missing = api("POST", "/bank-accounts", {{"iban", "RO49AAAA1B31007593840000"}, {"opening_balance", "12,5"}}, admin, "1");
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.body["errors"]["account_name"][0], "Denumirea este obligatorie.");
  EXPECT_EQ(missing.body["errors"]["bank_name"][0], "Banca este obligatorie.");
  EXPECT_EQ(missing.body["errors"]["opening_balance"][0], "Scrie o sumă validă.");

  auto created = api("POST", "/bank-accounts",
                     {{"account_name", "Colector"}, {"account_type", "collector"}, {"iban", "ro49 aaaa 1b31 0075 9384 0000"},
                      {"bank_name", "Banca Test"}, {"currency", "eur"}, {"opening_balance", 100.1}},
                     admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["data"]["iban"], "RO49AAAA1B31007593840000");
  EXPECT_EQ(created.body["data"]["currency"], "EUR");
  EXPECT_EQ(created.body["data"]["is_primary"], false);
  const auto id = std::to_string(created.body["data"]["id"].get<int>());
  ASSERT_EQ(api("PUT", "/bank-accounts/" + id, {{"is_primary", true}}, admin, "1").status, 200);
  int primaries = 0;
  const auto accounts = api("GET", "/bank-accounts", nullptr, admin, "1").body["data"];
  for (const auto& b : accounts) primaries += b["is_primary"] == true;
  EXPECT_EQ(primaries, 1);
  EXPECT_EQ(api("PUT", "/bank-accounts/" + id, {{"is_primary", false}}, admin, "1").status, 422);
  EXPECT_EQ(api("POST", "/bank-accounts", created.body["data"], sign_in("demo.contabil"), "1").status, 403);
}

TEST_F(AssociationSettingsTest, DemoPaysByCardWithAKeyMadeAtSeedTime) {
  const auto locatar = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/payments/online-available", nullptr, locatar, "1").body["data"]["online_payments_available"], true);
  auto config = api("GET", "/payments/online-config", nullptr, admin, "1");
  ASSERT_EQ(config.status, 200) << config.body.dump();
  EXPECT_EQ(config.body["data"]["stage"], "active");
  EXPECT_EQ(config.body["data"]["verified"], true);
  EXPECT_EQ(config.body["data"]["enabled_by"], "Andrei Popescu");
  const auto stored = store::AssociationRepository(service->db()).online_payments(1);
  ASSERT_TRUE(stored.secret_key.has_value());
  EXPECT_EQ(stored.secret_key->size(), 64u);
  EXPECT_EQ(stored.secret_key->find_first_not_of("0123456789abcdef"), std::string::npos) << *stored.secret_key;
  EXPECT_EQ(config.body.dump().find(*stored.secret_key), std::string::npos);  // the key never comes back

  auto villa_id = [&] {
    auto st = service->db().prepare("SELECT id FROM tenants WHERE name LIKE '%Vila Test'");
    EXPECT_TRUE(st.step());
    return std::to_string(st.integer(0));
  }();
  EXPECT_EQ(api("GET", "/payments/online-available", nullptr, admin, villa_id).body["data"]["online_payments_available"], false);
  EXPECT_EQ(api("GET", "/payments/online-config", nullptr, admin, villa_id).body["data"]["stage"], "none");
}

TEST_F(AssociationSettingsTest, CardPaymentKeysVerifyAndSwitch) {
  // From an association without keys: the demo's own are cleared first.
  store::AssociationRepository(service->db()).save_online_payments(1, store::OnlinePaymentRow{});
  const std::string key = "00112233445566778899aabbccddeeff";
  auto odd = api("PUT", "/payments/online-config", {{"merchant_id", "44840981234"}, {"secret_key", key.substr(1)}}, admin, "1");
  EXPECT_EQ(odd.status, 422);
  EXPECT_TRUE(odd.body["errors"].contains("secret_key"));
  auto alone = api("PUT", "/payments/online-config", {{"merchant_id", "44840981234"}}, admin, "1");
  EXPECT_EQ(alone.body["errors"]["secret_key"][0], "Introdu cheia secretă.");

  auto saved = api("PUT", "/payments/online-config", {{"merchant_id", "44840981234"}, {"secret_key", key}}, admin, "1");
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body.dump().find(key), std::string::npos);  // the key never comes back
  EXPECT_EQ(saved.body["data"]["secret_key_masked"], "••••eeff");
  EXPECT_EQ(saved.body["data"]["stage"], "configured");
  EXPECT_EQ(api("POST", "/payments/online-config/enable", nullptr, admin, "1").status, 422);

  auto verified = api("POST", "/payments/online-config/verify", nullptr, admin, "1");
  ASSERT_EQ(verified.status, 200);
  EXPECT_EQ(verified.body["result"], "success");
  EXPECT_EQ(verified.body["auto_enabled"], true);
  EXPECT_EQ(verified.body["status"]["stage"], "active");
  EXPECT_EQ(verified.body["status"]["enabled_by"], "Andrei Popescu");

  // A new key while payments run switches them off until tested again.
  auto renewed = api("PUT", "/payments/online-config", {{"secret_key", "ffeeddccbbaa99887766554433221100"}}, admin, "1");
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(renewed.body["data"]["enabled"], false);
  EXPECT_EQ(renewed.body["data"]["stage"], "configured");
  EXPECT_EQ(renewed.body["notice"], "Cheile au fost salvate. Plățile online s-au oprit până când testezi din nou conexiunea.");
  // The mode alone keeps the verification.
  api("PUT", "/payments/online-config", {{"auto_enable", false}}, admin, "1");
  api("POST", "/payments/online-config/verify", nullptr, admin, "1");
  auto mode = api("PUT", "/payments/online-config", {{"mode", "test"}}, admin, "1");
  EXPECT_EQ(mode.body["data"]["stage"], "verified");
  EXPECT_EQ(api("POST", "/payments/online-config/enable", nullptr, admin, "1").body["data"]["stage"], "active");
  EXPECT_EQ(api("POST", "/payments/online-config/disable", nullptr, admin, "1").body["data"]["enabled"], false);
}

TEST_F(AssociationSettingsTest, FundsAndPaymentDocuments) {
  auto funds = api("GET", "/funds/settings", nullptr, admin, "1").body["data"];
  EXPECT_GT(funds["hint"]["rolling_monthly"].get<double>(), 1000.0);
  EXPECT_EQ(funds["funds"]["repair"]["annual_amount"], 24000.0);
  EXPECT_EQ(funds["funds"]["repair"]["monthly"], 2000.0);

  auto put = api("PUT", "/funds/settings",
                 {{"funds", {{"rolling", {{"enabled", true}, {"amount", 175.5}, {"ag_decision_number", ""}}},
                             {"custom", json::array({{{"key", nullptr}, {"name", "Fond asfaltare"}, {"amount", 12}}})}}}},
                 admin, "1");
  ASSERT_EQ(put.status, 200) << put.body.dump();
  EXPECT_EQ(put.body["data"]["funds"]["rolling"]["amount"], 175.5);
  EXPECT_TRUE(put.body["data"]["funds"]["rolling"]["ag_decision_number"].is_null());
  EXPECT_EQ(put.body["data"]["funds"]["custom"].size(), 1u);  // the list replaces the old one
  EXPECT_EQ(put.body["data"]["funds"]["custom"][0]["key"], "custom_2");
  auto bad = api("PUT", "/funds/settings", {{"funds", {{"repair", {{"annual_amount", "1.234,5"}}}}}}, admin, "1");
  EXPECT_EQ(bad.status, 422);
  EXPECT_TRUE(bad.body["errors"].contains("funds.repair.annual_amount"));

  // Payment documents are saved with the association's settings and read back here.
  ASSERT_EQ(api("PUT", "/tenants/1", {{"settings", {{"payments", {{"documents", {{"online", "none"}}}, {"confirmation_series", "cpl"}}}}}}, admin, "1").status, 200);
  auto docs = api("GET", "/payment-confirmations/settings", nullptr, admin, "1").body["data"];
  EXPECT_EQ(docs["modes"]["online"], "none");
  EXPECT_EQ(docs["modes"]["cash"], "receipt");
  EXPECT_EQ(docs["proposal"]["bank_transfer"], "confirmation");
  EXPECT_EQ(docs["confirmation_series"], "CPL");

  auto page = api("GET", "/payment-confirmations?per_page=8", nullptr, admin, "1");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body["total"], 5);
  const auto id = page.body["data"][0]["id"].get<int>();
  httplib::Client client("127.0.0.1", port);
  auto pdf = client.Get("/api/v1/payment-confirmations/" + std::to_string(id) + "/pdf",
                        {{"Authorization", "Bearer " + admin}, {"X-Tenant-ID", "1"}});
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->body.rfind("%PDF-1.4", 0), 0u);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
}

}  // namespace
}  // namespace dv::test
