// The reconciliation over a real socket on the demo association: a statement's exact line posts itself
// at processing, the same file again answers the first statement, an overlapping file books nothing
// twice, a line is confirmed once, a payment to a provider settles its invoice with the bank fee, an
// undo leaves the books as they were, and money is recorded only by the admin and the president.
#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

// The fixture only signs in the admin; each test looks up its own account, unit and invoice.
class ReconciliationServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
  }

  Answer call(const std::string& method, const std::string& path, const json& body = json::object(),
              const std::string& who = "") {
    return api(method, path, body, who.empty() ? token : who, "1");
  }

  // Every upload goes to the statement endpoint as application/octet-stream, so the format
  // reported later comes from the file's name or bytes, not from a declared content type.
  Answer upload(const std::string& name, const std::string& bytes) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items = {{"file", bytes, name, "application/octet-stream"}};
    auto r = client.Post("/api/v1/reconciliation/upload", headers, items);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }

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

  // COALESCE gives 0 for an account with no movements, so before and after totals can be
  // subtracted.
  std::int64_t bank_total(std::int64_t account) {
    return number("SELECT COALESCE(SUM(amount_bani), 0) FROM bank_account_movements WHERE bank_account_id = " +
                  std::to_string(account));
  }

  // Takes the decimal separator as an argument: '.' for the camt amounts and ',' for MT940, so 150
  // bani becomes "1.50" or "1,50".
  static std::string lei(std::int64_t bani, char point) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld%c%02lld", static_cast<long long>(bani / 100), point,
                  static_cast<long long>(bani % 100));
    return buf;
  }

  std::string token;
};

