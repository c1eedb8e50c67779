// Bank CSV exports through the endpoints on the demo association: a file read by its bank's header, the
// same bytes again answering the first statement, an overlapping export of another bank booking only
// its new line, the counterparty's fiscal code carried to the line; the quick import proposing and
// confirming once; and the automatic application switched off by the association.
#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

// Each test signs in as demo.admin and takes from tenant 1 the primary bank account, its IBAN and
// one active unit. That unit owes more than 2000 bani and has a number no other unit of the tenant
// shares, so details naming that number can point only to it; ORDER BY id with LIMIT 1 makes the
// pick the lowest such id.
class ReconciliationCsvTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
    account = number("SELECT id FROM bank_accounts WHERE tenant_id = 1 AND is_primary = 1");
    // REPLACE drops the blanks so the IBAN goes into the CSV header the way the bank files write
    // it, as one unbroken string.
    iban = text("SELECT REPLACE(iban, ' ', '') FROM bank_accounts WHERE id = " + std::to_string(account));
    unit = number(
        "SELECT a.id FROM apartments a WHERE a.tenant_id = 1 AND a.is_active = 1 AND a.balance_bani > 2000 AND "
        "(SELECT COUNT(*) FROM apartments b WHERE b.tenant_id = 1 AND b.number = a.number) = 1 ORDER BY a.id LIMIT 1");
    // The debt and number are read once, before any upload; every later balance() check compares
    // against this starting debt.
    debt = number("SELECT balance_bani FROM apartments WHERE id = " + std::to_string(unit));
    unit_no = text("SELECT number FROM apartments WHERE id = " + std::to_string(unit));
  }

  Answer call(const std::string& method, const std::string& path, const json& body = json::object(),
              const std::string& who = "") {
    // An empty `who` falls back to the admin token, and every call goes to tenant "1".
    return api(method, path, body, who.empty() ? token : who, "1");
  }

  // Uploads go as a multipart field named "file" with a text/csv type, which the JSON helper api()
  // does not send. When no response arrives, the Answer is returned as default-constructed, and
  // the caller's status assertion then fails with the file name in its message.
  Answer send_file(const std::string& path, const std::string& name, const std::string& bytes, const std::string& who = "") {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + (who.empty() ? token : who)},
                                {"X-Tenant-ID", "1"},
                                {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items = {{"file", bytes, name, "text/csv"}};
    auto r = client.Post(("/api/v1" + path).c_str(), headers, items);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    // Parsing with exceptions off yields a discarded value instead of throwing on a non-JSON body,
    // so the assertion message can still dump whatever came back.
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }

  // Both readers step once and read column 0 of the first row, so each query is written to return
  // a single value.
  std::int64_t number(const std::string& sql) {
    auto st = service->db().prepare(sql);
    st.step();
    return st.integer(0);
  }
  std::string text(const std::string& sql) {
    auto st = service->db().prepare(sql);
    st.step();
    return st.text(0);
  }
  std::int64_t balance() { return number("SELECT balance_bani FROM apartments WHERE id = " + std::to_string(unit)); }
  // COALESCE turns an account with no movements into 0, so the before and after totals can be
  // subtracted even on an empty book.
  std::int64_t bank_total() {
    return number("SELECT COALESCE(SUM(amount_bani), 0) FROM bank_account_movements WHERE bank_account_id = " +
                  std::to_string(account));
  }

  // Writes bani as lei with a comma and two decimals, as these CSV files do: 25050 gives "250,50"
  // and 500 gives "5,00".
  static std::string lei(std::int64_t bani) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld,%02lld", static_cast<long long>(bani / 100), static_cast<long long>(bani % 100));
    return buf;
  }

  std::string token, iban, unit_no;
  std::int64_t account = 0, unit = 0, debt = 0;
};