TEST_F(ReconciliationServiceTest, EachPaymentIsBookedOnceWhateverFilesBringIt) {
  // A unit with a debt and a number no other unit has, an open invoice and the primary account.
  const auto account = number("SELECT id FROM bank_accounts WHERE tenant_id = 1 AND is_primary = 1");
  const auto iban = text("SELECT REPLACE(iban, ' ', '') FROM bank_accounts WHERE id = " + std::to_string(account));
  // Picks the lowest-id active unit owing more than 2000 bani whose number is unique in tenant 1,
  // so "ap N" in the details points to it alone.
  const auto unit = number(
      "SELECT a.id FROM apartments a WHERE a.tenant_id = 1 AND a.is_active = 1 AND a.balance_bani > 2000 AND "
      "(SELECT COUNT(*) FROM apartments b WHERE b.tenant_id = 1 AND b.number = a.number) = 1 ORDER BY a.id LIMIT 1");
  ASSERT_GT(unit, 0);
  const auto apt = "WHERE id = " + std::to_string(unit);
  const auto debt = number("SELECT balance_bani FROM apartments " + apt);
  const auto unit_no = text("SELECT number FROM apartments " + apt);
  // Picks the lowest-id invoice that is not cancelled and still has something left to pay.
  const auto invoice = number(
      "SELECT id FROM provider_invoices WHERE tenant_id = 1 AND status <> 'cancelled' AND amount_paid_bani < "
      "amount_total_bani ORDER BY id LIMIT 1");
  ASSERT_GT(invoice, 0);
  const auto inv = "WHERE id = " + std::to_string(invoice);
  const auto remaining = number("SELECT amount_total_bani - amount_paid_bani FROM provider_invoices " + inv);
  const auto paid_before = number("SELECT amount_paid_bani FROM provider_invoices " + inv);
  const auto bank_before = bank_total(account);

  // The exact debt for the unit it names, 10 lei more for the same unit (review), a payment to the
  // provider of the invoice's remainder and 1,50 lei more.
  auto entry = [&](std::int64_t bani, bool credit, const std::string& date, const std::string& ref,
                   const std::string& party, const std::string& details) {
    return "<Ntry><Amt Ccy=\"RON\">" + lei(bani, '.') + "</Amt><CdtDbtInd>" + (credit ? "CRDT" : "DBIT") +
           "</CdtDbtInd><BookgDt><Dt>" + date + "</Dt></BookgDt><ValDt><Dt>" + date + "</Dt></ValDt><AcctSvcrRef>" + ref +
           "</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><" + (credit ? "Dbtr" : "Cdtr") + "><Nm>" + party + "</Nm></" +
           (credit ? "Dbtr" : "Cdtr") + "></RltdPties><RmtInf><Ustrd>" + details + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
  };
  const std::int64_t opening = 100000;
  const auto out_amount = remaining + 150;
  // The closing balance equals the opening plus both credits minus the debit, so the statement
  // balances. With a debt of 25050 and a remainder of 100000, out_amount is 100150 and the closing
  // balance is 100000 + 25050 + 1000 - 100150 = 25900.
  const auto closing = opening + debt + 1000 - out_amount;
  const auto camt =
      "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>"
      "<Acct><Id><IBAN>" + iban + "</IBAN></Id></Acct>"
      "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"RON\">" + lei(opening, '.') +
      "</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal><Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"RON\">" +
      lei(closing, '.') + "</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal>" +
      entry(debt, true, "2026-03-10", "R-EXACT", "Plătitor Test", "Intretinere ap " + unit_no) +
      entry(1000, true, "2026-03-11", "R-PART", "Plătitor Test", "ap " + unit_no + " avans") +
      entry(out_amount, false, "2026-03-12", "R-OUT", "Furnizor", "plata") + "</Stmt></BkToCstmrStmt></Document>";

  auto up = upload("martie.xml", camt);
  ASSERT_EQ(up.status, 201) << up.body.dump();
  const auto id = up.body["data"]["id"].get<std::int64_t>();
  const auto base = "/reconciliation/" + std::to_string(id);
  auto processed = call("POST", base + "/process");
  ASSERT_EQ(processed.status, 200) << processed.body.dump();
  EXPECT_EQ(processed.body["stats"]["format"], "camt053");
  EXPECT_EQ(processed.body["stats"]["inserted"], 3);
  EXPECT_EQ(processed.body["stats"]["duplicates"], 0);
  // Only the line for the exact debt is posted during processing; the 10-lei credit and the
  // provider debit wait for a person.
  EXPECT_EQ(processed.body["stats"]["auto_applied"]["applied"], 1);
  EXPECT_EQ(number("SELECT balance_bani FROM apartments " + apt), 0) << "the exact line paid the whole debt";
  // The bank book grows only by the auto-posted line, not by the two lines still waiting.
  EXPECT_EQ(bank_total(account), bank_before + debt);

  auto summary = call("GET", base + "/summary").body["data"];
  EXPECT_EQ(summary["balance"]["ok"], true) << summary.dump();
  // Two of the three entries are credits, and one of them is posted.
  EXPECT_EQ(summary["in"]["count"], 2);
  EXPECT_EQ(summary["in"]["by_state"]["posted"]["count"], 1);

  // Sorting by date returns the lines in booking order (10, 11 and 12 March), which the exact,
  // part and out names rely on.
  auto lines = call("GET", base + "/lines?per_page=100&sort=date").body["data"];
  ASSERT_EQ(lines.size(), 3u);
  const auto exact = lines[0], part = lines[1], out = lines[2];
  EXPECT_EQ(exact["state"], "posted");
  EXPECT_EQ(exact["applied_mode"], "auto");
  EXPECT_EQ(part["state"], "review") << part.dump();
  auto line_path = [&](const json& l) { return base + "/transactions/" + std::to_string(l["id"].get<std::int64_t>()); };
  auto shown = call("GET", line_path(exact)).body["data"];
  ASSERT_EQ(shown["allocations"].size(), 1u);
  // The auto-posted allocation carries a payment confirmation id.
  EXPECT_FALSE(shown["allocations"][0]["confirmation_id"].is_null());

  // The same bytes answer the first statement; an overlapping file books only its new line.
  auto again = upload("martie-copie.xml", camt);
  // The same bytes under another name get 200 and the first statement's id, already processed,
  // instead of a new statement.
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["data"]["id"], id);
  EXPECT_FALSE(again.body["data"]["processed_at"].is_null());
  // The MT940 file repeats the exact line under reference R-EXACT and adds one 5,00 credit, R-NEW.
  // Its closing balance is the debt plus 500 on an opening of 0.
  const auto mt940 = ":20:X\r\n:25:" + iban + "/RON\r\n:60F:C260301RON0,00\r\n:61:2603100310C" + lei(debt, ',') +
                     "NTRFNONREF//R-EXACT\r\n:86:Intretinere ap " + unit_no + "\r\n:61:2603130313C5,00NTRFNONREF//R-NEW\r\n"
                     ":86:donatie\r\n:62F:C260331RON" + lei(debt + 500, ',') + "\r\n-\r\n";
  auto overlap = upload("martie.sta", mt940);
  ASSERT_EQ(overlap.status, 201) << overlap.body.dump();
  auto second = call("POST", "/reconciliation/" + std::to_string(overlap.body["data"]["id"].get<std::int64_t>()) + "/process");
  // R-EXACT is recognised as already booked, and the donation is inserted but not posted, so the
  // unit and the bank book stay unchanged.
  EXPECT_EQ(second.body["stats"]["inserted"], 1) << second.body.dump();
  EXPECT_EQ(second.body["stats"]["duplicates"], 1);
  EXPECT_EQ(number("SELECT balance_bani FROM apartments " + apt), 0);
  EXPECT_EQ(bank_total(account), bank_before + debt);

  // Money: refused to the accountant; the accountant may ignore and restore.
  const auto accountant = sign_in("demo.contabil");
  EXPECT_EQ(call("POST", line_path(part) + "/confirm", {{"candidate", 0}}, accountant).status, 403);
  EXPECT_EQ(call("POST", base + "/apply", {{"limit", 300}}, accountant).status, 403);
  EXPECT_EQ(call("POST", line_path(part) + "/ignore", json::object(), accountant).status, 200);
  EXPECT_EQ(call("POST", line_path(part) + "/ignore", json::object(), accountant).status, 409);
  EXPECT_EQ(call("POST", line_path(part) + "/restore", json::object(), accountant).status, 200);

  // Confirmed once, as typed; the second confirmation changes nothing.
  json to_unit = {{"allocations", {{{"target_type", "apartment"}, {"target_id", unit}, {"amount", 10.0}}}}};
  EXPECT_EQ(call("POST", line_path(part) + "/confirm", to_unit).status, 200);
  EXPECT_EQ(call("POST", line_path(part) + "/confirm", to_unit).status, 409);
  // The exact line cleared the debt, so the 1000 bani of this line push the balance to -1000.
  EXPECT_EQ(number("SELECT balance_bani FROM apartments " + apt), -1000) << "10 lei kept as advance";

  // The provider's payment: above the remainder by more than 2 lei is refused; 1,50 lei is the fee.
  json too_little = {{"allocations", {{{"target_type", "provider_invoice"}, {"target_id", invoice},
                                       {"amount", static_cast<double>(remaining - 300) / 100.0}}}}};
  auto refused = call("POST", line_path(out) + "/confirm", too_little);
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(refused.body.value("message", "").find("rămân nealocați"), std::string::npos) << refused.body.dump();
  // Allocating the whole remainder leaves 150 bani, which is within 2 lei and is taken as the bank
  // fee.
  json whole = {{"allocations", {{{"target_type", "provider_invoice"}, {"target_id", invoice},
                                  {"amount", static_cast<double>(remaining) / 100.0}}}}};
  ASSERT_EQ(call("POST", line_path(out) + "/confirm", whole).status, 200);
  EXPECT_EQ(number("SELECT amount_paid_bani FROM provider_invoices " + inv), paid_before + remaining);
  EXPECT_FALSE(text("SELECT COALESCE(paid_at, '') FROM provider_invoices " + inv).empty());
  // The bank book drops by the full debit, fee included, while the invoice is credited only with
  // its remainder.
  EXPECT_EQ(bank_total(account), bank_before + debt + 1000 - out_amount);

  // Undoing every posted line leaves the books as before the statement.
  for (const auto& l : {exact, part, out}) {
    EXPECT_EQ(call("POST", line_path(l) + "/undo", {{"reason", "potrivire greșită"}}).status, 200) << l.dump();
    EXPECT_EQ(call("POST", line_path(l) + "/undo", json::object()).status, 409);
  }
  // After the undos, the debt, the invoice's paid amount and paid date, and the bank total are
  // back to their starting values.
  EXPECT_EQ(number("SELECT balance_bani FROM apartments " + apt), debt);
  EXPECT_EQ(number("SELECT amount_paid_bani FROM provider_invoices " + inv), paid_before);
  EXPECT_EQ(text("SELECT COALESCE(paid_at, '') FROM provider_invoices " + inv), "");
  EXPECT_EQ(bank_total(account), bank_before);
  // No confirmation numbered with the CB- prefix is left in the issued state.
  EXPECT_EQ(number("SELECT COUNT(*) FROM payment_confirmations WHERE status = 'issued' AND confirmation_number LIKE 'CB-%'"), 0);

  // Matched again, the exact line is safe again and the bulk confirmation posts it once.
  EXPECT_EQ(call("POST", base + "/rematch").status, 200);
  auto applied = call("POST", base + "/apply", {{"limit", 300}});
  EXPECT_EQ(applied.body["data"]["applied"], 1) << applied.body.dump();
  EXPECT_EQ(applied.body["data"]["remaining"], 0);
  EXPECT_EQ(call("POST", base + "/apply", {{"limit", 300}}).body["data"]["applied"], 0);
  EXPECT_EQ(number("SELECT balance_bani FROM apartments " + apt), 0);
}