TEST_F(ReconciliationCsvTest, BankExportsBookEachPaymentOnceAcrossFilesAndBanks) {
  // Stops the test before any upload when SetUp found no qualifying unit.
  ASSERT_GT(unit, 0);
  const auto bank_before = bank_total();
  // Both exports carry the same payer IBAN, date, amount and details for the unit's payment, and
  // neither has a bank reference, so those fields alone must identify it as one transfer.
  const std::string payer_iban = "RO66BACX0000001234567890";
  const std::string details = "Intretinere ap " + unit_no + " martie";
  // BCR: the exact debt for the unit it names, and a payment to a firm whose fiscal code has a column.
  const auto bcr = "Extras de cont;" + iban + "\r\n"
                   "Data inregistrarii;Data valutei;Nume beneficiar/ordonator;IBAN beneficiar/ordonator;CIF;Detalii;Debit;Credit\r\n"
                   "10.03.2026;10.03.2026;Plătitor Test;" + payer_iban + ";;" + details + ";;" + lei(debt) + "\r\n"
                   "11.03.2026;11.03.2026;Firma Exemplu SRL;RO49AAAA1B31007593840000;RO 29504162;servicii;120,00;\r\n";
  // ING, a week later, overlapping: the same transfer (no bank reference, same date, amount, IBAN and
  // details) and a new one whose fiscal code is only in the details.
  const auto ing = "Cont:;" + iban + "\r\n"
                   "Data;Detalii tranzactie;IBAN partener;Nume partener;Debit;Credit\r\n"
                   "10.03.2026;" + details + ";" + payer_iban + ";Plătitor Test;;" + lei(debt) + "\r\n"
                   "18.03.2026;donatie CUI: 31894520;RO12CCCC0000000000000001;Donator;;5,00\r\n";
  // One upload and what it should produce: the HTTP status, the detected format, and how many
  // lines processing inserts or recognises as duplicates.
  struct Step {
    const char* name;
    std::string file;
    std::string bytes;
    int status;
    const char* format;  // nullptr: the first statement answered again
    int inserted;
    int duplicates;
  };
  // The order matters: the second step expects the id the first one created, and the third counts
  // as a duplicate the line the first one booked.
  const Step steps[] = {
      {"the BCR export", "bcr-martie.csv", bcr, 201, "csv:bcr", 2, 0},
      {"the same bytes under another name", "copie.csv", bcr, 200, nullptr, 0, 0},
      {"an overlapping ING export", "ing-martie.csv", ing, 201, "csv:ing", 1, 1},
  };
  // Holds the id of the first statement created; it stays 0 until the BCR step, and only that
  // statement's id is kept.
  std::int64_t first = 0;
  for (const auto& s : steps) {
    auto up = send_file("/reconciliation/upload", s.file, s.bytes);
    ASSERT_EQ(up.status, s.status) << s.name << ": " << up.body.dump();
    const auto id = up.body["data"]["id"].get<std::int64_t>();
    // A repeated file is answered with 200 instead of 201, returns the existing statement and is
    // already processed, so no /process call follows.
    if (!s.format) {
      EXPECT_EQ(id, first) << s.name;
      EXPECT_FALSE(up.body["data"]["processed_at"].is_null()) << s.name;
      continue;
    }
    if (!first) first = id;
    // Processing is a separate call after the upload, and its stats report the format read from
    // the header and the insert and duplicate counts.
    auto processed = call("POST", "/reconciliation/" + std::to_string(id) + "/process");
    ASSERT_EQ(processed.status, 200) << s.name << ": " << processed.body.dump();
    EXPECT_EQ(processed.body["stats"]["format"], s.format) << s.name;
    EXPECT_EQ(processed.body["stats"]["inserted"], s.inserted) << s.name;
    EXPECT_EQ(processed.body["stats"]["duplicates"], s.duplicates) << s.name;
    // Whatever the files, the debt was paid once and the bank book credited once.
    EXPECT_EQ(balance(), 0) << s.name;
    EXPECT_EQ(bank_total(), bank_before + debt) << s.name;
  }
  // Counts incoming statement lines with the debt amount and those exact details across all
  // statements; 1 means the ING copy was not stored as a second line.
  EXPECT_EQ(number("SELECT COUNT(*) FROM statement_lines WHERE direction = 'in' AND amount_bani = " + std::to_string(debt) +
                   " AND details = '" + details + "'"), 1);

  // The fiscal code from the column and from the details, as the bank wrote it without blanks.
  auto lines = call("GET", "/reconciliation/" + std::to_string(first) + "/lines?state=unmatched,review,matched,posted").body["data"];
  // The BCR file has two data rows, so exactly two lines belong to the first statement.
  ASSERT_EQ(lines.size(), 2u) << lines.dump();
  // The test expects the lines in file order: lines[1] is the firm payment, whose "RO 29504162"
  // column comes back without the blank, and lines[0] is the payment whose CIF column was empty.
  EXPECT_EQ(lines[1]["counterparty_cif"], "RO29504162") << lines[1].dump();
  EXPECT_EQ(lines[0]["counterparty_cif"], "");
  // The ING donation has no fiscal code column; the code is taken from the digits after "CUI:" in
  // its details.
  EXPECT_EQ(text("SELECT counterparty_cif FROM statement_lines WHERE details LIKE 'donatie CUI%'"), "31894520");
}

TEST_F(ReconciliationCsvTest, QuickImportProposesTheIncomingPaymentsAndConfirmsEachOnce) {
  ASSERT_GT(unit, 0);
  // A generic layout with one signed Suma column: positive amounts are incoming and the -40,00 row
  // is outgoing.
  const auto csv = "IBAN;" + iban + "\r\nData;Descriere;Suma\r\n"
                   "05.04.2026;Intretinere ap " + unit_no + ";" + lei(debt) + "\r\n"
                   "06.04.2026;transfer fara nume;7,00\r\n"
                   "07.04.2026;plata furnizor;-40,00\r\n";
  auto first = send_file("/reconciliation/import-statement", "rapid.csv", csv);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const auto d = first.body["data"];
  EXPECT_EQ(d["format"], "csv:generic");
  // Only the two positive rows count as incoming, and of them only the one naming the unit finds a
  // match.
  EXPECT_EQ(d["summary"]["incoming"], 2) << "the outgoing line is left to the classic view";
  EXPECT_EQ(d["summary"]["matched"], 1);
  ASSERT_EQ(d["suggestions"].size(), 2u);
  // The unit's payment comes first among the suggestions; the nameless transfer is second and
  // carries no "match" key.
  const auto safe = d["suggestions"][0];
  EXPECT_EQ(safe["state"], "matched") << "nothing is applied by itself here";
  EXPECT_EQ(safe["match"]["apartment_id"], unit);
  EXPECT_FALSE(d["suggestions"][1].contains("match"));
  // The balance still equals the debt, because a quick import only proposes until a confirmation
  // arrives.
  EXPECT_EQ(balance(), debt);

  const auto sid = d["reconciliation_id"];
  // The confirmation body pairs each ticked transaction id with the apartment it pays, under the
  // statement's reconciliation id.
  json ticked = {{"reconciliation_id", sid},
                 {"matches", {{{"transaction_id", safe["id"]}, {"apartment_id", unit}}}}};
  // The accountant is refused before the admin confirms, so the later balance checks see only the
  // admin's confirmation.
  EXPECT_EQ(call("POST", "/reconciliation/import-statement/confirm", ticked, sign_in("demo.contabil")).status, 403);
  auto done = call("POST", "/reconciliation/import-statement/confirm", ticked);
  ASSERT_EQ(done.status, 200) << done.body.dump();
  EXPECT_EQ(done.body["data"]["payments_created"], 1);
  EXPECT_EQ(balance(), 0);
  // Confirming the same tick again creates nothing and reports one failure with the "already
  // recorded" message, and the balance stays at 0.
  auto again = call("POST", "/reconciliation/import-statement/confirm", ticked);
  EXPECT_EQ(again.body["data"]["payments_created"], 0);
  EXPECT_EQ(again.body["data"]["failed"], 1);
  EXPECT_EQ(again.body["data"]["errors"][0]["message"], "Linia este deja înregistrată.");
  EXPECT_EQ(balance(), 0);

  // The same file again reopens its statement without the recorded line.
  auto reopened = send_file("/reconciliation/import-statement", "rapid-din-nou.csv", csv);
  // The same bytes under another name map to the existing reconciliation, and only the still
  // unrecorded transfer is suggested again.
  EXPECT_EQ(reopened.body["data"]["reconciliation_id"], sid);
  EXPECT_EQ(reopened.body["data"]["suggestions"].size(), 1u);
}

TEST_F(ReconciliationCsvTest, AutomaticApplicationFollowsTheAssociationSetting) {
  ASSERT_GT(unit, 0);
  const std::string tenant = "/tenants/1";
  // Before any change, the association's auto_apply setting reads "exact".
  EXPECT_EQ(call("GET", tenant).body["data"]["settings"]["reconciliation"]["auto_apply"], "exact");
  const json off = {{"settings", {{"reconciliation", {{"auto_apply", "off"}}}}}};
  // The accountant may not change the setting, and "always" is refused with 422 as a value the
  // service does not accept.
  EXPECT_EQ(call("PUT", tenant, off, sign_in("demo.contabil")).status, 403);
  EXPECT_EQ(call("PUT", tenant, {{"settings", {{"reconciliation", {{"auto_apply", "always"}}}}}}).status, 422);
  ASSERT_EQ(call("PUT", tenant, off).status, 200);
  EXPECT_EQ(call("GET", tenant).body["data"]["settings"]["reconciliation"]["auto_apply"], "off");

  // A single line paying the unit's exact debt, the kind of line that gets auto-applied while the
  // setting is "exact".
  const auto csv = "IBAN;" + iban + "\r\nData;Descriere;Suma\r\n08.04.2026;Intretinere ap " + unit_no + ";" + lei(debt) + "\r\n";
  auto up = send_file("/reconciliation/upload", "oprit.csv", csv);
  ASSERT_EQ(up.status, 201) << up.body.dump();
  const auto base = "/reconciliation/" + std::to_string(up.body["data"]["id"].get<std::int64_t>());
  auto processed = call("POST", base + "/process");
  // With the setting off, processing applies nothing by itself.
  EXPECT_EQ(processed.body["stats"]["auto_applied"]["applied"], 0) << processed.body.dump();
  auto summary = call("GET", base + "/summary").body["data"];
  EXPECT_EQ(summary["auto_apply_mode"], "off");
  // The line is still scored as matched but stays unposted, so the unit keeps its whole debt.
  EXPECT_EQ(summary["in"]["by_state"]["matched"]["count"], 1) << summary.dump();
  EXPECT_EQ(balance(), debt);
}

}  // namespace
}  // namespace dv::test