TEST_F(ReconciliationServiceTest, UnreadableOrForeignFilesAreRefusedAndNothingIsKept) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    const char* says;
  };
  // A PDF is refused with a message about optical recognition, and an MT940 file for an IBAN that
  // is not one of the association's accounts is refused as foreign.
  const Case cases[] = {
      {"a scanned statement", "extras.pdf", "%PDF-1.4\n1 0 obj\n", "recunoaștere optică"},
      {"an account of someone else", "altul.sta",
       ":20:X\r\n:25:RO09BCYP0000001234567890/RON\r\n:60F:C260301RON0,00\r\n:61:2603100310C5,00NTRFNONREF//Z\r\n"
       ":86:x\r\n:62F:C260331RON5,00\r\n-\r\n",
       "nu este un cont al asociației"},
  };
  for (const auto& c : cases) {
    auto a = upload(c.file, c.bytes);
    EXPECT_EQ(a.status, 422) << c.name;
    EXPECT_NE(a.body.value("message", "").find(c.says), std::string::npos) << c.name << ": " << a.body.dump();
  }
  // Neither refused file leaves a stored statement; when the check fails, the message lists the
  // file names that were kept.
  EXPECT_EQ(number("SELECT COUNT(*) FROM bank_statements WHERE file_name IN ('extras.pdf', 'altul.sta')"), 0)
      << text("SELECT group_concat(file_name) FROM bank_statements");
  // A tenant-role user (demo.locatar) may not even list reconciliations.
  EXPECT_EQ(call("GET", "/reconciliation", json(nullptr), sign_in("demo.locatar")).status, 403);
}

}  // namespace
}  // namespace dv::test
